#include "app/App.h"

#include "platform/ClipboardKeeper.h"
#include "Version.h"

namespace app {

App::App(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quipstack"));
    // The Wayland app id (and X11's _GTK_APPLICATION_ID): the desktop entry's name, so that the shell
    // shows the entry's icon and name for the window.
    setDesktopFileName(QStringLiteral("fr.velmo.Quipstack"));
    // No application display name: Qt on X11 would append it to every window title.
}

void App::Event_Open() {
    setAutoQuit(true);
    // A snippet copied just before quitting is still there to paste.
    platform::keepClipboardAfterExit();
}

} // namespace app
