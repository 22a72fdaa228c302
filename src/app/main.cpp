#include <memory>

#include "app/App.h"
#include "app/WColler.h"
#include "cli/CommandLine.h"
#include "platform/ClipboardKeeper.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
    // Decided before any window or display connection exists: a command runs over SSH too.
    if (cli::isCommandLine(argc, argv))
        return cli::run(argc, argv);

    platform::preferX11Display();
    app::App application(argc, argv);
    platform::closeAllWindowsOnTermination();
    const std::unique_ptr<app::WColler> window(app::WColler::instance());
    window->show();
    application.Event_Open();
    return application.exec();
}
