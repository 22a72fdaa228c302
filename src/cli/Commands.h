#pragma once

#include "cli/Arguments.h"

namespace cli {

// "Gabarit" in the application folder: the library the window reads.
QString defaultLibraryRoot();

// Each returns the exit status, having written the result to standard output or one line to standard error.
int runList(const Request& request);
int runPrint(const Request& request);

} // namespace cli
