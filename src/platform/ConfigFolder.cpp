#include "platform/ConfigFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString configFolder() {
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
