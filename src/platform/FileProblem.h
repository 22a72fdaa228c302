#pragma once

#include <QString>

namespace platform {

// Why a file cannot be read whole, asked after readWholeFile() gave nothing (the answer may come a moment
// later than the failure; it only serves to tell the user why).
enum class FileProblem {
    None,         // readable now
    Missing,      // no such entry
    DanglingLink, // a symbolic link to nothing
    LinkLoop,     // symbolic links that lead back to themselves
    NotAFile,     // a folder, a pipe, a device
    TooLarge,     // more than the size limit
    NoPermission, // the user may not read it
    ReadError,    // any other failure of the system
};

FileProblem fileProblem(const QString& path, qint64 sizeLimit = -1);

} // namespace platform
