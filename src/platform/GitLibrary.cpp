#include "platform/GitLibrary.h"

#include <algorithm>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "platform/IgnoreRules.h"
#include "platform/TextFiles.h"

namespace platform {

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
    case GitFailure::Other:
        return QStringLiteral("Git a échoué.");
    }
    return {};
}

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
    if (has("not a git repository"))
        return GitFailure::NotAWorkTree;
    if (has("[rejected]") || has("failed to push some refs") || has("[remote rejected]"))
        return GitFailure::Rejected;
    if (has("CONFLICT") || has("could not apply"))
        return GitFailure::Conflict;
    return GitFailure::Other;
}

QString GitOutcome::message() const {
    QString text = gitFailureMessage(failure);
    if (failure == GitFailure::Other) {
        const QStringList lines = detail.trimmed().split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            text += u' ' + lines.constLast().trimmed();
    }
    return text;
}

GitLibrary::GitLibrary(QString libraryFolder, const QString& gitProgram, QObject* parent)
    : QObject(parent)
    , folder_(std::move(libraryFolder))
    , program_(gitProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("git")) : gitProgram) {}

GitLibrary::~GitLibrary() = default;

void GitLibrary::setTimeouts(int localMs, int networkMs) {
    localTimeoutMs_ = localMs;
    networkTimeoutMs_ = networkMs;
}

void GitLibrary::cancel() {
    canceled_ = true;
    if (running_)
        running_->kill();
}

namespace {
// Git's progress lines ("Receiving objects:  45% (9/20)") end with a carriage return.
int lastPercent(const QString& text) {
    static const QRegularExpression percent(QStringLiteral("(\\d{1,3})%"));
    int found = -1;
    auto matches = percent.globalMatch(text);
    while (matches.hasNext())
        found = matches.next().captured(1).toInt();
    return found;
}
} // namespace

GitLibrary::Run GitLibrary::run(const QStringList& arguments, bool network, const QString& step) {
    Run result;
    if (program_.isEmpty() || !QFileInfo(program_).isExecutable()) {
        result.failure = GitFailure::NotInstalled;
        return result;
    }
    if (canceled_) {
        result.failure = GitFailure::Canceled;
        return result;
    }
    QProcess process;
    process.setProgram(program_);
    // A repository's fsmonitor program is code the user never chose to run (a shared folder's .git may be
    // anyone's); hooks stay, as teams rely on them.
    process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false")} +
                         arguments);
    process.setWorkingDirectory(folder_);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Git's messages in one language so that they can be classified; paths taken literally (a template
    // name may hold "*" or ":"); no prompt on a terminal nobody watches; an editor that accepts as is.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    process.setProcessEnvironment(environment);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        process.kill();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        const QString chunk = QString::fromUtf8(process.readAllStandardError());
        result.err += chunk;
        if (!step.isEmpty())
            emit progress(step, lastPercent(chunk));
    });
    if (!step.isEmpty())
        emit progress(step, -1);
    running_ = &process;
    process.start();
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart) {
        timer.start(network ? networkTimeoutMs_ : localTimeoutMs_);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    running_ = nullptr;
    timer.stop();
    if (process.error() == QProcess::FailedToStart) {
        result.failure = GitFailure::NotInstalled;
        return result;
    }
    process.waitForFinished(-1);
    result.out = process.readAllStandardOutput();
    result.err += QString::fromUtf8(process.readAllStandardError());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (timedOut)
        result.failure = GitFailure::Timeout;
    else if (canceled_)
        result.failure = GitFailure::Canceled;
    return result;
}

GitOutcome GitLibrary::outcomeOf(const Run& r) const {
    GitOutcome outcome;
    if (r.failure != GitFailure::None)
        outcome.failure = r.failure;
    else if (r.exitCode != 0)
        outcome.failure = classifyGitError(r.err);
    outcome.detail = r.err.trimmed();
    return outcome;
}

