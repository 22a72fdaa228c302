#pragma once

#include <atomic>
#include <functional>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// One run of the `git` program: started with an argument list (never a shell) in a process group of its
// own, its output read as it comes with a bound, ended with its children (ssh, hooks) when cancelled or
// late. It waits in an event loop of the calling thread, so the editor runs it on a worker thread
// (GitLibrary::later) and the command line on its main thread.
namespace platform {

// Every git command's full argument list: options that must hold for every command we run go here, and
// only here.
QStringList gitArguments(const QStringList& command);

// The `.git` folder of the work tree holding `folder` (a `.git` file's "gitdir:" followed), found on disk
// without running git; empty outside any work tree.
QString gitDirectoryOf(const QString& folder);

// Ends a running git from any thread: its whole process group at once (SIGTERM, so that git removes its
// own lock files, then SIGKILL if it lingers).
class GitStopper {
public:
    void cancel();
    void reset() { canceled_ = false; }
    bool canceled() const { return canceled_; }
    void setGroup(qint64 group) { group_ = group; }
    void signalGroup(int signal) const;

private:
    std::atomic<bool> canceled_{false};
    std::atomic<qint64> group_{0};
};

struct GitCall {
    int timeoutMs = 30000;
    qint64 outputBound = 64 * 1024 * 1024; // standard output past it ends the command (OutputTooLarge)
    QByteArray input;                      // written to standard input, which is then closed
    QString folder;                        // working folder
    QMap<QString, QString> environment;    // added to the process environment
    std::function<void(const QString&)> onErrorText; // each piece of standard error as it comes
};

struct GitProcessResult {
    bool started = false;
    int exitCode = -1; // -1: killed or crashed
    QByteArray out;
    QString err; // its last 64 KiB
    bool timedOut = false;
    bool canceled = false;
    bool outputTooLarge = false;
};

GitProcessResult runGitProcess(const QString& program, const QStringList& command, const GitCall& call,
                               GitStopper& stopper);

} // namespace platform
