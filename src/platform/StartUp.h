#pragma once

#include <QString>

// What happens before the window's application object exists: where Qt may load plugins from, whether a
// display can be reached, and what the environment held before the program changed it.
namespace platform {

// Qt's plugins only from Qt's own installed folder: not from the executable's folder (where anyone who
// can write there could put a library that runs at start-up) nor from other folders Qt would look in.
// Call before any application object is made, and forgetExecutableFolderPlugins() right after.
void useInstalledPluginsOnly();
void forgetExecutableFolderPlugins();

// False when the window's toolkit could not reach any display: no platform chosen that needs none
// (-platform, QT_QPA_PLATFORM) and neither DISPLAY nor WAYLAND_DISPLAY set. `argc`/`argv` as main has them.
bool displayInSight(int argc, char** argv);

// From here until releaseStartUpMessages(), the toolkit's messages are held back; when the toolkit gives
// up (a display that cannot be reached after all), `line` is written on standard error instead of its
// messages and the program ends with `status`. Released messages are written as they would have been.
void holdStartUpMessages(const QString& line, int status);
void releaseStartUpMessages();

// Notes whether QT_QPA_PLATFORM is the user's own; restoreUserEnvironment() removes it again when the
// program set it, so that the programs it starts get only what the user's environment held.
void noteUserEnvironment();
void restoreUserEnvironment();

} // namespace platform
