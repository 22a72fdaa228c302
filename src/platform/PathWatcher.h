#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace platform {

// A file's identity on its device, which a rename keeps (the editor renames and renumbers templates).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;
    bool operator==(const FileIdentity& o) const {
        return valid && o.valid && device == o.device && inode == o.inode;
    }
};
// Invalid when `path` cannot be looked at.
FileIdentity fileIdentity(const QString& path);

// Tells, once and a moment after the last of a burst, that one of a few folders or files changed: through
// the system's notices (QFileSystemWatcher) and, for network file systems that send none, by comparing
// their size and modification time every few seconds. A file replaced by a rename (an atomic save) is
// watched again under its name.
class PathWatcher : public QObject {
    Q_OBJECT
public:
    explicit PathWatcher(QObject* parent = nullptr);

    // Replaces the watched paths; missing ones are looked at again at each check.
    void watch(const QStringList& paths);
    QStringList paths() const { return paths_; }
    // The time between two checks of size and time, in milliseconds (tests shorten it).
    void setPollInterval(int milliseconds);

signals:
    void changed();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const Stamp& o) const {
            return exists == o.exists && size == o.size && modified == o.modified;
        }
    };
    static Stamp stampOf(const QString& path);
    void noticed();
    void poll();
    void rearm();

    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    QTimer* poll_;
    QStringList paths_;
    QHash<QString, Stamp> stamps_;
};

} // namespace platform
