/*
 * Shares the library through a team's git remote in two ways. The first is a clone that takes the
 * library's place. cloneBesideLibrary runs the long git clone into a free folder next to the
 * library and returns that folder in `clone`, which putCloneInPlace later moves into the library's
 * place by renames. The second is addTeamRemote, which attaches the remote to the history already
 * there, after checking that git can reach it. Failures come back as a GitOutcome, either built
 * here with a detail text or taken from git's own run, and a failed call removes the clone folder
 * it was working on.
 */
#include "store/LibraryShare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace store {

using platform::GitFailure;
using platform::GitLibrary;

namespace {

// Builds an outcome for a failure found here rather than reported by git; every other field keeps
// its default.
platform::GitOutcome failure(GitFailure kind, const QString& detail = {}) {
    platform::GitOutcome outcome;
    outcome.failure = kind;
    outcome.detail = detail;
    return outcome;
}

// A name beside `folder` that nothing uses yet: "<name><tag>", then "<name><tag> 2"…
QString freeNameBeside(const QString& folder, const QString& tag) {
    const QFileInfo info(folder);
    // The sibling path is built from the absolute parent, so a relative folder still gets a name
    // in the same directory: folder /data/Gabarits with tag " (avant partage)" gives
    // /data/Gabarits (avant partage).
    const QString base = info.absolutePath() + u'/' + info.fileName() + tag;
    QString candidate = base;
    // A dangling symbolic link counts as taken too, since exists() follows links and would call it
    // free; when the plain name and " 2" are both taken, " 3" is tried next.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QStringLiteral(" %1").arg(n);
    return candidate;
}

bool isEmptyFolder(const QString& folder) {
    // Hidden and system entries count, so a folder holding only a hidden .git directory is not
    // treated as empty.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

ShareOutcome cloneBesideLibrary(GitLibrary& git, const QString& address) {
    git.beginOperation();
    ShareOutcome outcome;
    const QString library = QFileInfo(git.libraryFolder()).absoluteFilePath();
    const QString parent = QFileInfo(library).absolutePath();
    // Git runs from the parent and creates the clone inside it, so the parent must exist first.
    if (!QDir().mkpath(parent)) {
        static_cast<platform::GitOutcome&>(outcome) =
            failure(GitFailure::Other, QStringLiteral("cannot create %1").arg(parent));
        return outcome;
    }
    // Beside the library, on its file system: the clone then takes its place by a rename.
    const QString clone =
        freeNameBeside(library, QStringLiteral(".partage-%1").arg(QCoreApplication::applicationPid()));
    platform::GitCall call;
    call.folder = parent;
    const GitLibrary::Run run =
        git.run({QStringLiteral("clone"), QStringLiteral("--progress"), QStringLiteral("--"), address, clone},
                true, QStringLiteral("Copie de la bibliothèque de l'équipe…"), call);
    // A cancel that git still finished is reported as Canceled; a failed run keeps git's own cause
    // even when also cancelled, and in both cases the partial clone is removed.
    if (!run.ok() || git.canceled()) {
        QDir(clone).removeRecursively();
        static_cast<platform::GitOutcome&>(outcome) =
            git.canceled() && run.ok() ? failure(GitFailure::Canceled) : git.outcomeOf(run);
        return outcome;
    }
    outcome.clone = clone;
    return outcome;
}

ShareOutcome putCloneInPlace(const QString& clone, const QString& libraryFolder) {
    ShareOutcome outcome;
    const QString library = QFileInfo(libraryFolder).absoluteFilePath();
    const QFileInfo before(library);
    // isSymLink is tested beside exists because a link to a missing target is not found by
    // exists() yet still stands in the rename's way.
    if (before.exists() || before.isSymLink()) {
        // Only a real, empty directory is removed; a link, a file or a folder holding anything is
        // renamed aside instead.
        if (before.isDir() && !before.isSymLink() && isEmptyFolder(library)) {
            QDir().rmdir(library);
        } else {
            outcome.setAside = freeNameBeside(library, QStringLiteral(" (avant partage)"));
            // If the library cannot be moved aside the clone is discarded and setAside cleared, so
            // the caller never looks for a folder that was not made.
            if (!QDir().rename(library, outcome.setAside)) {
                QDir(clone).removeRecursively();
                static_cast<platform::GitOutcome&>(outcome) =
                    failure(GitFailure::Other, QStringLiteral("cannot rename %1").arg(library));
                outcome.setAside.clear();
                return outcome;
            }
        }
    }
    // When the clone cannot take the place, the former library is renamed back, or the removed
    // empty folder made again, so the disk is as it was.
    if (!QDir().rename(clone, library)) {
        if (!outcome.setAside.isEmpty())
            QDir().rename(outcome.setAside, library);
        else
            QDir().mkpath(library);
        QDir(clone).removeRecursively();
        static_cast<platform::GitOutcome&>(outcome) =
            failure(GitFailure::Other, QStringLiteral("cannot rename the clone to %1").arg(library));
        outcome.setAside.clear();
    }
    return outcome;
}

platform::GitOutcome addTeamRemote(GitLibrary& git, const QString& address) {
    git.beginOperation();
    const GitLibrary::Run existing =
        git.run({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")});
    // An existing origin is refused with its URL as the detail, so the user sees what the history
    // already points at.
    if (existing.ok())
        return failure(GitFailure::RemoteExists, QString::fromUtf8(existing.out.trimmed()));
    // Reached first: a wrong address, a refused key or a network down is said now, with its cause.
    const GitLibrary::Run reach =
        git.run({QStringLiteral("ls-remote"), QStringLiteral("--heads"), QStringLiteral("--"), address}, true,
                QStringLiteral("Connexion au dépôt de l'équipe…"));
    if (!reach.ok())
        return git.outcomeOf(reach);
    // Reached only after ls-remote succeeded, so the remote is never added for an address git
    // could not use.
    return git.outcomeOf(
        git.run({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), address}));
}

} // namespace store
