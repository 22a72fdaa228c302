#include "platform/TemplateLocks.h"

#include <cerrno>
#include <csignal>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <unistd.h>

#include "platform/TextFiles.h"

namespace platform {

namespace {

constexpr qint64 kLockSizeLimit = 4096;

QByteArray lockContent(const TemplateLocks::Identity& identity, const QDateTime& since) {
    return QStringLiteral("%1\n%2\n%3\n%4\n")
        .arg(identity.user, identity.host, QString::number(identity.pid), since.toUTC().toString(Qt::ISODate))
        .toUtf8();
}

// A lock file that cannot be read as four lines still blocks the template: its holder is unknown and its
// time is the file's.
std::optional<LockHolder> readLock(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    LockHolder holder;
    holder.since = info.lastModified().toUTC();
    const std::optional<QByteArray> content = readWholeFile(path, kLockSizeLimit);
    if (!content)
        return holder;
    const QStringList lines = QString::fromUtf8(*content).split(u'\n');
    if (lines.size() >= 4) {
        holder.user = lines[0];
        holder.host = lines[1];
        holder.pid = lines[2].toLongLong();
        const QDateTime since = QDateTime::fromString(lines[3], Qt::ISODate);
        if (since.isValid())
            holder.since = since.toUTC();
    }
    return holder;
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
    , now_(std::move(now)) {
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
    result.holder = readLock(lockPath(templatePath));
    if (!result.holder)
        return result;
    result.mine = isMine(*result.holder) && held_.contains(templatePath);
    const bool gone = result.holder->host == identity_.host && !processAlive_(result.holder->pid);
    const bool old = result.holder->since.secsTo(now_()) > kStaleAfterSeconds;
    result.stale = !result.mine && (gone || old);
    return result;
}

bool TemplateLocks::create(const QString& templatePath) {
    QFile file(lockPath(templatePath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray content = lockContent(identity_, now_());
    if (file.write(content) != content.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    held_.insert(templatePath);
    return true;
}

TemplateLocks::Acquire TemplateLocks::acquire(const QString& templatePath) {
    const LockState current = state(templatePath);
    if (current.mine)
        return Acquire::Taken;
    if (current.holder && isMine(*current.holder)) {
        // This process's own lock, come along with its folder when that was renamed.
        held_.insert(templatePath);
        return Acquire::Taken;
    }
    if (current.holder)
        return Acquire::HeldByOther;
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
    if (!current.stale || !before)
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
    const std::optional<LockHolder> holder = readLock(lockPath(templatePath));
    if (holder && isMine(*holder))
        QFile::remove(lockPath(templatePath));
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
