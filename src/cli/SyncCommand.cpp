/*
 * Runs the sync command. It reads only --help, -h and --library from the words, opens the library,
 * and runs store::syncLibrary on its git folder with questions turned off. Output is written in
 * two parts: the lines of what is about to be sent come from the beforeSending callback, and the
 * rest comes after the sync. A flag shared by both parts makes sure the recorded paths are printed
 * only once. The exit status tells apart an output failure, a usage error, a missing folder and a
 * sync that did not finish.
 */
#include "cli/SyncCommand.h"

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "platform/GitLibrary.h"
#include "platform/StandardStreams.h"
#include "store/Library.h"
#include "store/LibrarySync.h"

namespace cli {

QString syncHelpLines() {
    return QStringLiteral(
        "  sync                      brings the team's changes to a library kept in git and\n"
        "                            sends yours, as the editor's \"Synchroniser\" does but\n"
        "                            without questions: saved changes left out of the\n"
        "                            history are recorded first, and a template both sides\n"
        "                            changed is kept twice (the team's text under its name,\n"
        "                            yours beside it); before sending, one line per author\n"
        "                            of what goes (à envoyer: commits, objects touched), then\n"
        "                            one line per object brought (reçu), sent (envoyé), kept\n"
        "                            twice (gardé en double), renumbered or renamed where two\n"
        "                            objects of a language would share a sort key or a title\n"
        "                            (renuméroté, renommé: a commit of its own); a branch with\n"
        "                            commits outside the library is not sent (status 10)\n");
}

int runSync(const QStringList& words) {
    QString libraryRoot;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // Words are read in order, so an unknown word placed before --help ends in kUsage. Help
        // answers 0 or 1 depending only on whether standard output took the text.
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            return platform::writeStandardOutput(
                       (QStringLiteral("Usage: quipstack sync [--library DIR]\n\n") + syncHelpLines() +
                        QStringLiteral("\nExit status: 0 synchronised, 1 output not written, 2 bad "
                                       "option,\n5 library folder missing, 10 the sync could not finish "
                                       "(the reason on standard error).\n"))
                           .toUtf8())
                       ? kDone
                       : kOutputFailed;
        }
        // When "--library" is the last word, it falls to the else branch, which says a folder is
        // needed. When "--library=" has nothing after it (10 characters), it is reported as an
        // unknown word. If the option is given twice, the last one wins.
        if (word == QLatin1String("--library") && i + 1 < words.size()) {
            libraryRoot = words.at(++i);
        } else if (word.startsWith(QLatin1String("--library=")) && word.size() > 10) {
            libraryRoot = word.mid(10);
        } else {
            platform::writeErrorLine(QStringLiteral("quipstack: ") +
                                     (word == QLatin1String("--library")
                                          ? QStringLiteral("--library needs a folder")
                                          : QStringLiteral("unknown word %1 for sync").arg(word)) +
                                     QStringLiteral(" (see quipstack --help)"));
            return kUsage;
        }
    }
    const store::Library library(libraryRoot.isEmpty() ? store::defaultLibraryRoot() : libraryRoot);
    if (!library.rootIsFolder()) {
        platform::writeErrorLine(QStringLiteral("quipstack: no library folder at ") + library.root());
        return kNoLibrary;
    }
    platform::GitLibrary git(library.root());
    // With this set, a template changed on both sides is kept twice instead of being asked about,
    // so the run never waits for an answer.
    store::SyncOptions options;
    options.keepBothUnanswered = true;
    // What goes is said before it goes, as soon as it is known (a script's log shows it even when the
    // remote then refuses it).
    bool outputFailed = false;
    // The recorded paths are printed by whichever call of sayRecorded comes first. That is
    // beforeSending when something is sent, otherwise the report after the sync. The flag is set
    // even when the list is empty.
    bool recordedSaid = false;
    const auto sayRecorded = [&recordedSaid](const QStringList& recorded, QStringList* lines) {
        if (!recordedSaid)
            for (const QString& path : recorded)
                *lines << QStringLiteral("enregistré : %1").arg(path);
        recordedSaid = true;
    };
    options.beforeSending = [&](const store::SyncReport& soFar) {
        QStringList lines;
        sayRecorded(soFar.recorded, &lines);
        for (const QString& what : soFar.sending)
            lines << QStringLiteral("à envoyer : %1").arg(what);
        // A failed write here is only remembered, because the sync is already under way. It turns
        // into kOutputFailed once the sync returns.
        if (!lines.isEmpty() && !platform::writeStandardOutput((lines.join(u'\n') + u'\n').toUtf8()))
            outputFailed = true;
    };
    const store::SyncReport report = store::syncLibrary(git, {}, options);
    QStringList lines;
    sayRecorded(report.recorded, &lines);
    lines += report.lines;
    // An output failure outranks a failed sync: a sync that failed and could not print its lines
    // returns 1, not 10.
    if (outputFailed ||
        (!lines.isEmpty() && !platform::writeStandardOutput((lines.join(u'\n') + u'\n').toUtf8())))
        return kOutputFailed;
    if (report.ok())
        return kDone;
    // The names listed in report.outside are added in parentheses, as "reason (a, b)".
    QString reason = report.message();
    if (!report.outside.isEmpty())
        reason += QStringLiteral(" (%1)").arg(report.outside.join(QLatin1String(", ")));
    platform::writeErrorLine(QStringLiteral("quipstack: ") + reason);
    return kSyncFailed;
}

} // namespace cli
