#pragma once

// The second front end: the library read from a terminal, with no window and no display.
namespace cli {

// True when the first argument is a command or an option of the command line. With no argument, or with
// the toolkit's own options (-platform, -style, ...), the window starts.
bool isCommandLine(int argc, char** argv);

// Runs the command under a QCoreApplication and returns the exit status.
int run(int argc, char** argv);

} // namespace cli
