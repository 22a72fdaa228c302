/*
 * Moves entries into a freedesktop.org-style trash and back, and works out which trash applies.
 * moveToTrash makes sure the home trash exists and is ours, and switches to the volume's own trash
 * when the entry's folder is on another device than the data folder. It then claims a free name by
 * creating the .trashinfo record exclusively, and only after that renames the entry into files/.
 * restoreFromTrash renames the entry back and removes the record it finds under info/ beside
 * files/. The ownership checks go through lookAt, which uses lstat, so a symbolic link is judged
 * as itself and not as its target.
 */
#include "platform/Trash.h"

#include <cerrno>
#include <fcntl.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Cap on the names tried (name, name.2 … name.10000) before the trash counts as full of similar
// names.
constexpr int kTries = 10000;

bool lookAt(const QString& path, struct stat* info) {
    return ::lstat(QFile::encodeName(path).constData(), info) == 0;
}

// A folder of ours: a real folder (no link), owned by us; `closed`: that nobody else may enter either.
bool isOurFolder(const QString& path, bool closed) {
    struct stat info {};
    // (st_mode & 077) == 0 means no permission bit for group or others: 0700 passes, 0755 fails.
    return lookAt(path, &info) && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (!closed || (info.st_mode & 077) == 0);
}

bool isPrivateFolder(const QString& path) {
    return isOurFolder(path, true);
}

// Makes `path` and its missing parents, each 0700; true when `path` is a folder of ours afterwards (one
// that was there may be open to others: the home trash of a system that made it so).
bool makeOurFolder(const QString& path, bool closed) {
    struct stat info {};
    if (!lookAt(path, &info)) {
        const QString parent = QFileInfo(path).path();
        // A parent that already exists is left as it is; only missing ones are made, recursively
        // and closed, and parent != path stops once a path is its own parent.
        if (parent != path && !lookAt(parent, &info) && !makeOurFolder(parent, true))
            return false;
        // EEXIST is accepted because another process may create the folder between the lstat and
        // the mkdir; the ownership check below still decides.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // With closed false, a folder open to others still passes as long as it is a real folder owned
    // by us.
    return isOurFolder(path, closed);
}

// The topmost folder of the volume `path` lies on.
QString volumeTop(const QString& path) {
    struct stat info {};
    // stat follows links, so the volume is the one the target lies on.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    QString top = QFileInfo(path).absoluteFilePath();
    for (;;) {
        const QString parent = QFileInfo(top).path();
        struct stat above {};
        // Climbs while the parent is on the same device; the last folder before the device
        // changes, or the root, is the top. Example: for /mnt/usb/a, with /mnt/usb on its own
        // device and /mnt on the root device, the result is /mnt/usb.
        if (parent == top || ::stat(QFile::encodeName(parent).constData(), &above) != 0 ||
            above.st_dev != info.st_dev)
            return top;
        top = parent;
    }
}

bool sameVolume(const QString& a, const QString& b) {
    struct stat one {};
    struct stat two {};
    return ::stat(QFile::encodeName(a).constData(), &one) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &two) == 0 && one.st_dev == two.st_dev;
}

// The trash of another volume, when one is ours; empty otherwise, with `why`.
QString volumeTrash(const QString& top, QString* why) {
    const QString uid = QString::number(::getuid());
    struct stat info {};
    const QString shared = top + QStringLiteral("/.Trash");
    // The shared .Trash is used only when lstat finds a real folder with the sticky bit;
    // otherwise, or when the uid folder can't be made ours, .Trash-<uid> is used instead.
    if (lookAt(shared, &info) && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) {
        QString mine = shared + u'/' + uid;
        if (makeOurFolder(mine, true))
            return mine;
    }
    QString own = top + QStringLiteral("/.Trash-") + uid;
    if (!lookAt(own, &info)) {
        // Created 0700 directly; one that already exists is judged by the private check below.
        if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
            *why = QStringLiteral("la corbeille du volume « %1 » ne peut pas être créée").arg(own);
            return {};
        }
    }
    // Unlike the home trash, a volume trash must also be closed to group and others.
    if (!isPrivateFolder(own)) {
        *why = QStringLiteral("la corbeille « %1 » n'est pas à vous (autre propriétaire, lien ou droits "
                              "ouverts) : rien n'y est mis")
                   .arg(own);
        return {};
    }
    return own;
}
} // namespace

QString homeTrashFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home))
            return {};
        data = home + QStringLiteral("/.local/share");
    }
    // cleanPath drops a trailing slash, so "/home/u/.local/share/" gives
    // "/home/u/.local/share/Trash".
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

