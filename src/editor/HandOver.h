#pragma once

namespace editor {

class EditorWindow;
class SingleInstance;

// A later start of the editor, handed to the running one: a place that this library does not hold is
// refused at once (the starting process says so and fails), then, from the event loop, the window comes to
// the front on the place it names (asking first about unsaved edits) or says that it found none.
void followHandOvers(SingleInstance& instance, EditorWindow& window);

} // namespace editor
