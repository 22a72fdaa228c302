#pragma once

#include <functional>
#include <QString>
#include <QUndoCommand>

namespace editor {

// One undoable change of the library on disk: a tree operation or a save. `redo` and `undo` do the file
// work and return an error sentence (empty when done); `after` runs once either has been done (the tree
// is filled again and the row chosen). A change already done when it is pushed is not done twice.
class FileCommand : public QUndoCommand {
public:
    using Step = std::function<QString()>;
    using After = std::function<void(bool undone)>;
    using Failure = std::function<void(const QString&)>;

    FileCommand(const QString& text, Step redo, Step undo, After after, Failure failure, bool alreadyDone);

    void redo() override;
    void undo() override;

private:
    Step redo_;
    Step undo_;
    After after_;
    Failure failure_;
    bool skipFirstRedo_;
};

} // namespace editor
