#pragma once

#include <QFont>

namespace ui {

// Courier where the system has a fixed-pitch face for it, the system's fixed-pitch font otherwise.
QFont monospacedFont();

} // namespace ui
