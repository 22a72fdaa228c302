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
    tracked_ = !git_->libraryFolder().isEmpty() && git_->isWorkTree();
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
    const platform::GitOutcome outcome = git_->commitPaths(relative, message);
    if (outcome.ok())
        return true;
    const QString sentence = QStringLiteral("Historique non enregistré : %1").arg(outcome.message());
    if (!said_.contains(platform::gitFailureMessage(outcome.failure))) {
        said_.append(platform::gitFailureMessage(outcome.failure));
        emit failed(sentence);
    }
    return false;
}

} // namespace editor
