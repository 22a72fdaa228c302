#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The whole content of a regular file (links followed), or nothing when it is no regular file, cannot be
// read, or is larger than `sizeLimit` bytes (checked before anything is read, so a huge or sparse file
// costs no memory). A FIFO or a device, even one swapped in for the file a moment before, is never waited
// on: the file is opened without blocking and the opened descriptor itself must be a regular file.
std::optional<QByteArray> readWholeFile(const QString& path, qint64 sizeLimit = -1);

// Why writeWholeFile() wrote nothing.
enum class WriteProblem {
    None,
    NotAFile,       // a device, a FIFO, a socket or a folder, or a chain of links that cannot be followed
    NoSpace,        // the disk or the user's quota is full
    ReadOnlyVolume, // the volume is mounted read-only
    FolderNotOurs,  // the folder takes no new file from this user (its permissions)
    FileNotOurs,    // another user's file that this user may not write: replacing it would take it from them
    ChangedMeanwhile, // `beforeReplace` said no
    SystemError,      // any other failure of the system
};

// Replaces the file's content: a crash or a full disk leaves the previous content whole. A symbolic link
// is written through only when it leads to a regular file or to nothing; a link to a device, a FIFO, a
// socket or a folder (and such an entry itself) is left alone and nothing is written. The new content is
// first written to temporaryFileName() beside the file it replaces, and that file takes the place of the
// old one with the old one's owner, group, mode and access list. Where that cannot be (a colleague's file
// this user may not give away, a file with other hard links, a sticky folder), the content checked in the
// temporary file is written into the file itself, and the old content is put back if that fails midway.
// `beforeReplace`, when given, runs after the new content is written in full and just before it replaces
// the file: false keeps the file as it was (and gives false). `problem`, when given, gets why nothing was
// written.
bool writeWholeFile(const QString& path, const QByteArray& content,
                    const std::function<bool()>& beforeReplace = {}, WriteProblem* problem = nullptr);

// The temporary name the write of `fileName` uses in this process: "<fileName>.quipstack-<host>-<pid>.tmp".
QString temporaryFileName(const QString& fileName);

// Removes a file or a link (never a folder); nothing happens when there is none.
void removeFile(const QString& path);

// Removes the temporary files that writeWholeFile() leaves when the program is killed before it replaces
// one of the files `names` in `folder`: only names of that form, written on this host by a process that
// no longer exists; nothing else (a writer still running keeps its file).
void removeStaleTemporaryFiles(const QString& folder, const QStringList& names);
// The same for the temporary files of any name in `folder` (a library folder, where a save was killed).
void removeStaleTemporaryFiles(const QString& folder);

} // namespace platform
