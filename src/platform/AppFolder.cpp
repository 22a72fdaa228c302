#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}

// A folder whose bytes the file system's encoding cannot express comes back from Qt empty, or decoded
// into a name that no longer exists. Either way it must not become a path relative to the current
// folder: that would make some unrelated folder the application folder.
QString resolvedFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
        return {};
    return QDir(path).absolutePath();
}
} // namespace

QString applicationFolder() {
    if (!folderOverride().isEmpty())
        return resolvedFolder(folderOverride());
    const QString executableFolder = QCoreApplication::applicationDirPath();
    QDir dir(executableFolder);
#ifdef Q_OS_MACOS
    // .../Name.app/Contents/MacOS: the application folder is the one that holds Name.app.
    if (dir.dirName() == QLatin1String("MacOS") && dir.cdUp() && dir.dirName() == QLatin1String("Contents") &&
        dir.cdUp() && dir.dirName().endsWith(QLatin1String(".app")))
        dir.cdUp();
    else
        dir.setPath(executableFolder);
#endif
    return executableFolder.isEmpty() ? QString() : resolvedFolder(dir.path());
}

void setApplicationFolderOverride(const QString& folder) {
    folderOverride() = folder;
}

} // namespace platform
