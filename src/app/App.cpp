#include "app/App.h"

#include "Version.h"

namespace app {

App::App(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quipstack"));
    // No application display name: Qt on X11 would append it to every window title.
}

void App::Event_Open() {
    setAutoQuit(true);
}

} // namespace app
