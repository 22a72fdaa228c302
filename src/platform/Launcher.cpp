/*
 * Starts an application detached, without a shell: macOS hands the entry to /usr/bin/open,
 * elsewhere the file or a folder's AppRun is run directly.
 */
#include "platform/Launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

bool launchApplication(const QString& path, const QString& activationToken) {
    const QFileInfo entry(path);
    if (!entry.exists())
        return false;
#ifdef Q_OS_MACOS
    return QProcess::startDetached(QStringLiteral("/usr/bin/open"), {entry.absoluteFilePath()});
#else
    // For /apps/Foo.AppDir this runs /apps/Foo.AppDir/AppRun, with /apps as the working directory.
    const QFileInfo program =
        entry.isDir() ? QFileInfo(entry.absoluteFilePath() + QLatin1String("/AppRun")) : entry;
    if (!program.isFile() || !program.isExecutable())
        return false;
    QProcess process;
    process.setProgram(program.absoluteFilePath());
    process.setWorkingDirectory(entry.absolutePath());
    // Without a token the child inherits this process's environment unchanged.
    if (!activationToken.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), activationToken);
        process.setProcessEnvironment(environment);
    }
    return process.startDetached();
#endif
}

} // namespace platform
