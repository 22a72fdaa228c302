#pragma once

#include <QString>

// The file operations of the library editor other than writing a file's content (TextFiles.h) and the
// trash (Trash.h).
namespace platform {

// An entry of that name exists, a link to nothing included: a new entry may not take its name.
bool entryTaken(const QString& path);

// One system rename, for files and folders alike, within the library's volume; it never copies.
bool renameEntry(const QString& from, const QString& to);

// Removes a folder only when it is empty.
bool removeEmptyFolder(const QString& path);

} // namespace platform
