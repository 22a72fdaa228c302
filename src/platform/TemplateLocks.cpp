#include "platform/TemplateLocks.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/GitProcess.h"
#include "platform/TextFiles.h"

namespace platform {

namespace {

constexpr qint64 kLockSizeLimit = 4096;

QByteArray lockContent(const TemplateLocks::Identity& identity, const QDateTime& since,
                       const QDateTime& beat) {
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n")
        .arg(identity.user, identity.host, QString::number(identity.pid), since.toUTC().toString(Qt::ISODate),
             beat.toUTC().toString(Qt::ISODate))
        .toUtf8();
}

QString userName(uid_t uid) {
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

struct ReadLock {
    std::optional<LockHolder> holder;
    QDateTime beat;  // the last heartbeat
    QString problem; // not a lock that can be read as one
    uid_t owner = 0;
    bool regular = false;
};

// Who can remove the lock at `path`, owned by `owner`: this user, or the one named.
QString whoMustRemove(const QString& path, uid_t owner) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat status = {};
    const bool sticky = ::stat(folder.constData(), &status) == 0 && (status.st_mode & S_ISVTX) != 0;
    const uid_t me = ::geteuid();
    const bool mayRemove = ::access(folder.constData(), W_OK | X_OK) == 0 &&
                           (!sticky || me == 0 || owner == me || status.st_uid == me);
    return mayRemove ? QString() : userName(sticky ? owner : status.st_uid);
}

QString blockingProblem(const QString& path, const QString& what, uid_t owner) {
    const QString name = QFileInfo(path).fileName();
    const QString who = whoMustRemove(path, owner);
    return QStringLiteral("le verrou « %1 » %2 ; %3")
        .arg(name, what,
             who.isEmpty() ? QStringLiteral("supprimez-le pour modifier ce gabarit")
                           : QStringLiteral("seul %1 peut le supprimer").arg(who));
}

// The lock at `path`, read only as a small regular file (a link is not followed, a FIFO not waited on). Any
// other entry still blocks the template, with the reason.
ReadLock readLock(const QString& path) {
    ReadLock lock;
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0)
        return lock;
    lock.holder = LockHolder();
    lock.owner = status.st_uid;
    lock.holder->since = QDateTime::fromSecsSinceEpoch(status.st_mtime, Qt::UTC);
    lock.beat = lock.holder->since;
    QString what;
    if (S_ISLNK(status.st_mode))
        what = QStringLiteral("est un lien symbolique");
    else if (S_ISDIR(status.st_mode))
        what = QStringLiteral("est un dossier");
    else if (!S_ISREG(status.st_mode))
        what = QStringLiteral("n'est pas un fichier ordinaire");
    else if (status.st_size > kLockSizeLimit)
        what = QStringLiteral("est trop grand pour être un verrou");
    if (!what.isEmpty()) {
        lock.problem = blockingProblem(path, what, status.st_uid);
        return lock;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return lock; // unreadable: an unknown holder, still blocking
    QByteArray content(kLockSizeLimit + 1, '\0');
    qsizetype got = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        lock.regular = true;
        for (ssize_t n; got < content.size() &&
                        (n = ::read(fd, content.data() + got, std::size_t(content.size() - got))) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    if (!lock.regular)
        return lock;
    if (got > kLockSizeLimit) {
        lock.problem =
            blockingProblem(path, QStringLiteral("est trop grand pour être un verrou"), lock.owner);
        return lock;
    }
    content.truncate(got);
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    if (lines.size() >= 4) {
        lock.holder->user = lines[0];
        lock.holder->host = lines[1];
        lock.holder->pid = lines[2].toLongLong();
        const QDateTime since = QDateTime::fromString(lines[3], Qt::ISODate);
        if (since.isValid())
            lock.holder->since = since.toUTC();
        lock.beat = lock.holder->since;
        const QDateTime beat = lines.size() >= 5 ? QDateTime::fromString(lines[4], Qt::ISODate) : QDateTime();
        if (beat.isValid())
            lock.beat = beat.toUTC();
    }
    return lock;
}

} // namespace

TemplateLocks::Identity TemplateLocks::thisProcess() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return {user, QSysInfo::machineHostName(), QCoreApplication::applicationPid()};
}

bool TemplateLocks::processExists(qint64 pid) {
    if (pid <= 0)
        return false;
    // EPERM: the process exists but belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

TemplateLocks::TemplateLocks(Identity identity, std::function<bool(qint64)> processAlive,
                             std::function<QDateTime()> now, QObject* parent)
    : QObject(parent)
    , identity_(std::move(identity))
    , processAlive_(std::move(processAlive))
    , now_(std::move(now))
    , beatTimer_(new QTimer(this)) {
    beatTimer_->setInterval(kHeartbeatSeconds * 1000);
    connect(beatTimer_, &QTimer::timeout, this, &TemplateLocks::beat);
    // Also while nothing is held: an editor showing another's lock looks at it again on each beat.
    beatTimer_->start();
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &TemplateLocks::releaseAll);
}

TemplateLocks::~TemplateLocks() {
    releaseAll();
}

QString TemplateLocks::lockPath(const QString& templatePath) {
    const QFileInfo info(templatePath);
    // Character 5 is no hyphen, so the window never lists it whatever follows.
    return info.path() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

bool TemplateLocks::isLockFileName(const QString& name) {
    return name.startsWith(QLatin1String(".~lock.")) && name.endsWith(u'#');
}

bool TemplateLocks::isMine(const LockHolder& holder) const {
    return holder.pid == identity_.pid && holder.host == identity_.host && holder.user == identity_.user;
}

LockState TemplateLocks::state(const QString& templatePath) const {
    LockState result;
    const ReadLock lock = readLock(lockPath(templatePath));
    result.holder = lock.holder;
    result.problem = lock.problem;
    if (!result.holder || !result.problem.isEmpty())
        return result;
    result.mine = isMine(*result.holder) && held_.contains(templatePath);
    const bool gone = result.holder->host == identity_.host && !processAlive_(result.holder->pid);
    const qint64 age = lock.beat.secsTo(now_());
    const bool old = age > kStaleAfterSeconds || age < -kStaleAfterSeconds;
    result.stale = !result.mine && (gone || old);
    if (result.stale) {
        const QString who = whoMustRemove(lockPath(templatePath), lock.owner);
        if (!who.isEmpty())
            result.problem = QStringLiteral("ce verrou semble abandonné, mais seul %1 peut supprimer « %2 »")
                                 .arg(who, QFileInfo(lockPath(templatePath)).fileName());
    }
    return result;
}

bool TemplateLocks::inWorkTree(const QString& templatePath) {
    return !gitDirectoryOf(QFileInfo(templatePath).path()).isEmpty();
}

bool TemplateLocks::create(const QString& templatePath) {
    if (inWorkTree(templatePath))
        return false; // a file git would see, in a folder that needs none
    QFile file(lockPath(templatePath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QDateTime now = now_();
    const QByteArray content = lockContent(identity_, now, now);
    if (file.write(content) != content.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    held_.insert(templatePath);
    return true;
}

TemplateLocks::Acquire TemplateLocks::acquire(const QString& templatePath) {
    if (inWorkTree(templatePath))
        return Acquire::Taken;
    const LockState current = state(templatePath);
    if (current.mine)
        return Acquire::Taken;
    if (current.holder && isMine(*current.holder)) {
        // This process's own lock, come along with its folder when that was renamed.
        held_.insert(templatePath);
        return Acquire::Taken;
    }
    if (current.holder)
        return Acquire::HeldByOther; // a live lock, a stale one (to be taken over) or one that is no lock
    if (create(templatePath))
        return Acquire::Taken;
    // Another editor created it between the look and the create.
    return QFileInfo::exists(lockPath(templatePath)) ? Acquire::HeldByOther : Acquire::Failed;
}

bool TemplateLocks::takeOver(const QString& templatePath) {
    const QString path = lockPath(templatePath);
    const std::optional<QByteArray> before = readWholeFile(path, kLockSizeLimit);
    const LockState current = state(templatePath);
    if (!current.holder)
        return create(templatePath);
    if (!current.stale || !current.problem.isEmpty() || !before)
        return false;
    // The lock is removed only if it is still the stale one just read: when two editors take over at once,
    // one removes it and creates its own, the other finds a live lock or loses the exclusive create.
    if (readWholeFile(path, kLockSizeLimit) != before || !QFile::remove(path))
        return false;
    return create(templatePath);
}

void TemplateLocks::release(const QString& templatePath) {
    if (!held_.remove(templatePath))
        return;
    // Taken over meanwhile (this editor seemed gone): the new holder's lock stays.
    const ReadLock lock = readLock(lockPath(templatePath));
    if (lock.regular && lock.holder && isMine(*lock.holder))
        QFile::remove(lockPath(templatePath));
}

void TemplateLocks::beat() {
    const QSet<QString> held = held_;
    for (const QString& templatePath : held) {
        if (inWorkTree(templatePath)) {
            release(templatePath);
            continue;
        }
        const QString path = lockPath(templatePath);
        const ReadLock lock = readLock(path);
        bool kept = lock.regular && lock.holder && isMine(*lock.holder);
        if (kept) {
            // Rewritten where it is: the lock file is never absent, and the same length each time.
            const QByteArray content = lockContent(identity_, lock.holder->since, now_());
            const int fd = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            kept = fd >= 0 &&
                   ::pwrite(fd, content.constData(), std::size_t(content.size()), 0) == content.size() &&
                   ::ftruncate(fd, content.size()) == 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (!kept && !(lock.holder && isMine(*lock.holder))) {
            held_.remove(templatePath);
            emit lockLost(templatePath);
        }
    }
    emit heartbeat();
}

void TemplateLocks::setHeartbeatInterval(int milliseconds) {
    beatTimer_->setInterval(milliseconds);
}

void TemplateLocks::releaseAll() {
    const QSet<QString> held = held_;
    for (const QString& path : held)
        release(path);
}

QString TemplateLocks::heldMessage(const LockHolder& holder) {
    const QString who = holder.user.isEmpty() ? QStringLiteral("un autre utilisateur") : holder.user;
    const QString where = holder.host.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder.host);
    const QString since = QLocale(QLocale::French, QLocale::France)
                              .toString(holder.since.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    return QStringLiteral("en cours de modification par %1%2, depuis %3").arg(who, where, since);
}

} // namespace platform
