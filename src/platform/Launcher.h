#pragma once

#include <QString>

namespace platform {

// Starts an application with no arguments and without a shell, waiting for nothing. On macOS a bundle
// is opened; elsewhere an executable file is run, or a folder's "AppRun" (the AppDir convention).
// Returns false when nothing could be started. A Wayland activation token (platform::askActivationToken)
// goes to the program as XDG_ACTIVATION_TOKEN, with which it may come to the front.
bool launchApplication(const QString& path, const QString& activationToken = {});

} // namespace platform
