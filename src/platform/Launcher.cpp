#include "platform/Launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool launchApplication(const QString& path) {
    const QFileInfo entry(path);
    if (!entry.exists())
        return false;
#ifdef Q_OS_MACOS
    return QProcess::startDetached(QStringLiteral("/usr/bin/open"), {entry.absoluteFilePath()});
#else
    const QFileInfo program =
        entry.isDir() ? QFileInfo(entry.absoluteFilePath() + QLatin1String("/AppRun")) : entry;
    if (!program.isFile() || !program.isExecutable())
        return false;
    return QProcess::startDetached(program.absoluteFilePath(), {}, entry.absolutePath());
#endif
}

} // namespace platform
