#pragma once

#include <QString>

namespace library {

// One entry of a library folder, as the rules need it: its name and whether it leads to a folder.
struct FolderEntry {
    QString name;
    bool isFolder = false; // a link to a folder counts; a dangling link does not
};

} // namespace library
