#include "platform/PrivatePlaces.h"

#include <QDir>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
std::optional<struct stat> entryOf(const QString& path) {
    struct stat entry = {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return std::nullopt;
    return entry;
}

// A folder where another user could rename or remove what we put (a folder open to others' writes without
// the sticky bit) gives no private place, however strict the folder inside it is.
bool othersCannotReplaceIn(const QString& parent) {
    const auto entry = entryOf(parent);
    if (!entry)
        return false;
    return entry->st_uid == ::geteuid() || (entry->st_mode & S_ISVTX) != 0 || (entry->st_mode & 0022) == 0;
}

QString absoluteFromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}
} // namespace

std::optional<QString> ownedPrivateFolder(const QString& path, bool create) {
    if (path.isEmpty())
        return std::nullopt;
    auto entry = entryOf(path);
    if (!entry && create && ::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        entry = entryOf(path);
    if (!entry || !S_ISDIR(entry->st_mode) || entry->st_uid != ::geteuid() || (entry->st_mode & 0077) != 0)
        return std::nullopt;
    return path;
}

std::optional<QString> privateRuntimeFolder() {
    const QString runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR");
    if (auto own = ownedPrivateFolder(runtime, false))
        return own;
    const QString temporary = QDir::tempPath();
    if (!othersCannotReplaceIn(temporary))
        return std::nullopt;
    return ownedPrivateFolder(temporary + QStringLiteral("/quipstack-%1").arg(::geteuid()), true);
}

std::optional<QString> privateStateFolder(const QString& name) {
    QString base = absoluteFromEnvironment("XDG_STATE_HOME");
    if (base.isEmpty()) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QDir::rootPath())
            return std::nullopt;
        base = home + QStringLiteral("/.local/state");
    }
    // The base folders a user lacks are made as the base directory rules say: for the user alone.
    if (!QFileInfo::exists(base)) {
        const QString parent = QFileInfo(base).path();
        if (!QDir().mkpath(parent) || ::mkdir(QFile::encodeName(base).constData(), 0700) != 0)
            return std::nullopt;
    }
    if (!othersCannotReplaceIn(base))
        return std::nullopt;
    return ownedPrivateFolder(base + u'/' + name, true);
}

bool peerIsThisUser(qintptr descriptor) {
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof peer && peer.uid == ::geteuid();
}

} // namespace platform
