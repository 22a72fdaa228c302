#include <memory>

#include "app/App.h"
#include "app/WColler.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
    app::App application(argc, argv);
    platform::closeAllWindowsOnTermination();
    const std::unique_ptr<app::WColler> window(app::WColler::instance());
    window->show();
    application.Event_Open();
    return application.exec();
}
