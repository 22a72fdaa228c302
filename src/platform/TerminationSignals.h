#pragma once

#include <functional>

namespace platform {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT (a session that ends, a `kill`, Ctrl+C or Ctrl+\ in a terminal;
// the last two only when not ignored from the start) close every window and quit through the event loop,
// as the quit command does, so that closing handlers and the application's quit hooks run. When the
// program is ended by exit() from inside the event loop (Qt does so when the X server goes away), the
// windows are still closed, so that what they write when closing is written. Call once, after the
// application object exists.
void closeAllWindowsOnTermination();

// The same signals, and the same unexpected exit, call `ending` from the event loop instead (any event
// loop: a modal dialog's too): for a program that keeps its unsaved work and ends without asking.
void callOnTermination(std::function<void()> ending);

} // namespace platform
