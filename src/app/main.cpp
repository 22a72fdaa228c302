#include <memory>
#include <QCoreApplication>

#include "app/App.h"
#include "app/WColler.h"
#include "cli/CommandLine.h"
#include "platform/StartUp.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
    platform::useInstalledPluginsOnly();
    // Decided before any window or display connection exists: a command runs over SSH too.
    if (cli::isCommandLine(argc, argv))
        return cli::run(argc, argv);
    if (!platform::displayInSight(argc, argv))
        return cli::refuseWithoutDisplay();

    platform::noteUserEnvironment();
    platform::chooseDisplayPlatform();
    platform::holdStartUpMessages(cli::noDisplayLine(), cli::noDisplayStatus());
    app::App application(argc, argv);
    platform::forgetExecutableFolderPlugins();
    platform::releaseStartUpMessages();
    platform::restoreUserEnvironment();
    // The toolkit took its own options; anything left is a word the window does not take.
    if (const int status = cli::refuseLeftoverArguments(QCoreApplication::arguments().mid(1)))
        return status;

    platform::closeAllWindowsOnTermination();
    const std::unique_ptr<app::WColler> window(app::WColler::instance());
    window->show();
    application.Event_Open();
    return application.exec();
}
