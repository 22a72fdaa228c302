#include "cli/CommandLine.h"

#include <QCoreApplication>

#include "cli/Arguments.h"
#include "cli/CheckCommand.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "platform/StandardStreams.h"
#include "Version.h"

namespace cli {

bool isCommandLine(int argc, char** argv) {
    if (argc < 2)
        return false;
    const QString first = QString::fromLocal8Bit(argv[1]);
    return !first.startsWith(u'-') || isOwnOption(first);
}

int run(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quipstack"));
    // "check" parses its own words (cli/CheckCommand.*).
    if (QCoreApplication::arguments().value(1) == QLatin1String("check"))
        return runCheck(QCoreApplication::arguments().mid(2));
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
