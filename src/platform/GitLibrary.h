#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/GitProcess.h"

class QThreadPool;

namespace platform {

// What went wrong in a git operation, one class per message the user sees.
enum class GitFailure {
    None,
    NotInstalled,
    NoIdentity,
    AuthenticationFailed,
    NetworkDown,
    Timeout,
    Canceled,
    NotAWorkTree,
    NoRemote,
    UncommittedChanges,
    Conflict,
    Rejected,
    RemoteRefused,  // the remote's hook or policy declined the push
    IndexLocked,    // .git/index.lock is there: another git runs, or one was ended without removing it
    OutputTooLarge, // git wrote more than the bound (a hook printing without end)
    OutsideLibrary, // the branch holds commits touching files outside the library
    RemoteNotFound, // no repository at the remote's URL or path
    NotYetSent,     // the sync stopped before sending, for the user to see what goes
    HookRefused,    // the repository's pre-commit or commit-msg hook refused the commit: its words follow
    RemoteExists,   // "origin" is set already (its address in the detail)
    Other,
};

// One French sentence per failure class, as the editor shows it.
QString gitFailureMessage(GitFailure failure);

// The class of a git command that ended with an error, from its standard error in the C locale (the
// runner sets it). Timeouts and a missing program are seen by the runner, not here.
GitFailure classifyGitError(const QString& standardError);

struct GitOutcome {
    GitFailure failure = GitFailure::None;
    QString detail;    // git's own words, for a "details" view; empty when the runner saw the failure
    QString staleLock; // a lock file our own ended git left behind (its path), to be said with what to do
    bool ok() const { return failure == GitFailure::None; }
    QString message() const; // the French sentence, and git's last line for the unclassified failures
};

struct GitRevision {
    QString id;
    QDateTime date;
    QString author;
    QString message;
    QString path; // the template's path inside the library at that revision (renames followed)
};

// The library's history through the `git` program (platform/GitProcess: an argument list, never a shell,
// so the user's own configuration, credential helpers and SSH agent apply). The operations below wait for
// git in an event loop of the calling thread: the command line calls them directly, the editor through
// later(), which runs them one after the other on a worker thread of this object and hands the result back
// to the window's thread. Paths are relative to the library folder, which may lie anywhere inside the work
// tree.
class GitLibrary : public QObject {
    Q_OBJECT

public:
    // `gitProgram` empty: `git` from PATH.
    explicit GitLibrary(QString libraryFolder, const QString& gitProgram = {}, QObject* parent = nullptr);
    // Ends the running git and waits for the worker.
    ~GitLibrary() override;

    QString libraryFolder() const { return folder_; }
    void setTimeouts(int localMs, int networkMs);
    bool hasProgram() const;
    // The library lies in a git work tree, as seen on disk (a `.git` above it), without running git.
    bool trackedOnDisk() const;

    // The library lies in a git work tree (and git runs at all).
    bool isWorkTree();
    // Empty when a sync can be started; else the French reason it cannot (no git, no work tree, no remote).
    QString syncUnavailableReason();

    // Makes the library a repository of its own: `git init`, a .gitattributes that keeps every template's
    // bytes (no line-ending conversion), and a first commit of the whole folder.
    GitOutcome init(const QString& message);

    // One commit of exactly these paths (files or folders; new, changed, deleted or renamed), with the
    // user's identity. Nothing to commit is no failure.
    GitOutcome commitPaths(const QStringList& paths, const QString& message);

    // The versions of one template, newest first.
    QList<GitRevision> history(const QString& path, GitOutcome* outcome = nullptr);

    // The template's bytes at a revision (its path then, as history() gives it), or nothing.
    std::optional<QByteArray> contentAt(const QString& revision, const QString& pathThen,
                                        GitOutcome* outcome = nullptr);

    // Writes the bytes of that revision at `path` and commits them: a new commit, nothing rewritten.
    GitOutcome restore(const QString& path, const GitRevision& revision, const QString& message);

    // One git command for the sync engine (store/LibrarySync). `step`, when given, is said through
    // progress() with git's percentages.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QString err;
        GitFailure failure =
            GitFailure::None; // runner-level: NotInstalled, Timeout, Canceled, OutputTooLarge
        QString staleLock;
        bool ok() const { return failure == GitFailure::None && exitCode == 0; }
    };
    Run run(const QStringList& arguments, bool network = false, const QString& step = {}, GitCall call = {});
    GitOutcome outcomeOf(const Run& run) const;
    bool hasIdentity();
    // The remote and its branch a sync exchanges with; empty when there is none.
    QString upstreamRemote(QString* branch);
    // A new operation: a cancel asked for an earlier one no longer applies.
    void beginOperation() { stopper_.reset(); }
    bool canceled() const { return stopper_.canceled(); }
    void sayProgress(const QString& step, int percent) { emit progress(step, percent); }

    // Runs `work` on this object's worker thread after the work queued before it, then `done` with its
    // result on the thread that called later(), unless `context` is gone by then.
    template <typename Result>
    void later(QObject* context, std::function<Result(GitLibrary&)> work, std::function<void(Result)> done) {
        ++pending_;
        QPointer<QObject> receiver(context);
        const bool anyReceiver = context == nullptr;
        queue([this, work = std::move(work), done = std::move(done), receiver, anyReceiver] {
            beginOperation();
            auto result = std::make_shared<Result>(work(*this));
            QMetaObject::invokeMethod(
                this,
                [this, result, done, receiver, anyReceiver] {
                    if (anyReceiver || receiver)
                        done(std::move(*result));
                    jobDone();
                },
                Qt::QueuedConnection);
        });
    }
    // Work queued or running through later().
    bool busy() const { return pending_ > 0; }

public slots:
    // Ends the running git command and its children at once; the operation then stops where it is.
    void cancel();

signals:
    // A step of the sync in French, with git's percentage when it gives one (else -1).
    void progress(const QString& step, int percent);
    // The last work queued through later() is done.
    void idle();

private:
    void queue(std::function<void()> job);
    void jobDone();

    QString folder_;
    QString program() const;

    QString program_; // empty: `git` from PATH
    int localTimeoutMs_ = 30000;
    int networkTimeoutMs_ = 120000;
    GitStopper stopper_;
    QThreadPool* pool_;
    std::atomic<bool> closing_{false};
    int pending_ = 0;
};

} // namespace platform
