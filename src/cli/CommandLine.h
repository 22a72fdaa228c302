#pragma once

#include <QString>
#include <QStringList>

// The second front end: the library read from a terminal, with no window and no display.
namespace cli {

// True unless the window is asked for: no argument at all, or one of the toolkit's own options first
// (-platform, -style, ...). Everything else is the command line's, a usage error included.
bool isCommandLine(int argc, char** argv);

// Runs the command under a QCoreApplication and returns the exit status.
int run(int argc, char** argv);

// The one line and the status for a window asked for where no display can be reached.
QString noDisplayLine();
int noDisplayStatus();
int refuseWithoutDisplay();

// The words the toolkit left after taking its own options: 0 when there are none, otherwise the usage
// status, having said so on standard error.
int refuseLeftoverArguments(const QStringList& words);

} // namespace cli
