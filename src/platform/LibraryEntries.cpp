/*
 * Small wrappers over QDir and QFileInfo for the library editor's name checks, renames and
 * removals.
 */
#include "platform/LibraryEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

bool entryTaken(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so isSymLink() is what catches a dangling one.
    return info.exists() || info.isSymLink();
}

bool renameEntry(const QString& from, const QString& to) {
    return !from.isEmpty() && !to.isEmpty() && QDir().rename(from, to);
}

bool removeEmptyFolder(const QString& path) {
    return !path.isEmpty() && QDir().rmdir(path);
}

} // namespace platform
