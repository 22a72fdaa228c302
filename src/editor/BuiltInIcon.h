#pragma once

#include <QIcon>
#include <QString>

namespace editor {

// The program's icon drawn at each size in the resources (":/icons/<size>/<name>.png"), each drawing read
// the first time that size is asked for: a window given the icon reads nothing until its platform asks
// (X11 takes every size when the window is shown, Wayland takes none).
QIcon builtInIcon(const QString& name);

} // namespace editor
