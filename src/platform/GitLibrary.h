#pragma once

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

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
    Other,
};

// One French sentence per failure class, as the editor shows it.
QString gitFailureMessage(GitFailure failure);

// The class of a git command that ended with an error, from its standard error in the C locale (the
// runner sets it). Timeouts and a missing program are seen by the runner, not here.
GitFailure classifyGitError(const QString& standardError);

struct GitOutcome {
    GitFailure failure = GitFailure::None;
    QString detail; // git's own words, for a "details" view; empty when the runner saw the failure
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

// A template changed on both sides: this clone's version and the remote's. A side that deleted the
// template has no content.
struct SyncConflict {
    QString path; // relative to the library folder
    std::optional<QByteArray> mine;
    std::optional<QByteArray> theirs;
};

// The version the user kept of each conflicting template, by path: its bytes, or nothing to keep the
// deletion.
using SyncResolutions = QMap<QString, std::optional<QByteArray>>;

struct SyncOutcome : GitOutcome {
    QList<SyncConflict> conflicts; // filled when failure is Conflict; the library is as before the sync
};

// The library's history through the `git` program: started with an argument list, never through a shell,
// so the user's own configuration, credential helpers and SSH agent apply. Every operation runs in a local
// event loop (the window keeps drawing, a cancel button can be pressed) and is ended after a timeout.
// Paths are relative to the library folder, which may lie anywhere inside the work tree.
class GitLibrary : public QObject {
    Q_OBJECT

public:
    // `gitProgram` empty: `git` from PATH.
    explicit GitLibrary(QString libraryFolder, const QString& gitProgram = {}, QObject* parent = nullptr);
    ~GitLibrary() override;

    QString libraryFolder() const { return folder_; }
    void setTimeouts(int localMs, int networkMs);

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

    // Fetch, rebase this branch on the remote one, push. A template changed on both sides is taken from
    // `resolutions` when given (the bytes the user kept, or its deletion), else reported in the outcome's
    // conflicts with the rebase aborted. A failed or cancelled step leaves the library as it was before that
    // step.
    SyncOutcome sync(const SyncResolutions& resolutions = {});

public slots:
    // Ends the running git command; sync() then restores what that step had changed.
    void cancel();

signals:
    // A step of the sync in French, with git's percentage when it gives one (else -1).
    void progress(const QString& step, int percent);

private:
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QString err;
        GitFailure failure = GitFailure::None; // runner-level: NotInstalled, Timeout, Canceled
        bool ok() const { return failure == GitFailure::None && exitCode == 0; }
    };
    Run run(const QStringList& arguments, bool network = false, const QString& step = {});
    GitOutcome outcomeOf(const Run& run) const;
    bool hasIdentity();
    std::optional<QByteArray> blob(const QString& objectName);
    QString upstreamRemote(QString* branch);
    bool rebaseInProgress();
    SyncOutcome rebaseOnto(const QString& upstream, const SyncResolutions& resolutions);

    QString folder_;
    QString program_;
    int localTimeoutMs_ = 30000;
    int networkTimeoutMs_ = 120000;
    QProcess* running_ = nullptr;
    bool canceled_ = false;
};

} // namespace platform
