#include "platform/TextFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "library/TemporaryNames.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and says whether the close went well (a write may only fail there, on NFS).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool isRegular(const struct stat& status) {
    return S_ISREG(status.st_mode);
}

// The entry a write of `path` replaces: `path` itself, or the end of the chain of symbolic links that
// starts there. Nothing when the chain is too long or cannot be read.
std::optional<QByteArray> finalEntry(QByteArray path) {
    constexpr int kMaxLinks = 40; // as the kernel's own limit on a path's links
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat status = {};
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional<QByteArray>(path) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return path;
        QByteArray target(qsizetype(PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return std::nullopt;
        target.truncate(qsizetype(length));
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target = (slash < 0 ? QByteArray() : path.left(slash + 1)) + target;
        }
        path = target;
    }
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, std::size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// The host part of a temporary name: letters, digits, dots and hyphens only.
QString hostTag() {
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    return host.isEmpty() ? QStringLiteral("_") : host;
}

using library::kTemporaryEnd;
using library::kTemporaryTag;

// The writer's process id when `entry` is a temporary name of ours for `name`, written on this host.
std::optional<pid_t> temporaryWriter(const QString& entry, const QString& name, const QString& host) {
    const QString head = name + kTemporaryTag + host + u'-';
    if (!entry.startsWith(head) || !entry.endsWith(kTemporaryEnd))
        return std::nullopt;
    const QStringView digits = QStringView(entry).mid(head.size(), entry.size() - head.size() - 4);
    if (digits.isEmpty() || digits.size() > 10 || digits.startsWith(u'0') ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong pid = digits.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return pid_t(pid);
}

WriteProblem problemOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteProblem::NoSpace;
    case EROFS:
        return WriteProblem::ReadOnlyVolume;
    default:
        return WriteProblem::SystemError;
    }
}

constexpr const char* kAccessList = "system.posix_acl_access";

// Gives the file open as `fd` the access list of `path`, if it has one; false when it has one that cannot
// be given.
bool copyAccessList(const char* path, int fd) {
    QByteArray list(qsizetype(4096), '\0');
    const ssize_t size = ::getxattr(path, kAccessList, list.data(), std::size_t(list.size()));
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP;
    return ::fsetxattr(fd, kAccessList, list.constData(), std::size_t(size), 0) == 0;
}

bool writeAllAt(int fd, const QByteArray& content) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, content) && ::ftruncate(fd, content.size()) == 0;
}

