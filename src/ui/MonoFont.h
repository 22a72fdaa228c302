#pragma once

#include <QFont>

namespace ui {

// The face and size of the template display, its ruler and the clipboard viewer: a screen monospaced face
// where the system has one, Courier otherwise, the system's fixed-pitch font as the last resort.
QFont monospacedFont();

} // namespace ui
