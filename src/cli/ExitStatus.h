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
    kProblemsFound = 6, // check: the library has problems (one line each on standard output)
};

} // namespace cli
