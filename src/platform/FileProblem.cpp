#include "platform/FileProblem.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

FileProblem fileProblem(const QString& path, qint64 sizeLimit) {
    const QFileInfo info(path);
    if (!info.exists())
        return FileProblem::Missing;
    if (!info.isFile())
        return FileProblem::NotAFile;
    if (sizeLimit >= 0 && info.size() > sizeLimit)
        return FileProblem::TooLarge;
    if (!info.isReadable())
        return FileProblem::NoPermission;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? FileProblem::None : FileProblem::ReadError;
}

} // namespace platform
