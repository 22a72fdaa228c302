#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString applicationFolder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    QDir dir(QCoreApplication::applicationDirPath());
#ifdef Q_OS_MACOS
    // .../Name.app/Contents/MacOS: the application folder is the one that holds Name.app.
    if (dir.dirName() == QLatin1String("MacOS") && dir.cdUp() && dir.dirName() == QLatin1String("Contents") &&
        dir.cdUp() && dir.dirName().endsWith(QLatin1String(".app")))
        dir.cdUp();
    else
        dir.setPath(QCoreApplication::applicationDirPath());
#endif
    return dir.absolutePath();
}

void setApplicationFolderOverride(const QString& folder) {
    folderOverride() = folder;
}

} // namespace platform
