#pragma once

#include <QString>

// The file operations of the library editor other than writing a file's content (TextFiles.h).
namespace platform {

// An entry of that name exists, a link to nothing included: a new entry may not take its name.
bool entryTaken(const QString& path);

// One system rename, for files and folders alike, within the library's volume; it never copies.
bool renameEntry(const QString& from, const QString& to);

// To the desktop's trash; `trashedAt` gets where it went, so that it can come back.
bool moveToTrash(const QString& path, QString* trashedAt);

} // namespace platform
