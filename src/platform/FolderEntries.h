#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "library/FolderEntry.h"
#include "library/LibraryFolders.h"

namespace platform {

using library::FolderEntry;

// Entries of a folder in the order the file system gives them, without "." and "..". Empty when the
// folder cannot be read.
QList<FolderEntry> folderEntries(const QString& folder);

// The same names without asking what each entry is: no per-entry status call.
QStringList folderEntryNames(const QString& folder);

// The names the two lists above leave out, whose bytes do not decode back (not UTF-8): as decoded, with
// replacement characters, for a report (they cannot be opened by that form).
QStringList undecodableEntryNames(const QString& folder);

bool exists(const QString& path);

// Why `path` cannot be listed as a folder; FolderFault::None when it can. `linkTarget` receives where a
// dangling link points.
library::FolderFault folderFault(const QString& path, QString* linkTarget = nullptr);
bool isFolder(const QString& path);

// Creates one folder; a failure is the caller's to ignore.
bool createFolder(const QString& path);

// A path inside a folder, or empty when either part is empty (such an entry cannot be formed).
QString childPath(const QString& folder, const QString& name);

} // namespace platform
