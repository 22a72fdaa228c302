#include "platform/PathWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace platform {

namespace {
// A save is a burst of notices (temporary file, rename); one rebuild follows the last of them.
constexpr int kSettleMs = 150;
// Folders that send no notices (network shares, FUSE mounts) are compared this often: a check is one stat
// of each of the few watched paths (the library, its categories, the language and template in sight).
constexpr int kPollMs = 1000;
} // namespace

FileIdentity fileIdentity(const QString& path) {
    FileIdentity identity;
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.valid = true;
    return identity;
}

PathWatcher::PathWatcher(QObject* parent)
    : QObject(parent)
    , watcher_(new QFileSystemWatcher(this))
    , settle_(new QTimer(this))
    , poll_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    poll_->setInterval(kPollMs);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &PathWatcher::noticed);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &PathWatcher::noticed);
    connect(settle_, &QTimer::timeout, this, [this] {
        rearm();
        emit changed();
    });
    connect(poll_, &QTimer::timeout, this, &PathWatcher::poll);
}

PathWatcher::Stamp PathWatcher::stampOf(const QString& path) {
    const QFileInfo info(path);
    Stamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.isDir() ? -1 : info.size();
        stamp.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

void PathWatcher::watch(const QStringList& paths) {
    // A path watched before keeps the look taken then: a change made just before this call is still seen
    // by the next poll, not folded into a fresh look.
    const QHash<QString, Stamp> before = stamps_;
    paths_ = paths;
    paths_.removeAll(QString());
    rearm();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (stamps_.contains(it.key()))
            stamps_.insert(it.key(), it.value());
    if (!poll_->isActive())
        poll_->start();
}

void PathWatcher::setPollInterval(int milliseconds) {
    poll_->setInterval(milliseconds);
}

void PathWatcher::rearm() {
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    stamps_.clear();
    for (const QString& path : paths_) {
        stamps_.insert(path, stampOf(path));
        if (QFileInfo::exists(path))
            watcher_->addPath(path);
    }
}

void PathWatcher::noticed() {
    settle_->start();
}

void PathWatcher::poll() {
    if (settle_->isActive())
        return;
    for (const QString& path : paths_) {
        if (!(stampOf(path) == stamps_.value(path))) {
            settle_->start();
            return;
        }
    }
}

} // namespace platform
