#include "app/App.h"

#include "Version.h"

namespace app {

App::App(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quipstack"));
    setApplicationDisplayName(QStringLiteral("Quipstack"));
}

void App::Event_Open() {
    setAutoQuit(true);
}

} // namespace app
