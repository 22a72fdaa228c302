#pragma once

#include <functional>
#include <optional>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

namespace platform {

// Who holds a template: written in the lock file beside it.
struct LockHolder {
    QString user;
    QString host;
    qint64 pid = 0;
    QDateTime since;
};

struct LockState {
    std::optional<LockHolder> holder; // none: nobody edits the template
    bool mine = false;                // held by this process
    bool stale = false;               // its process is gone on this host, or its heartbeat is old
    // A lock that is no small regular file (a link, a FIFO, a folder, more than 4 KiB), or a stale one this
    // user cannot remove: why, and who can remove it. Such a lock blocks the template and is never taken
    // over.
    QString problem;
};

// Locks on templates of a shared folder (a network share, no git): while a template is edited, a file
// ".~lock.<name>#" beside it (a dot name, never listed by the window) holds user, host, process, the time
// it was taken and a heartbeat, rewritten every kHeartbeatSeconds while it is held. Created with an
// exclusive create, so two editors cannot both take one template; read only as a small regular file, never
// through a link. Every lock this object holds is removed on release, on destruction and when the
// application quits (the quit command, SIGTERM through platform::closeAllWindowsOnTermination); a crash
// leaves a lock whose heartbeat stops, which anyone may take over a few minutes later (at once on the same
// host, where its process can be seen gone).
class TemplateLocks : public QObject {
    Q_OBJECT

public:
    struct Identity {
        QString user;
        QString host;
        qint64 pid = 0;
    };
    static Identity thisProcess();
    static bool processExists(qint64 pid);
    static constexpr int kHeartbeatSeconds = 60;
    // A heartbeat older than this, or as far in the future (no clock is that wrong), is no editor's.
    static constexpr qint64 kStaleAfterSeconds = 5 * 60;

    // `processAlive` answers for processes of this host; `now` gives the time (tests pass their own).
    explicit TemplateLocks(Identity identity = thisProcess(),
                           std::function<bool(qint64)> processAlive = &TemplateLocks::processExists,
                           std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc,
                           QObject* parent = nullptr);
    ~TemplateLocks() override;

    static QString lockPath(const QString& templatePath);
    // A lock file's own name: a file of the editors', which nobody lists as an entry of the library.
    static bool isLockFileName(const QString& name);
    // The template lies in a git work tree, where locks are neither made nor kept.
    static bool inWorkTree(const QString& templatePath);

    LockState state(const QString& templatePath) const;

    enum class Acquire { Taken, HeldByOther, Failed };
    // Takes the lock when nobody holds it (or this process already does). A stale lock is not taken here:
    // the user is shown who held it and chooses to take it over. In a git work tree no lock file is ever
    // made (each user edits a clone of their own; the history is the coordination there): Taken, no file.
    Acquire acquire(const QString& templatePath);
    // Replaces a stale lock by this process's; false when the lock is live or changed hands meanwhile.
    bool takeOver(const QString& templatePath);
    // Removes the lock when this process holds it.
    void release(const QString& templatePath);
    void releaseAll();

    // "en cours de modification par …, depuis …", as a read-only template's bar shows it.
    static QString heldMessage(const LockHolder& holder);

    // Rewrites the heartbeat of every lock this object holds, now (the timer does it every
    // kHeartbeatSeconds; tests call it or change the interval). A lock whose folder has become a git work
    // tree meanwhile ("Créer l'historique", a clone) is removed.
    void beat();
    void setHeartbeatInterval(int milliseconds);

signals:
    // A lock this object held is now another's or gone (taken over while this editor seemed stale).
    void lockLost(const QString& templatePath);
    // Emitted after each heartbeat: a good moment to look again at locks others hold.
    void heartbeat();

private:
    bool create(const QString& templatePath);
    bool isMine(const LockHolder& holder) const;

    Identity identity_;
    std::function<bool(qint64)> processAlive_;
    std::function<QDateTime()> now_;
    QSet<QString> held_;
    QTimer* beatTimer_;
};

} // namespace platform
