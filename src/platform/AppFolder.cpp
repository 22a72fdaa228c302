#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "library/BundleFolder.h"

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
    if (executableFolder.isEmpty())
        return {};
#ifdef Q_OS_MACOS
    return resolvedFolder(library::bundleHolderFolder(executableFolder));
#else
    return resolvedFolder(executableFolder);
#endif
}

void setApplicationFolderOverride(const QString& folder) {
    folderOverride() = folder;
}

} // namespace platform
