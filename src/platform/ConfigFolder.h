#pragma once

#include <QString>

namespace platform {

// The user's preferences folder: $XDG_CONFIG_HOME or ~/.config on Linux, ~/Library/Preferences on macOS.
// Empty, and said once on standard error, when it would lie under a home folder that does not exist.
QString configFolder();

// The path of a file in it; the folder is created when missing. Empty when there is no such folder.
QString configFilePath(const QString& fileName, bool createFolder);

} // namespace platform
