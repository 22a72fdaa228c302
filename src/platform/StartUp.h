#pragma once

#include <QByteArray>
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

// The display platform asked of Qt when the user chose none. In a Wayland session (XDG_SESSION_TYPE
// "wayland" and a WAYLAND_DISPLAY) the window is a native Wayland client: through XWayland it is drawn at
// scale 1 and stretched, blurry at scale 2; XWayland stays the fallback. Elsewhere X11 comes first, where
// the clipboard keeper (`keeperBuilt`) serves the text after the end. Empty: Qt's own choice.
QByteArray displayPlatformFor(const QByteArray& sessionType, const QByteArray& waylandDisplay,
                              bool keeperBuilt);
// Sets QT_QPA_PLATFORM from displayPlatformFor() and the environment when the user left it unset. Call
// after noteUserEnvironment() and before the application object exists.
void chooseDisplayPlatform();

// False where the display server keeps window places to itself (Wayland): the window's place reads as
// nonsense there (a native run saw -3,-30) and moving it does nothing. Call once the application exists.
bool windowPlaceIsKnown();

} // namespace platform
