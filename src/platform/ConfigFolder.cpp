#include "platform/ConfigFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/StandardStreams.h"

namespace platform {

namespace {
// The folder below which the default preferences folder lies must exist already: with HOME unset or
// naming a missing folder (root in a service, a container), Qt would name "/.config" or a folder under a
// path that is not there, and creating it would put files where the user never asked for them.
bool homeFolderExists() {
    const QString home = qEnvironmentVariable("HOME");
    return QDir::isAbsolutePath(home) && QFileInfo(home).isDir();
}

bool configFolderChosen() {
#ifdef Q_OS_MACOS
    return false;
#else
    return QDir::isAbsolutePath(qEnvironmentVariable("XDG_CONFIG_HOME"));
#endif
}
} // namespace

QString configFolder() {
    if (!configFolderChosen() && !homeFolderExists()) {
        static bool said = false;
        if (!said) {
            said = true;
            writeErrorLine(QStringLiteral("quipstack: no home folder (HOME=\"%1\"): settings cannot be kept")
                               .arg(qEnvironmentVariable("HOME")));
        }
        return {};
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString configFilePath(const QString& fileName, bool createFolder) {
    const QString folder = configFolder();
    if (folder.isEmpty())
        return {};
    if (createFolder)
        QDir().mkpath(folder);
    return folder + u'/' + fileName;
}

} // namespace platform
