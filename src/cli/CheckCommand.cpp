/*
 * Runs the "check" subcommand: parse turns the words after "check" into a CheckRequest, and
 * runCheck opens the library, narrows the category and language rows to what was typed, and
 * gathers problem lines from the store's checks. Folder-name problems are asked for only at the
 * levels the typed path leaves open, and language problems for each category and language reached.
 * The lines are escaped and printed together only once the whole walk has succeeded, so an unknown
 * name stops the command before any output. The exit status keeps help, usage error, missing
 * library, unknown name, failed output, a clean library and problems found apart.
 */
#include "cli/CheckCommand.h"

#include <optional>

#include "cli/ExitStatus.h"
#include "cli/NameEscape.h"
#include "cli/NameMatch.h"
#include "platform/StandardStreams.h"
#include "store/Library.h"
#include "store/LibraryCheck.h"

namespace cli {

namespace {

// names holds zero to two parts split from one "/" path; an empty libraryRoot means the default
// library (see runCheck).
struct CheckRequest {
    QStringList names; // category, language: as many as typed
    QString libraryRoot;
    bool quiet = false;
    bool help = false;
};

QString checkUsage() {
    return QStringLiteral("Usage: quipstack check [CATEGORY[/LANGUAGE]] [--library DIR] [--quiet]\n");
}

// Options may come anywhere among the words, and every other word is positional. The first problem
// sets *error and returns nullopt. Example: "Batch/COBOL -q" gives names {"Batch", "COBOL"} with
// quiet set.
std::optional<CheckRequest> parse(const QStringList& words, QString* error) {
    CheckRequest request;
    QStringList positional;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word == QLatin1String("--quiet") || word == QLatin1String("-q")) {
            request.quiet = true;
        } else if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            request.help = true;
        } else if (word == QLatin1String("--library")) {
            if (i + 1 >= words.size()) {
                *error = QStringLiteral("--library needs a folder");
                return std::nullopt;
            }
            // The pre-increment consumes the folder, so it is not read again as a positional word;
            // a folder that begins with '-' is still taken as it stands.
            request.libraryRoot = words.at(++i);
        } else if (word.startsWith(QLatin1String("--library="))) {
            // 10 is the length of "--library=", so mid(10) leaves only the folder text.
            request.libraryRoot = word.mid(10);
            if (request.libraryRoot.isEmpty()) {
                *error = QStringLiteral("--library needs a folder");
                return std::nullopt;
            }
        } else if (word.startsWith(u'-') && word.size() > 1) {
            *error = QStringLiteral("unknown option %1 for check").arg(word);
            return std::nullopt;
        } else {
            positional << word;
        }
    }
    if (positional.size() > 1) {
        *error = QStringLiteral("check takes at most one CATEGORY[/LANGUAGE]");
        return std::nullopt;
    }
    if (!positional.isEmpty()) {
        request.names = positional.constFirst().split(u'/');
        // "a/b/c" splits into three parts and is refused; "a/" or "/b" leaves an empty part, which
        // contains(QString()) catches.
        if (request.names.size() > 2 || request.names.contains(QString())) {
            *error = QStringLiteral("check takes CATEGORY or CATEGORY/LANGUAGE, not \"%1\"")
                         .arg(positional.constFirst());
            return std::nullopt;
        }
    }
    return request;
}

// The popup rows, narrowed to the one name typed (letter case ignored, as the window restores a choice).
std::optional<QStringList> narrowed(const library::SelectorRows& rows, const QStringList& typed,
                                    qsizetype level, const QString& kind, const QString& where,
                                    QString* error) {
    // When fewer names were typed than this level, every row passes. A negative rememberedRow
    // means the typed name matched no row, and the message lists the closest names.
    if (typed.size() <= level)
        return rows.names;
    if (rows.rememberedRow < 0) {
        const QString& wanted = typed.at(level);
        *error = QStringLiteral("no %1 \"%2\" in %3").arg(kind, wanted, where);
        *error += rows.names.isEmpty() ? QStringLiteral(", which has none")
                                       : QStringLiteral("; closest: ") +
                                             closestNames(rows.names, wanted).join(QLatin1String(", "));
        return std::nullopt;
    }
    // The row's own spelling is returned, not the typed word, so the later lookups and problem
    // paths use the folder's name.
    return QStringList{rows.names.at(rows.rememberedRow)};
}

} // namespace