bool GitLibrary::isWorkTree() {
    const Run r = run({QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
    return r.ok() && r.out.trimmed() == "true";
}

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

QString GitLibrary::syncUnavailableReason() {
    if (program_.isEmpty() || !QFileInfo(program_).isExecutable())
        return gitFailureMessage(GitFailure::NotInstalled);
    if (!isWorkTree())
        return gitFailureMessage(GitFailure::NotAWorkTree);
    QString branch;
    if (upstreamRemote(&branch).isEmpty())
        return gitFailureMessage(GitFailure::NoRemote);
    return {};
}

GitOutcome GitLibrary::init(const QString& message) {
    GitOutcome outcome;
    if (program_.isEmpty() || !QFileInfo(program_).isExecutable()) {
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
    // Templates keep their bytes (CR+LF, Windows-1252) whatever the user's core.autocrlf says.
    const QString attributes = QDir(folder_).filePath(QStringLiteral(".gitattributes"));
    if (!QFileInfo::exists(attributes) && !writeWholeFile(attributes, "* -text\n")) {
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
    const Run add =
        run({QStringLiteral("add"), QStringLiteral("--all"), QStringLiteral("--"), QStringLiteral(".")});
    if (!add.ok())
        return outcomeOf(add);
    return outcomeOf(run({QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--no-verify"),
                          QStringLiteral("-m"), message}));
}

GitOutcome GitLibrary::commitPaths(const QStringList& paths, const QString& message) {
    GitOutcome refused;
    if (program_.isEmpty() || !QFileInfo(program_).isExecutable())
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
    for (const QString& path : paths) {
        const QFileInfo onDisk(QDir(folder_).filePath(path));
        const bool emptyFolder = onDisk.isDir() && QDir(onDisk.filePath())
                                                       .isEmpty(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot);
        if ((onDisk.exists() || onDisk.isSymLink()) && !emptyFolder) {
            present.append(path);
            continue;
        }
        const Run known = run({QStringLiteral("ls-files"), QStringLiteral("--"), path});
        if (known.ok() && !known.out.trimmed().isEmpty())
            present.append(path);
    }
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
    if (diff.exitCode == 0 && head.ok())
        return {}; // nothing changed under those paths
    QStringList commit = {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("-m"), message,
                          QStringLiteral("--only"), QStringLiteral("--")};
    commit += present;
    return outcomeOf(run(commit));
}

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
        name.replace('\0', QByteArray()).replace('\n', QByteArray());
        revision.path = QString::fromUtf8(name);
        if (revision.path.startsWith(prefix))
            revision.path.remove(0, prefix.size());
        revisions.append(revision);
    }
    return revisions;
}

std::optional<QByteArray> GitLibrary::blob(const QString& objectName) {
    const Run r = run({QStringLiteral("cat-file"), QStringLiteral("blob"), objectName});
    if (!r.ok())
        return std::nullopt;
    return r.out;
}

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

bool GitLibrary::rebaseInProgress() {
    for (const char* name : {"rebase-merge", "rebase-apply"}) {
        const Run r = run({QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QLatin1String(name)});
        if (r.ok() && QFileInfo::exists(QDir(folder_).filePath(QString::fromUtf8(r.out.trimmed()))))
            return true;
    }
    return false;
}

SyncOutcome GitLibrary::rebaseOnto(const QString& upstream, const SyncResolutions& resolutions) {
    const QString step = QStringLiteral("Application de vos modifications par-dessus celles de l'équipe…");
    // Back to the commit the sync started from; this runs even after a cancel.
    const auto abortWith = [this](SyncOutcome result) {
        const bool wasCanceled = canceled_;
        canceled_ = false;
        if (rebaseInProgress())
            run({QStringLiteral("rebase"), QStringLiteral("--abort")});
        canceled_ = wasCanceled;
        return result;
    };
    Run r = run({QStringLiteral("rebase"), QStringLiteral("--no-autostash"), upstream}, false, step);
    // A template changed on both sides stops the rebase at each local commit that touches it: the user's
    // choice is written, staged, and the rebase goes on.
    while (!r.ok()) {
        SyncOutcome result;
        static_cast<GitOutcome&>(result) = outcomeOf(r);
        if (r.failure != GitFailure::None || !rebaseInProgress())
            return abortWith(result);
        const Run unmerged =
            run({QStringLiteral("ls-files"), QStringLiteral("--unmerged"), QStringLiteral("-z")});
        QMap<QString, SyncConflict> conflicts;
        for (const QByteArray& entry : unmerged.out.split('\0')) {
            // "<mode> <object> <stage>\t<path relative to the library folder>"
            const qsizetype tab = entry.indexOf('\t');
            if (tab < 0)
                continue;
            const QList<QByteArray> meta = entry.left(tab).split(' ');
            const QString path = QString::fromUtf8(entry.mid(tab + 1));
            SyncConflict& conflict = conflicts[path];
            conflict.path = path;
            if (meta.size() < 3)
                continue;
            // While rebasing, stage 2 is the branch being built on (the remote's), stage 3 the local commit.
            if (meta[2] == "2")
                conflict.theirs = blob(QString::fromLatin1(meta[1]));
            else if (meta[2] == "3")
                conflict.mine = blob(QString::fromLatin1(meta[1]));
        }
        if (conflicts.isEmpty())
            return abortWith(result);
        const bool allResolved = std::all_of(conflicts.keyBegin(), conflicts.keyEnd(),
                                             [&](const QString& path) { return resolutions.contains(path); });
        if (!allResolved) {
            result.failure = GitFailure::Conflict;
            result.conflicts = conflicts.values();
            return abortWith(result);
        }
        for (auto it = conflicts.keyBegin(); it != conflicts.keyEnd(); ++it) {
            const QString& path = *it;
            const std::optional<QByteArray> kept = resolutions.value(path);
            const QString onDisk = QDir(folder_).filePath(path);
            // The deletion kept: no file at all, never an empty one.
            const bool written =
                kept ? writeWholeFile(onDisk, *kept) : (!QFileInfo::exists(onDisk) || QFile::remove(onDisk));
            if (!written) {
                result.failure = GitFailure::Other;
                result.detail = QStringLiteral("cannot write %1").arg(path);
                return abortWith(result);
            }
            const Run add = kept
                                ? run({QStringLiteral("add"), QStringLiteral("--"), path})
                                : run({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--cached"),
                                       QStringLiteral("--ignore-unmatch"), QStringLiteral("--"), path});
            if (!add.ok())
                return abortWith(result);
        }
        // A commit whose change the user's choice undid becomes empty: it is skipped, not recorded.
        const Run staged =
            run({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--quiet")});
        r = run({QStringLiteral("rebase"),
                 staged.exitCode == 0 ? QStringLiteral("--skip") : QStringLiteral("--continue")},
                false, step);
    }
    return {};
}

SyncOutcome GitLibrary::sync(const SyncResolutions& resolutions) {
    canceled_ = false;
    SyncOutcome result;
    if (program_.isEmpty() || !QFileInfo(program_).isExecutable()) {
        result.failure = GitFailure::NotInstalled;
        return result;
    }
    if (!isWorkTree()) {
        result.failure = GitFailure::NotAWorkTree;
        return result;
    }
    QString branch;
    const QString remote = upstreamRemote(&branch);
    if (remote.isEmpty()) {
        result.failure = GitFailure::NoRemote;
        return result;
    }
    const Run status = run({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                            QStringLiteral("--untracked-files=no")});
    if (!status.ok()) {
        static_cast<GitOutcome&>(result) = outcomeOf(status);
        return result;
    }
    if (!status.out.isEmpty() || rebaseInProgress()) {
        result.failure = GitFailure::UncommittedChanges;
        return result;
    }

    const Run fetch = run({QStringLiteral("fetch"), QStringLiteral("--progress"), remote}, true,
                          QStringLiteral("Récupération des modifications de l'équipe…"));
    if (!fetch.ok()) {
        static_cast<GitOutcome&>(result) = outcomeOf(fetch);
        return result;
    }
    const QString upstream = remote + u'/' + branch;
    const Run remoteBranch = run({QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                  QStringLiteral("-q"), QStringLiteral("refs/remotes/") + upstream});
    if (remoteBranch.ok()) {
        result = rebaseOnto(upstream, resolutions);
        if (!result.ok())
            return result;
    }
    const Run push = run({QStringLiteral("push"), QStringLiteral("--progress"), remote,
                          QStringLiteral("HEAD:refs/heads/") + branch},
                         true, QStringLiteral("Envoi de vos modifications…"));
    static_cast<GitOutcome&>(result) = outcomeOf(push);
    if (result.ok())
        emit progress(QStringLiteral("Bibliothèque synchronisée."), 100);
    return result;
}

} // namespace platform
