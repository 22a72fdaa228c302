#pragma once

namespace cli {

// One status per kind of failure, so that scripts can tell them apart; --help lists them.
enum ExitStatus : int {
    kDone = 0,
    kOutputFailed = 1,  // standard output could not be written
    kUsage = 2,         // unknown command or option, a bad value, a missing or extra argument
    kUnknownName = 3,   // no such category, language or object
    kUnreadable = 4,    // the object is no template that can be read
    kNoLibrary = 5,     // the library folder is missing
    kInputRefused = 6,  // --merge -: standard input over the template size limit, or unreadable
    kNoDisplay = 7,     // the window was asked for where there is no display
    kColumnGuard = 8,   // --strict: a COBOL line passes column 72 or an indicator left column 7
    kProblemsFound = 9, // check: the library has problems (one line each on standard output)
    kSyncFailed = 10,   // sync: the sync could not finish (the reason on standard error)
};

} // namespace cli