// Writes `content` into the file itself, which must still be the one `before` describes. Its new content
// was written whole beside it first, so the disk had room for it; should the write still fail midway, the
// old content is put back.
bool writeInPlace(const QByteArray& target, const struct stat& before, const QByteArray& content,
                  const std::function<bool()>& beforeReplace, WriteProblem& why) {
    Descriptor file(::open(target.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status = {};
    if (file.get() < 0) {
        why = errno == EACCES || errno == EPERM ? WriteProblem::FileNotOurs : problemOf(errno);
        return false;
    }
    if (::fstat(file.get(), &status) != 0 || !isRegular(status) || status.st_dev != before.st_dev ||
        status.st_ino != before.st_ino) {
        why = WriteProblem::ChangedMeanwhile;
        return false;
    }
    if (beforeReplace && !beforeReplace()) {
        why = WriteProblem::ChangedMeanwhile;
        return false;
    }
    QByteArray old(qsizetype(status.st_size), '\0');
    qsizetype got = 0;
    while (got < old.size()) {
        const ssize_t n = ::pread(file.get(), old.data() + got, std::size_t(old.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    old.truncate(got);
    if (writeAllAt(file.get(), content) && ::fsync(file.get()) == 0 && file.close())
        return true;
    why = problemOf(errno);
    if (file.get() >= 0 && writeAllAt(file.get(), old))
        ::fsync(file.get());
    return false;
}

// The writer of a temporary name of ours for any file, written on this host.
std::optional<pid_t> anyTemporaryWriter(const QString& entry, const QString& host) {
    const QString tag = kTemporaryTag + host + u'-';
    const qsizetype at = entry.lastIndexOf(tag);
    return at > 0 ? temporaryWriter(entry, entry.left(at), host) : std::nullopt;
}

// Only a writer that provably no longer runs; this process is taken as running.
bool writerIsGone(pid_t writer) {
    return writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
}

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path, qint64 sizeLimit) {
    const QByteArray name = QFile::encodeName(path);
    // A first look spares special files even the non-blocking open (a device may act on being opened).
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0 || !isRegular(status))
        return std::nullopt;
    // The entry may have been swapped since: what was opened is checked again, and nothing here blocks.
    Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !isRegular(status) ||
        (sizeLimit >= 0 && status.st_size > sizeLimit))
        return std::nullopt;
    // The size is a hint: the file may grow or shrink while it is read.
    const qint64 bound = sizeLimit >= 0 ? sizeLimit + 1 : std::numeric_limits<qsizetype>::max();
    QByteArray content;
    content.resize(qsizetype(std::min<qint64>(status.st_size, bound)) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == content.size()) {
            if (got >= bound)
                break;
            content.resize(qsizetype(std::min<qint64>(qint64(got) * 2 + 4096, bound)));
        }
        const ssize_t n = ::read(file.get(), content.data() + got, std::size_t(content.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    if (sizeLimit >= 0 && got > sizeLimit)
        return std::nullopt;
    content.truncate(got);
    return content;
}

QString temporaryFileName(const QString& fileName) {
    return fileName + kTemporaryTag + hostTag() + u'-' + QString::number(::getpid()) + kTemporaryEnd;
}

bool writeWholeFile(const QString& path, const QByteArray& content,
                    const std::function<bool()>& beforeReplace, WriteProblem* problem) {
    WriteProblem ignored = WriteProblem::None;
    WriteProblem& why = problem ? *problem : ignored;
    why = WriteProblem::None;
    const std::optional<QByteArray> target = finalEntry(QFile::encodeName(path));
    if (!target) {
        why = WriteProblem::NotAFile;
        return false;
    }
    struct stat status = {};
    const bool exists = ::stat(target->constData(), &status) == 0;
    if ((exists && !isRegular(status)) || (!exists && errno != ENOENT)) {
        why = exists ? WriteProblem::NotAFile : problemOf(errno);
        return false; // a device, a FIFO, a socket or a folder: not ours to replace
    }

    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target->left(slash + 1);
    const QByteArray temporary =
        folder + QFile::encodeName(temporaryFileName(QFile::decodeName(target->mid(slash + 1))));
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int fd = ::open(temporary.constData(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier write of this very process id, whose writer is gone or is this process.
        ::unlink(temporary.constData());
        fd = ::open(temporary.constData(), flags, 0666);
    }
    if (fd < 0) {
        why = errno == EACCES || errno == EPERM ? WriteProblem::FolderNotOurs : problemOf(errno);
        return false;
    }
    Descriptor file(fd);
    // The file keeps what makes it someone's: its owner and group (the rename would give it ours), its mode
    // (the user may have narrowed it) and its access list. Where one of them cannot be given to the new file,
    // and where the file has other names a rename would part from it, the file is written where it is.
    bool keeps = true;
    if (exists) {
        if (status.st_uid != ::geteuid() || status.st_gid != ::getegid())
            keeps = ::fchown(file.get(), status.st_uid, status.st_gid) == 0;
        keeps = keeps && ::fchmod(file.get(), status.st_mode & 07777) == 0 &&
                copyAccessList(target->constData(), file.get());
    }
    const bool inPlace = exists && (!keeps || status.st_nlink > 1);
    int error = 0;
    if (!writeAll(file.get(), content) || ::fsync(file.get()) != 0)
        error = errno == 0 ? EIO : errno;
    if (!file.close() && error == 0)
        error = errno == 0 ? EIO : errno; // a write may only fail here, on NFS
    // A failure at any step (a full disk) drops the new file: the previous one stays whole.
    if (error != 0) {
        why = problemOf(error);
        ::unlink(temporary.constData());
        return false;
    }
    bool done = false;
    if (!inPlace) {
        // The caller's last check (the file unchanged since it was read) runs once the new content is whole.
        if (beforeReplace && !beforeReplace()) {
            why = WriteProblem::ChangedMeanwhile;
        } else if (::rename(temporary.constData(), target->constData()) == 0) {
            return true;
        } else if (exists && (errno == EPERM || errno == EACCES)) {
            // A sticky folder: another user's file may be written, not replaced.
            done = writeInPlace(*target, status, content, {}, why);
        } else {
            why = problemOf(errno);
        }
    } else {
        done = writeInPlace(*target, status, content, beforeReplace, why);
    }
    ::unlink(temporary.constData());
    return done;
}

void removeFile(const QString& path) {
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

void removeStaleTemporaryFiles(const QString& folder, const QStringList& names) {
    if (folder.isEmpty() || names.isEmpty())
        return;
    const QString host = hostTag();
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isFile() || entry.isSymLink())
            continue;
        for (const QString& name : names) {
            const std::optional<pid_t> writer = temporaryWriter(entry.fileName(), name, host);
            if (writer && writerIsGone(*writer))
                QFile::remove(entry.filePath());
        }
    }
}

void removeStaleTemporaryFiles(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString host = hostTag();
    const QStringList filter{QStringLiteral("*") + kTemporaryTag + host + QStringLiteral("-*") +
                             kTemporaryEnd};
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(filter, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isFile() || entry.isSymLink())
            continue;
        const std::optional<pid_t> writer = anyTemporaryWriter(entry.fileName(), host);
        if (writer && writerIsGone(*writer))
            QFile::remove(entry.filePath());
    }
}

} // namespace platform
