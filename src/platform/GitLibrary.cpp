/*
 * Runs the git program on a library folder and turns what it says into a GitFailure and a message
 * for the user. Every command goes through run(), which refuses when git is missing or a cancel is
 * pending, picks the local or network timeout, turns git's percentages into progress signals and
 * notes an index.lock left behind by a git that failed. outcomeOf() then turns a Run into a
 * GitOutcome, falling back to classifyGitError on the standard error of a non-zero exit. The
 * higher operations (init, commitPaths, history, contentAt, restore) chain several runs and return
 * at the first failure. Jobs handed to queue() run one at a time on a one-thread pool, and
 * jobDone() signals idle when the pending count reaches zero.
 */
#include "platform/GitLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include "platform/IgnoreRules.h"
#include "platform/TextFiles.h"

namespace platform {

// Gives each GitFailure the text shown to the user, and None an empty string. The HookRefused and
// RemoteExists texts end in a colon because GitOutcome::message appends the hook's words or the
// detail after them.
QString gitFailureMessage(GitFailure failure) {
    switch (failure) {
    case GitFailure::None:
        return {};
    case GitFailure::NotInstalled:
        return QStringLiteral(
            "Le programme git est introuvable : installez git pour garder l'historique de la "
            "bibliothèque.");
    case GitFailure::NoIdentity:
        return QStringLiteral("Git ne connaît pas votre identité : indiquez-la avec git config --global "
                              "user.name \"Prénom Nom\" et git config --global user.email \"adresse\".");
    case GitFailure::AuthenticationFailed:
        return QStringLiteral(
            "Le dépôt distant a refusé l'authentification : vérifiez votre identifiant, votre "
            "mot de passe ou votre clé SSH.");
    case GitFailure::NetworkDown:
        return QStringLiteral("Le dépôt distant est injoignable : vérifiez la connexion au réseau.");
    case GitFailure::Timeout:
        return QStringLiteral(
            "Git n'a pas répondu à temps : l'opération a été interrompue et la bibliothèque "
            "est restée comme avant.");
    case GitFailure::Canceled:
        return QStringLiteral("Opération annulée : la bibliothèque est restée comme avant.");
    case GitFailure::NotAWorkTree:
        return QStringLiteral("La bibliothèque n'a pas d'historique : elle n'est pas dans un dépôt git.");
    case GitFailure::NoRemote:
        return QStringLiteral("Aucun dépôt distant n'est configuré pour cette bibliothèque.");
    case GitFailure::UncommittedChanges:
        return QStringLiteral(
            "Des modifications ne sont pas encore dans l'historique : enregistrez-les avant "
            "de synchroniser.");
    case GitFailure::Conflict:
        return QStringLiteral("Un collègue a modifié les mêmes gabarits : choisissez la version à garder.");
    case GitFailure::Rejected:
        return QStringLiteral("Le dépôt distant a changé pendant l'envoi : synchronisez de nouveau.");
    case GitFailure::RemoteRefused:
        return QStringLiteral("Le dépôt distant a refusé l'envoi : rien n'a été envoyé.");
    case GitFailure::IndexLocked:
        return QStringLiteral(
            "Le dépôt est verrouillé par le fichier .git/index.lock : si aucun autre programme git ne "
            "tourne, supprimez ce fichier, puis recommencez.");
    case GitFailure::OutputTooLarge:
        return QStringLiteral("Git (ou un de ses crochets) a écrit bien trop de texte : l'opération a été "
                              "interrompue.");
    case GitFailure::OutsideLibrary:
        return QStringLiteral(
            "La branche contient des modifications de fichiers hors de la bibliothèque : envoyez-les "
            "d'abord avec git, la synchronisation n'envoie que la bibliothèque.");
    case GitFailure::RemoteNotFound:
        return QStringLiteral(
            "Aucun dépôt n'existe à l'adresse du dépôt distant : vérifiez l'adresse (URL ou "
            "chemin).");
    case GitFailure::NotYetSent:
        return QStringLiteral("Voici ce qui partira vers l'équipe : rien n'est envoyé avant « Envoyer ».");
    case GitFailure::HookRefused:
        return QStringLiteral("Un crochet git du dépôt a refusé l'enregistrement :");
    case GitFailure::RemoteExists:
        return QStringLiteral("La bibliothèque a déjà un dépôt distant (origin) :");
    case GitFailure::Other:
        return QStringLiteral("Git a échoué.");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return {};
}

// Classifies git's standard error by case-insensitive substrings, tested in a fixed order where
// the first group that matches wins: identity, authentication, network, missing remote, not a work
// tree, index lock, refused push, rejected push, conflict. Anything else is Other.
GitFailure classifyGitError(const QString& err) {
    const auto has = [&err](const char* text) {
        return err.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (has("Please tell me who you are") || has("Author identity unknown") || has("empty ident name") ||
        has("unable to auto-detect email address"))
        return GitFailure::NoIdentity;
    if (has("Authentication failed") || has("Permission denied (publickey") ||
        has("Permission denied, please") || has("could not read Username") ||
        has("could not read Password") || has("terminal prompts disabled") || has("returned error: 401") ||
        has("returned error: 403") || has("Host key verification failed"))
        return GitFailure::AuthenticationFailed;
    if (has("Could not resolve host") || has("Failed to connect to") || has("Connection refused") ||
        has("Network is unreachable") || has("No route to host") || has("Connection timed out") ||
        has("Operation timed out") || has("Connection reset") || has("Temporary failure in name resolution"))
        return GitFailure::NetworkDown;
    // "fatal: '/x' does not appear to be a git repository" names the remote, not the library.
    if (has("does not appear to be a git repository") || (has("repository '") && has("' not found")) ||
        (has("repository '") && has("' does not exist")) || has("strange pathname") ||
        has("strange hostname"))
        return GitFailure::RemoteNotFound;
    // Reached only when no remote phrase above matched, so here the missing repository is the
    // library folder's own.
    if (has("not a git repository"))
        return GitFailure::NotAWorkTree;
    if (has("index.lock': File exists"))
        return GitFailure::IndexLocked;
    // A hook or a protected branch says "[remote rejected]"; a remote that moved meanwhile "[rejected]".
    if (has("[remote rejected]") || has("pre-receive hook declined"))
        return GitFailure::RemoteRefused;
    // Tested after RemoteRefused, so output that holds both "[remote rejected]" and "failed to
    // push some refs" counts as RemoteRefused.
    if (has("[rejected]") || has("failed to push some refs"))
        return GitFailure::Rejected;
    // The match is case-insensitive, so "conflict" in any case anywhere in the text counts.
    if (has("CONFLICT") || has("could not apply"))
        return GitFailure::Conflict;
    return GitFailure::Other;
}

// Starts from the failure's fixed text and appends the part of the detail that suits that failure,
// then the stale-lock sentence when run() found one.
QString GitOutcome::message() const {
    QString text = gitFailureMessage(failure);
    if (failure == GitFailure::Other || failure == GitFailure::RemoteRefused) {
        // Git's own last words ("remote: ..." from a refusing hook), without its "fatal:"/"error:" head.
        QStringList lines = detail.trimmed().split(u'\n', Qt::SkipEmptyParts);
        // Git's own verdict, not the tail of a sentence spread over lines ("and the repository exists.").
        const QStringList verdicts = lines.filter(QRegularExpression(QStringLiteral("^(fatal|error): ")));
        // For Other, only the fatal:/error: lines are kept when there are any, and the last kept
        // line is appended with its prefix. Example: "fatal: A\nhint: B" gives "Git a échoué.
        // (fatal: A)"; with no such line, the last non-empty line is used.
        if (failure == GitFailure::Other && !verdicts.isEmpty())
            lines = verdicts;
        // For RemoteRefused, only the "remote: " lines count, and their 8-character prefix is cut.
        // Example: "remote: branch is protected" appends " (branch is protected)"; with no such
        // line nothing is appended.
        if (failure == GitFailure::RemoteRefused) {
            lines = lines.filter(QRegularExpression(QStringLiteral("^remote: ")));
            for (QString& line : lines)
                line.remove(0, 8);
        }
        if (!lines.isEmpty())
            text += QStringLiteral(" (%1)").arg(lines.constLast().trimmed());
    }
    // The detail is appended after a space, whatever it holds.
    if (failure == GitFailure::RemoteExists)
        text += u' ' + detail;
    if (failure == GitFailure::HookRefused) {
        // The hook's own words are what tells the user what to fix: all of them, within reason.
        constexpr qsizetype kShownHookText = 4000;
        QString words = detail.trimmed();
        // Longer hook output keeps only its end. Example: 4500 characters become "…" followed by
        // the last 4000.
        if (words.size() > kShownHookText)
            words = QStringLiteral("…") + words.right(kShownHookText);
        text += words.isEmpty() ? QStringLiteral(" (il n'a rien dit)") : u'\n' + words;
    }
    if (failure == GitFailure::IndexLocked) {
        // Takes the path from git's "Unable to create '…index.lock'" line, up to the end of that
        // line. Without a match nothing is added.
        static const QRegularExpression lockPath(QStringLiteral("Unable to create '([^\n]+index\\.lock)'"));
        const QRegularExpressionMatch match = lockPath.match(detail);
        if (match.hasMatch())
            text += QStringLiteral(" (%1)").arg(match.captured(1));
    }
    // staleLock is set only by run(), when an index.lock appeared during a failed git. The
    // sentence is added whatever the failure kind.
    if (!staleLock.isEmpty())
        text += QStringLiteral(" Git, interrompu, a laissé le fichier %1 : si aucun autre programme git ne "
                               "tourne, supprimez-le avant de recommencer.")
                    .arg(staleLock);
    return text;
}

// An empty gitProgram means git is looked up on the PATH at each use. The pool has this object as
// its Qt parent.
GitLibrary::GitLibrary(QString libraryFolder, const QString& gitProgram, QObject* parent)
    : QObject(parent)
    , folder_(std::move(libraryFolder))
    , program_(gitProgram)
    , pool_(new QThreadPool(this)) {
    // One git at a time, in the order asked: a save's commit before the sync that follows it.
    pool_->setMaxThreadCount(1);
    // A negative expiry keeps the pool's one thread alive between jobs instead of letting it end
    // when idle.
    pool_->setExpiryTimeout(-1);
}

// The order matters. closing_ makes any job that starts now get Canceled from run(); clear() drops
// queued jobs that have not started; cancel() stops the git that is running; and only then does
// waitForDone() wait for the running job.
GitLibrary::~GitLibrary() {
    closing_ = true;
    pool_->clear();
    stopper_.cancel();
    pool_->waitForDone();
}

// True only when a path was found and it is executable. An explicit program that was removed gives
// false.
bool GitLibrary::hasProgram() const {
    const QString found = program();
    return !found.isEmpty() && QFileInfo(found).isExecutable();
}

QString GitLibrary::program() const {
    // Looked for at each use: git installed while the editor runs is found without a restart.
    return program_.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("git")) : program_;
}

// Asks gitDirectoryOf only, without starting git, so it answers whether a git directory is found
// for the folder, not whether it is a valid work tree.
bool GitLibrary::trackedOnDisk() const {
    return !folder_.isEmpty() && !gitDirectoryOf(folder_).isEmpty();
}

// The pool's single thread runs queued jobs one after another, in the order they were queued.
void GitLibrary::queue(std::function<void()> job) {
    pool_->start(std::move(job));
}

// Emits idle when the pending count drops to zero, so it must be called exactly once for each job
// counted in pending_.
void GitLibrary::jobDone() {
    if (--pending_ == 0)
        emit idle();
}

// run() reads these at each call, so new values apply to the next git started, not to one already
// running.
void GitLibrary::setTimeouts(int localMs, int networkMs) {
    localTimeoutMs_ = localMs;
    networkTimeoutMs_ = networkMs;
}

// Sets the shared stopper. The git that is running is stopped through runGitProcess, and each
// later run() reports Canceled for as long as stopper_ says canceled.
void GitLibrary::cancel() {
    stopper_.cancel();
}

namespace {
// Git's progress lines ("Receiving objects:  45% (9/20)") end with a carriage return.
int lastPercent(const QString& text) {
    // Returns the last 1 to 3 digit number followed by '%', or -1 when there is none. Example:
    // "Receiving objects: 45% (9/20)\rReceiving objects: 50% (10/20)" gives 50.
    static const QRegularExpression percent(QStringLiteral("(\\d{1,3})%"));
    int found = -1;
    auto matches = percent.globalMatch(text);
    while (matches.hasNext())
        found = matches.next().captured(1).toInt();
    return found;
}
} // namespace

GitLibrary::Run GitLibrary::run(const QStringList& arguments, bool network, const QString& step,
                                GitCall call) {
    Run result;
    if (!hasProgram()) {
        result.failure = GitFailure::NotInstalled;
        return result;
    }
    if (closing_ || stopper_.canceled()) {
        result.failure = GitFailure::Canceled;
        return result;
    }
    // An empty folder in the call means the library folder itself.
    if (call.folder.isEmpty())
        call.folder = folder_;
    call.timeoutMs = network ? networkTimeoutMs_ : localTimeoutMs_;
    // With a step name, progress is first reported as -1 (unknown). Each chunk of standard error
    // then reports its last percentage, which is again -1 for a chunk that has none.
    if (!step.isEmpty()) {
        emit progress(step, -1);
        call.onErrorText = [this, step](const QString& chunk) { emit progress(step, lastPercent(chunk)); };
    }
    // A lock that appears while our git is ended is that git's: the user is told where it is.
    const QString gitDirectory = gitDirectoryOf(call.folder);
    const QString lock =
        gitDirectory.isEmpty() ? QString() : QDir(gitDirectory).filePath(QStringLiteral("index.lock"));
    // A lock that was already there before the start is not blamed on this git.
    const bool lockedBefore = !lock.isEmpty() && QFileInfo::exists(lock);
    const GitProcessResult process = runGitProcess(program(), arguments, call, stopper_);
    result.out = process.out;
    result.err = process.err;
    result.exitCode = process.exitCode;
    // Precedence: timeout, then cancel, then too much output, then a failed start. A git that ran
    // and exited non-zero keeps None here, and outcomeOf classifies its error text.
    if (process.timedOut)
        result.failure = GitFailure::Timeout;
    else if (process.canceled)
        result.failure = GitFailure::Canceled;
    else if (process.outputTooLarge)
        result.failure = GitFailure::OutputTooLarge;
    else if (!process.started)
        result.failure = GitFailure::NotInstalled;
    // Named only when this git started, failed, and left a lock file that was not there before it
    // ran.
    if (result.failure != GitFailure::None && process.started && !lockedBefore && !lock.isEmpty() &&
        QFileInfo::exists(lock))
        result.staleLock = lock;
    return result;
}

// A failure from run() wins over the exit code. Only a git that ran and exited non-zero is
// classified by its error text.
GitOutcome GitLibrary::outcomeOf(const Run& r) const {
    GitOutcome outcome;
    if (r.failure != GitFailure::None)
        outcome.failure = r.failure;
    else if (r.exitCode != 0)
        outcome.failure = classifyGitError(r.err);
    // The detail is set even on success, so it may hold git's warnings.
    outcome.detail = r.err.trimmed();
    outcome.staleLock = r.staleLock;
    return outcome;
}

bool GitLibrary::isWorkTree() {
    // Counts only when git's trimmed output is exactly "true". Inside the .git directory itself
    // git prints "false".
    const Run r = run({QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
    return r.ok() && r.out.trimmed() == "true";
}

// Checks the name, and then the email. A non-empty GIT_AUTHOR_* variable is enough; otherwise the
// git config value must be non-empty. The email is not looked up when the name is missing.
bool GitLibrary::hasIdentity() {
    // Git would otherwise make one up from the host name; a team's history needs the user's own.
    const auto known = [this](const char* key, const char* variable) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
        const Run r = run({QStringLiteral("config"), QLatin1String(key)});
        return r.ok() && !r.out.trimmed().isEmpty();
    };
    return known("user.name", "GIT_AUTHOR_NAME") && known("user.email", "GIT_AUTHOR_EMAIL");
}

// branch must not be null, because it is written without a check. Example: upstream origin/main
// with branch.main.merge "refs/heads/main" gives "origin" and branch "main". With no upstream,
// remotes ["upstream","origin"] give "origin", ["a","b"] give empty, and a detached HEAD (empty
// currentBranch) gives empty.
QString GitLibrary::upstreamRemote(QString* branch) {
    // The branch's upstream when it has one, else the only remote (or "origin") under the same branch name.
    const Run upstream = run({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                              QStringLiteral("--symbolic-full-name"), QStringLiteral("@{upstream}")});
    const Run current =
        run({QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    const QString currentBranch = QString::fromUtf8(current.out.trimmed());
    if (upstream.ok()) {
        const QString name = QString::fromUtf8(upstream.out.trimmed());
        const Run remote =
            run({QStringLiteral("config"), QStringLiteral("branch.%1.remote").arg(currentBranch)});
        const Run merge =
            run({QStringLiteral("config"), QStringLiteral("branch.%1.merge").arg(currentBranch)});
        if (remote.ok() && merge.ok() && !name.isEmpty()) {
            *branch = QString::fromUtf8(merge.out.trimmed()).remove(QStringLiteral("refs/heads/"));
            return QString::fromUtf8(remote.out.trimmed());
        }
    }
    const Run remotes = run({QStringLiteral("remote")});
    const QStringList names = QString::fromUtf8(remotes.out).split(u'\n', Qt::SkipEmptyParts);
    if (!remotes.ok() || names.isEmpty() || currentBranch.isEmpty())
        return {};
    *branch = currentBranch;
    if (names.size() == 1)
        return names.constFirst();
    return names.contains(QStringLiteral("origin")) ? QStringLiteral("origin") : QString();
}

// Runs the checks in order and returns the first failing text. Empty means sync is possible. Each
// check starts git.
QString GitLibrary::syncUnavailableReason() {
    if (!hasProgram())
        return gitFailureMessage(GitFailure::NotInstalled);
    if (!isWorkTree())
        return gitFailureMessage(GitFailure::NotAWorkTree);
    QString branch;
    if (upstreamRemote(&branch).isEmpty())
        return gitFailureMessage(GitFailure::NoRemote);
    return {};
}

// The identity is checked before anything is created, so a folder without an author is not left
// half made. Then: init, the attribute rule, the ignore rules, add, and a first commit made with
// --no-verify, which skips the repository's hooks.
GitOutcome GitLibrary::init(const QString& message) {
    GitOutcome outcome;
    if (!hasProgram()) {
        outcome.failure = GitFailure::NotInstalled;
        return outcome;
    }
    if (!hasIdentity()) {
        outcome.failure = GitFailure::NoIdentity;
        return outcome;
    }
    const Run initRun = run({QStringLiteral("init"), QStringLiteral("--quiet")});
    if (!initRun.ok())
        return outcomeOf(initRun);
    // Templates keep their bytes (CR+LF, Windows-1252) whatever the user's core.autocrlf says, and
    // whatever a .gitattributes the library already had said before.
    if (!ensureAttributeRule(folder_)) {
        outcome.failure = GitFailure::Other;
        outcome.detail = QStringLiteral("cannot write .gitattributes");
        return outcome;
    }
    // Lock files and temporary files are never recorded (an editor's lock left in the history would make
    // its removal a change that stops every sync).
    if (!ensureIgnoreRules(folder_)) {
        outcome.failure = GitFailure::Other;
        outcome.detail = QStringLiteral("cannot write .gitignore");
        return outcome;
    }
    // Stages everything under the folder, including the .gitattributes and .gitignore just
    // written.
    const Run add =
        run({QStringLiteral("add"), QStringLiteral("--all"), QStringLiteral("--"), QStringLiteral(".")});
    if (!add.ok())
        return outcomeOf(add);
    return outcomeOf(run({QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--no-verify"),
                          QStringLiteral("-m"), message}));
}

// Refuses, in order, when git is missing, the folder is not a work tree or no identity is known,
// before it touches the index.
GitOutcome GitLibrary::commitPaths(const QStringList& paths, const QString& message) {
    GitOutcome refused;
    if (!hasProgram())
        refused.failure = GitFailure::NotInstalled;
    else if (!isWorkTree())
        refused.failure = GitFailure::NotAWorkTree;
    else if (!hasIdentity())
        refused.failure = GitFailure::NoIdentity;
    if (!refused.ok())
        return refused;
    // A path neither on disk nor known to git (a file made and removed between two commits, an empty
    // folder) has nothing to record, and git would refuse the whole commit for a path matching no file.
    QStringList present;
    // Paths are relative to the library folder. An empty folder counts as absent on disk, but it
    // is kept when git still lists files under it.
    for (const QString& path : paths) {
        const QFileInfo onDisk(QDir(folder_).filePath(path));
        const bool emptyFolder = onDisk.isDir() && QDir(onDisk.filePath())
                                                       .isEmpty(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot);
        if ((onDisk.exists() || onDisk.isSymLink()) && !emptyFolder) {
            present.append(path);
            continue;
        }
        // For a path gone from disk, the path is kept when git still tracks something there, so
        // that the removal gets recorded.
        const Run known = run({QStringLiteral("ls-files"), QStringLiteral("--"), path});
        if (known.ok() && !known.out.trimmed().isEmpty())
            present.append(path);
    }
    // A default GitOutcome, meaning success, when nothing is left to commit.
    if (present.isEmpty())
        return {};
    // "add --all" stages new, changed and removed files under each path (a rename is both of its paths);
    // "commit --only" then records exactly those paths, whatever else the index holds.
    QStringList add = {QStringLiteral("add"), QStringLiteral("--all"), QStringLiteral("--")};
    add += present;
    const Run added = run(add);
    if (!added.ok())
        return outcomeOf(added);
    QStringList changed = {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--quiet"),
                           QStringLiteral("HEAD"), QStringLiteral("--")};
    changed += present;
    const Run diff = run(changed);
    const Run head = run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"),
                          QStringLiteral("HEAD")});
    // diff --quiet exits 0 when the index matches HEAD under those paths. Before the first commit
    // rev-parse fails, so the commit goes ahead even then.
    if (diff.exitCode == 0 && head.ok())
        return {}; // nothing changed under those paths
    QStringList commit = {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("-m"), message,
                          QStringLiteral("--only"), QStringLiteral("--")};
    commit += present;
    const Run committed = run(commit);
    GitOutcome outcome = outcomeOf(committed);
    // Looks for a hook only when git itself ran, exited non-zero with an unclassified error and
    // printed no "fatal: ". An executable pre-commit or commit-msg hook then gets the blame.
    if (outcome.failure == GitFailure::Other && committed.failure == GitFailure::None &&
        !committed.err.contains(QLatin1String("fatal: "))) {
        // Git says nothing of its own when a hook refuses: the hook's words are all there is.
        for (const char* hook : {"hooks/pre-commit", "hooks/commit-msg"}) {
            const Run where =
                run({QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QLatin1String(hook)});
            // --git-path gives a path relative to the folder git ran in, so it is resolved against
            // the library folder.
            if (where.ok() &&
                QFileInfo(QDir(folder_).absoluteFilePath(QString::fromUtf8(where.out.trimmed())))
                    .isExecutable()) {
                outcome.failure = GitFailure::HookRefused;
                break;
            }
        }
    }
    return outcome;
}

// Records start with 0x1e and fields end with 0x1f, so a record splits into id, date, author,
// message and the name-only output. The empty piece before the first 0x1e has fewer than 5 fields
// and is skipped.
QList<GitRevision> GitLibrary::history(const QString& path, GitOutcome* outcome) {
    const Run prefixRun = run({QStringLiteral("rev-parse"), QStringLiteral("--show-prefix")});
    const Run r = run({QStringLiteral("log"), QStringLiteral("--follow"), QStringLiteral("--name-only"),
                       QStringLiteral("-z"), QStringLiteral("--format=%x1e%H%x1f%aI%x1f%an%x1f%B%x1f"),
                       QStringLiteral("--"), path});
    if (outcome)
        *outcome = outcomeOf(prefixRun.ok() ? r : prefixRun);
    QList<GitRevision> revisions;
    if (!r.ok() || !prefixRun.ok())
        return revisions;
    const QString prefix = QString::fromUtf8(prefixRun.out.trimmed());
    for (const QByteArray& record : r.out.split('\x1e')) {
        const QList<QByteArray> fields = record.split('\x1f');
        if (fields.size() < 5)
            continue;
        GitRevision revision;
        revision.id = QString::fromUtf8(fields[0]);
        revision.date = QDateTime::fromString(QString::fromUtf8(fields[1]), Qt::ISODate);
        revision.author = QString::fromUtf8(fields[2]);
        revision.message = QString::fromUtf8(fields[3]).trimmed();
        QByteArray name = fields[4];
        // The -z name list ends with NUL bytes and newlines, and all of them are removed, leaving
        // the single followed path.
        name.replace('\0', QByteArray()).replace('\n', QByteArray());
        revision.path = QString::fromUtf8(name);
        // git gives paths from the repository root. The folder's own prefix is cut. Example:
        // prefix "lib/" turns "lib/a.txt" into "a.txt".
        if (revision.path.startsWith(prefix))
            revision.path.remove(0, prefix.size());
        revisions.append(revision);
    }
    return revisions;
}

// outcome is filled whether or not the read worked; nullopt comes on any failure.
std::optional<QByteArray> GitLibrary::contentAt(const QString& revision, const QString& pathThen,
                                                GitOutcome* outcome) {
    // "rev:./path" reads the path relative to the library folder, and cat-file gives the stored bytes
    // (no filter, no line-ending conversion).
    const Run r = run(
        {QStringLiteral("cat-file"), QStringLiteral("blob"), revision + QStringLiteral(":./") + pathThen});
    if (outcome)
        *outcome = outcomeOf(r);
    if (!r.ok())
        return std::nullopt;
    return r.out;
}

GitOutcome GitLibrary::restore(const QString& path, const GitRevision& revision, const QString& message) {
    GitOutcome outcome;
    // Reads the bytes under the name the file had in that revision, but writes them to its present
    // path and commits only that path.
    const std::optional<QByteArray> bytes = contentAt(revision.id, revision.path, &outcome);
    if (!bytes)
        return outcome;
    if (!writeWholeFile(QDir(folder_).filePath(path), *bytes)) {
        outcome.failure = GitFailure::Other;
        outcome.detail = QStringLiteral("cannot write %1").arg(path);
        return outcome;
    }
    return commitPaths({path}, message);
}

} // namespace platform