QString checkHelpLines() {
    return QStringLiteral("  check [CATEGORY[/LANGUAGE]] [--quiet]\n"
                          "                            one line per problem of the library (or part),\n"
                          "                            in French: names not listed, dimmed or refused,\n"
                          "                            clashing names, sort keys and titles, templates\n"
                          "                            not read (links to nothing, loops), mixed line\n"
                          "                            endings or encodings, NUL bytes, bytes the window\n"
                          "                            shows as U+FFFD, and in COBOL categories lines past\n"
                          "                            column 72 as the window counts them; --quiet\n"
                          "                            prints nothing\n");
}

int runCheck(const QStringList& words) {
    QString error;
    const std::optional<CheckRequest> request = parse(words, &error);
    if (!request) {
        platform::writeErrorLine(QStringLiteral("quipstack: ") + error +
                                 QStringLiteral(" (see quipstack --help)"));
        return kUsage;
    }
    if (request->help) {
        return platform::writeStandardOutput(
                   (checkUsage() + QStringLiteral("\n") + checkHelpLines() +
                    QStringLiteral("\nExit status: 0 nothing wrong, 1 output not "
                                   "written, 2 bad command or option,\n3 unknown "
                                   "category or language, 5 library folder missing, "
                                   "9 problems found.\n"))
                       .toUtf8())
                   ? kDone
                   : kOutputFailed;
    }
    const store::Library library(request->libraryRoot.isEmpty() ? store::defaultLibraryRoot()
                                                                : request->libraryRoot);
    // --quiet silences the message but not the status, so a script still learns why the command
    // failed.
    const auto fail = [&request](int status, const QString& message) {
        if (!request->quiet)
            platform::writeErrorLine(QStringLiteral("quipstack: ") + message);
        return status;
    };
    if (!library.rootIsFolder())
        return fail(kNoLibrary, QStringLiteral("no library folder at ") + library.root());

    QStringList lines;
    // The rows are asked for with the typed category, or an empty one when none was typed, so that
    // rememberedRow can mark the match that narrowed() needs.
    const library::SelectorRows categoryRows = library.categories(request->names.value(0), true);
    // Folder-name problems for the whole library are listed only when no category narrows the
    // check.
    if (request->names.isEmpty())
        lines += store::folderNameProblems(library);
    const std::optional<QStringList> categories =
        narrowed(categoryRows, request->names, 0, QStringLiteral("category"), library.root(), &error);
    if (!categories)
        return fail(kUnknownName, error);
    for (const QString& category : *categories) {
        const library::SelectorRows languageRows = library.languages(category, request->names.value(1), true);
        // The same rule one level down: a typed language skips this category's folder-name
        // problems.
        if (request->names.size() < 2)
            lines += store::folderNameProblems(library, category);
        const std::optional<QStringList> languages =
            narrowed(languageRows, request->names, 1, QStringLiteral("language"), category, &error);
        if (!languages)
            return fail(kUnknownName, error);
        for (const QString& language : *languages)
            lines += store::languageProblems(library, category, language);
    }
    // A clean library writes nothing at all and exits with kDone.
    if (lines.isEmpty())
        return kDone;
    // A name may hold a line break: each problem stays one line, its names written as `list` writes them.
    QString text;
    for (const QString& line : std::as_const(lines))
        text += escapedName(line) + u'\n';
    // Under --quiet the problems are not printed but still set the status; a failed write reports
    // kOutputFailed instead of kProblemsFound.
    if (!request->quiet && !platform::writeStandardOutput(text.toUtf8()))
        return kOutputFailed;
    return kProblemsFound;
}

} // namespace cli
