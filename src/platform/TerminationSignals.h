#pragma once

namespace platform {

// SIGTERM and SIGHUP (a session that ends, a `kill`) close every window and quit through the event loop,
// as the quit command does, so that closing handlers and the application's quit hooks run. Call once,
// after the application object exists.
void closeAllWindowsOnTermination();

} // namespace platform
