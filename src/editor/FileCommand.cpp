#include "editor/FileCommand.h"

#include <utility>

namespace editor {

FileCommand::FileCommand(const QString& text, Step redo, Step undo, After after, Failure failure,
                         bool alreadyDone)
    : QUndoCommand(text)
    , redo_(std::move(redo))
    , undo_(std::move(undo))
    , after_(std::move(after))
    , failure_(std::move(failure))
    , skipFirstRedo_(alreadyDone) {}

void FileCommand::redo() {
    if (skipFirstRedo_) {
        skipFirstRedo_ = false;
        return;
    }
    const QString error = redo_();
    if (!error.isEmpty()) {
        failure_(error);
        setObsolete(true);
    }
    after_(false);
}

void FileCommand::undo() {
    const QString error = undo_();
    if (!error.isEmpty()) {
        // What cannot be undone (the file changed meanwhile, the folder became read-only) stays as it is.
        failure_(error);
        setObsolete(true);
    }
    after_(true);
}

} // namespace editor
