#pragma once

#include <QString>

namespace platform {

// The folder that holds the application: the executable's folder, or for a macOS bundle the folder that
// holds the .app. The library and the companion are looked for there. Empty when the folder cannot be
// named (its name is not valid in the file system's encoding): then there is no library and no companion.
QString applicationFolder();

// Tests give each case its own folder; an empty path restores the real one.
void setApplicationFolderOverride(const QString& folder);

} // namespace platform
