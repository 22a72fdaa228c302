#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Written by the signal handler, read by the event loop: a handler may do nothing but async-signal-safe
// calls, so the real work waits for the loop to see the byte.
int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

bool quitting = false;

// Set by callOnTermination: what the program does instead of closing its windows.
std::function<void()>& ending() {
    static std::function<void()> theEnding;
    return theEnding;
}

// Qt's X11 plugin ends the program with exit(1) when the connection to the X server breaks: no signal, no
// event, no aboutToQuit. The exit handlers are the one place left where the program still sees it. Each
// window gets its close event, so what it writes when closing is written, but is not hidden: hiding talks
// to the X server, which is gone.
void closeWindowsAtUnexpectedExit() {
    if (!qApp || quitting)
        return;
    quitting = true;
    if (ending()) {
        ending()();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            QCloseEvent close;
            QApplication::sendEvent(window, &close);
        }
    }
}

void closeEverything() {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    if (ending()) {
        ending()();
        return;
    }
    QApplication::closeAllWindows();
    QApplication::quit();
}

} // namespace

void callOnTermination(std::function<void()> handler) {
    ending() = std::move(handler);
    closeAllWindowsOnTermination();
}

void closeAllWindowsOnTermination() {
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, &closeEverything);

    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { quitting = true; });
    std::atexit(closeWindowsAtUnexpectedExit);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        // Ctrl+C and Ctrl+\ in a terminal end the program as a logout does. A shell without job control
        // starts background programs with these two ignored so that the terminal's keys spare them: that
        // choice stands.
        struct sigaction before = {};
        if ((signal == SIGINT || signal == SIGQUIT) && ::sigaction(signal, nullptr, &before) == 0 &&
            before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace platform
