#include "editor/LibraryHistory.h"

#include <QDir>

#include "platform/GitLibrary.h"

namespace editor {

LibraryHistory::LibraryHistory(const QString& libraryFolder, const QString& gitProgram, QObject* parent)
    : QObject(parent)
    , git_(new platform::GitLibrary(libraryFolder, gitProgram, this)) {
    refresh();
}

LibraryHistory::~LibraryHistory() = default;

void LibraryHistory::refresh() {
    // Seen on disk, without running git: the window never waits for git to start or to open a menu. A
    // `.git` with no git program is tracked, so that the missing program is said at the first change.
    tracked_ = git_->trackedOnDisk();
}

bool LibraryHistory::record(const QStringList& paths, const QString& message) {
    if (!tracked_)
        return true;
    const QDir library(git_->libraryFolder());
    QStringList relative;
    for (const QString& path : paths) {
        const QString inside = library.relativeFilePath(path);
        if (!inside.isEmpty() && !inside.startsWith(QLatin1String("..")) && !relative.contains(inside))
            relative.append(inside);
    }
    if (relative.isEmpty())
        return true;
    // On the git worker, after the commits asked before: a hook that hangs holds back the history, not
    // the typing.
    git_->later<platform::GitOutcome>(
        this, [relative, message](platform::GitLibrary& git) { return git.commitPaths(relative, message); },
        [this](const platform::GitOutcome& outcome) {
            // Said at every change git could not record, with what to do: a cause said once and then
            // never left the user's later saves out of the history without a word.
            if (!outcome.ok())
                emit failed(
                    QStringLiteral("Historique non enregistré : %1 (Bibliothèque › Modifications hors "
                                   "historique les enregistrera.)")
                        .arg(outcome.message()));
        });
    return true;
}

} // namespace editor
