#include "platform/FolderEntries.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace platform {

namespace {

#ifdef Q_OS_UNIX
// readdir gives the file system's own order and, on most file systems, the entry type for free: only
// links and entries of unknown type need a status call.
template <typename Visit> bool readFolder(const QString& folder, Visit visit) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        visit(dir, entry);
    }
    ::closedir(dir);
    return true;
}

// A name that does not survive decoding could not be opened again by its decoded form: such an entry
// cannot be resolved, and a library rule that recreates a missing folder would make a wrong one.
bool decodesBack(const char* name, QString& decoded) {
    // An ASCII name, as most are, reads back as itself (Qt 6 names files in UTF-8 on Unix): no round trip.
    const QByteArrayView bytes(name);
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        decoded = QString::fromLatin1(bytes);
        return true;
    }
    decoded = QFile::decodeName(name);
    return QFile::encodeName(decoded) == bytes;
}

bool entryIsFolder(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return ::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}
#endif

} // namespace

QList<FolderEntry> folderEntries(const QString& folder) {
    QList<FolderEntry> entries;
#ifdef Q_OS_UNIX
    readFolder(folder, [&](DIR* dir, const dirent* entry) {
        QString name;
        if (decodesBack(entry->d_name, name))
            entries.append({std::move(name), entryIsFolder(dir, entry)});
    });
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        entries.append({it.fileName(), it.fileInfo().isDir()});
    }
#endif
    return entries;
}

QStringList folderEntryNames(const QString& folder) {
    QStringList names;
#ifdef Q_OS_UNIX
    readFolder(folder, [&](DIR*, const dirent* entry) {
        QString name;
        if (decodesBack(entry->d_name, name))
            names.append(std::move(name));
    });
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        names.append(QFileInfo(it.next()).fileName());
#endif
    return names;
}

QStringList undecodableEntryNames(const QString& folder) {
    QStringList names;
#ifdef Q_OS_UNIX
    readFolder(folder, [&](DIR*, const dirent* entry) {
        QString name;
        if (!decodesBack(entry->d_name, name))
            names.append(std::move(name));
    });
#endif
    return names;
}

bool exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

library::FolderFault folderFault(const QString& path, QString* linkTarget) {
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) {
        if (linkTarget)
            *linkTarget = info.symLinkTarget();
        return library::FolderFault::DanglingLink;
    }
    if (!info.exists())
        return library::FolderFault::Missing;
    if (!info.isDir())
        return library::FolderFault::NotAFolder;
    if (!info.isReadable() || !info.isExecutable())
        return library::FolderFault::Unreadable;
    return library::FolderFault::None;
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool createFolder(const QString& path) {
    return !path.isEmpty() && QDir().mkdir(path);
}

QString childPath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return folder + u'/' + name;
}

} // namespace platform
