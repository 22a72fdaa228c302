/*
 * Decides between the window and the command line, and runs the command line. run builds the
 * QCoreApplication, hands "check" and "sync" the words after them, and sends everything else
 * through parseArguments to help, version, list or print. Usage errors go to standard error with a
 * pointer to --help and return kUsage. The no-display helpers and refuseLeftoverArguments give the
 * window's start-up the same messages and statuses.
 */
#include "cli/CommandLine.h"

#include <QCoreApplication>

#include "cli/Arguments.h"
#include "cli/CheckCommand.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/NameEscape.h"
#include "cli/SyncCommand.h"
#include "platform/StandardStreams.h"
#include "platform/StartUp.h"
#include "Version.h"

namespace cli {

bool isCommandLine(int argc, char** argv) {
    // Only the first word decides: a toolkit option there picks the window, whatever words follow
    // it.
    return argc >= 2 && !isToolkitOption(QString::fromLocal8Bit(argv[1]));
}

QString noDisplayLine() {
    return QStringLiteral("quipstack: no display for the window (the command line works without one: see "
                          "quipstack --help)");
}

int noDisplayStatus() {
    return kNoDisplay;
}

int refuseWithoutDisplay() {
    platform::writeErrorLine(noDisplayLine());
    return kNoDisplay;
}

int refuseLeftoverArguments(const QStringList& words) {
    // The first word that is not a toolkit option is reported and ends the loop, so at most one
    // line is written.
    for (const QString& word : words) {
        if (isToolkitOption(word))
            continue;
        platform::writeErrorLine(QStringLiteral("quipstack: ") +
                                 (word.startsWith(u'-') ? QStringLiteral("unknown option ")
                                                        : QStringLiteral("the window takes no argument ")) +
                                 escapedName(word) + QStringLiteral(" (see quipstack --help)"));
        return kUsage;
    }
    return kDone;
}

int run(int argc, char** argv) {
    // QCoreApplication::arguments() is read only after this object exists, which is why every step
    // below comes after it.
    QCoreApplication application(argc, argv);
    platform::forgetExecutableFolderPlugins();
    QCoreApplication::setApplicationName(QStringLiteral("Quipstack"));
    // "check" and "sync" parse their own words (cli/CheckCommand.*, cli/SyncCommand.*).
    if (QCoreApplication::arguments().value(1) == QLatin1String("check"))
        return runCheck(QCoreApplication::arguments().mid(2));
    if (QCoreApplication::arguments().value(1) == QLatin1String("sync"))
        return runSync(QCoreApplication::arguments().mid(2));
    const Parsed parsed = parseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.error.isEmpty()) {
        platform::writeErrorLine(QStringLiteral("quipstack: ") + parsed.error +
                                 QStringLiteral(" (see quipstack --help)"));
        return kUsage;
    }
    switch (parsed.request.command) {
    case Command::Help:
        return platform::writeStandardOutput(helpText(defaultLibraryRoot()).toUtf8()) ? kDone : kOutputFailed;
    case Command::Version:
        return platform::writeStandardOutput(QByteArray(app::kLongVersion) + '\n') ? kDone : kOutputFailed;
    case Command::List:
        return runList(parsed.request);
    case Command::Print:
        return runPrint(parsed.request);
    }
    return kUsage;
}

} // namespace cli
