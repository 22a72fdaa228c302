// The program's own start-up (the same as src/app/main.cpp), ended at its first painted frame.
#include "app/App.h"
#include "app/WColler.h"
#include "FirstFrameExit.h"

int main(int argc, char** argv) {
    app::App application(argc, argv);
    app::WColler* window = app::WColler::instance();
    exitAfterFirstFrame(window);
    window->show();
    application.Event_Open();
    return application.exec();
}
