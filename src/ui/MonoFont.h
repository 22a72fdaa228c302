#pragma once

#include <QFont>

namespace ui {

// The face and size of the template display, its ruler and the clipboard viewer: a screen monospaced face
// where the system has one, Courier otherwise, the system's fixed-pitch font as the last resort. Its size
// follows the application's font (below); the user's zoom comes on top of it.
QFont monospacedFont();

// 7.5 points at the window's design font (9 points), larger in proportion at a larger application font
// (the desktop's), so that the text grows with the window the controls' texts enlarge. Never smaller: the
// window keeps its design size below the design font. A font sized in pixels counts as the design font.
qreal monospacedPointSize(qreal applicationPoints);

} // namespace ui
