#pragma once

#include <optional>
#include <QObject>
#include <QTimer>

#include "editor/KeptEdits.h"

namespace editor {

class EditorWindow;
class SingleInstance;

// What keeps an editor's unsaved work alive beyond its process. While the user types, the open template's
// unsaved edits are kept in a file of the user's state folder (a second after the last keystroke, and at
// once when the program is ended); they go when saved or discarded. At the next start they are offered
// back. SIGTERM, SIGHUP, SIGINT, SIGQUIT and a lost display end the editor whatever dialog is up, without a
// question: the edits are kept, the template's lock is freed, later starts no longer come to this editor,
// and the process ends.
class EditorLife : public QObject {
    Q_OBJECT
public:
    EditorLife(EditorWindow& window, SingleInstance& instance);
    ~EditorLife() override;

    // The newest kept edits of this library that no running editor holds, offered by their template's
    // name: restored into it as an edit (unsaved, undoable) or discarded. Closing the question keeps them
    // for the next start.
    void offerKeptEdits();

    // True once the program is ending: the start-up stops where it stands.
    bool ending() const { return ending_; }
    // What an ending signal does.
    void end();

    static constexpr int kKeepAfterMs = 1000;

private:
    void follow();
    void keepNow();
    void forget();

    EditorWindow& window_;
    SingleInstance& instance_;
    QTimer soon_;
    std::optional<KeptEdits> kept_; // where the edits are kept now (no text)
    bool ending_ = false;
};

} // namespace editor