QString moveToTrash(const QString& path, QString* trashedAt) {
    const QFileInfo entry(path);
    struct stat info {};
    // lstat, so a dangling link still counts as an entry and can be trashed.
    if (!lookAt(path, &info))
        return QStringLiteral("l'entrée a disparu");
    const QString folder = entry.absolutePath();
    QString trash = homeTrashFolder();
    if (trash.isEmpty())
        return QStringLiteral("aucune corbeille : ni XDG_DATA_HOME ni HOME ne nomment un dossier");
    // The data folder, the trash's parent, is what the entry's folder is compared with to pick the
    // volume.
    const QString dataHome = QFileInfo(trash).path();
    // The home trash is made and checked even when the entry ends up in another volume's trash.
    if (!makeOurFolder(trash, false))
        return QStringLiteral("la corbeille « %1 » ne peut pas être créée ou n'est pas à vous").arg(trash);
    // rename can't cross devices, so an entry on another device must go to that volume's trash.
    if (!sameVolume(folder, dataHome)) {
        QString why;
        trash = volumeTrash(volumeTop(folder), &why);
        if (trash.isEmpty())
            return why;
    }
    const QString files = trash + QStringLiteral("/files");
    const QString infos = trash + QStringLiteral("/info");
    if (!makeOurFolder(files, false) || !makeOurFolder(infos, false))
        return QStringLiteral("la corbeille « %1 » est inaccessible").arg(trash);
    // Path is percent-encoded with "/" left as it is; DeletionDate is local time with no zone.
    const QByteArray record =
        QByteArrayLiteral("[Trash Info]\nPath=") +
        QUrl::toPercentEncoding(entry.absoluteFilePath(), QByteArrayLiteral("/")) +
        QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
        QByteArrayLiteral("\n");
    // The record is made first, exclusively: the name it takes is the trashed entry's.
    for (int n = 1; n <= kTries; ++n) {
        // Example: for "notes.txt" the names tried are notes.txt, notes.txt.2, notes.txt.3 and so
        // on.
        const QString name = n == 1 ? entry.fileName() : entry.fileName() + QStringLiteral(".%1").arg(n);
        const QString infoPath = infos + u'/' + name + QStringLiteral(".trashinfo");
        struct stat taken {};
        // A name already taken in files/ is skipped even without a record, so rename never
        // replaces a leftover entry.
        if (lookAt(files + u'/' + name, &taken))
            continue;
        // O_CREAT with O_EXCL fails with EEXIST when anything, even a link, already has that name,
        // so two processes can't claim the same name.
        const int fd = ::open(QFile::encodeName(infoPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QStringLiteral("la corbeille « %1 » est en lecture seule").arg(trash);
        }
        // A short write counts as a failure.
        const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
        const bool closed = ::close(fd) == 0;
        const QString to = files + u'/' + name;
        // On any failure the record is removed, so no record is left naming an entry that never
        // arrived.
        if (!written || !closed ||
            ::rename(QFile::encodeName(path).constData(), QFile::encodeName(to).constData()) != 0) {
            ::unlink(QFile::encodeName(infoPath).constData());
            return QStringLiteral("le dossier est en lecture seule ou la corbeille est pleine");
        }
        if (trashedAt)
            *trashedAt = to;
        return {};
    }
    return QStringLiteral("la corbeille est pleine de noms semblables");
}

QString restoreFromTrash(const QString& trashedAt, const QString& path) {
    struct stat info {};
    // Refused rather than overwritten, because rename would silently replace an existing file.
    if (lookAt(path, &info))
        return QStringLiteral("« %1 » existe déjà").arg(QFileInfo(path).fileName());
    if (trashedAt.isEmpty() || !lookAt(trashedAt, &info))
        return QStringLiteral("l'entrée n'est plus dans la corbeille");
    if (::rename(QFile::encodeName(trashedAt).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("le dossier est en lecture seule");
    const QFileInfo where(trashedAt);
    // The record is derived from the trashed path: <trash>/files/x gives <trash>/info/x.trashinfo
    // through ../info and cleanPath. A failure to remove it is ignored, since the entry is already
    // back.
    const QString record = where.dir().absoluteFilePath(QStringLiteral("../info/") + where.fileName() +
                                                        QStringLiteral(".trashinfo"));
    ::unlink(QFile::encodeName(QDir::cleanPath(record)).constData());
    return {};
}

} // namespace platform
