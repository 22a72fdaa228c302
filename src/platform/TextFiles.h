#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The whole content of a regular file (links followed), or nothing when it is no regular file, cannot be
// read, or is larger than `sizeLimit` bytes (checked before anything is read, so a huge or sparse file
// costs no memory).
std::optional<QByteArray> readWholeFile(const QString& path, qint64 sizeLimit = -1);

// Replaces the file in one step: a crash or a full disk leaves the previous file whole. `beforeReplace`, when
// given, runs after the new content is written in full and just before it replaces the file: false keeps
// the file as it was (and gives false).
bool writeWholeFile(const QString& path, const QByteArray& content,
                    const std::function<bool()>& beforeReplace = {});

// Removes the temporary files that writeWholeFile() leaves when the program is killed before it replaces
// one of the files `names` in `folder` ("<name>.XXXXXX", six letters or digits); nothing else.
void removeStaleTemporaryFiles(const QString& folder, const QStringList& names);

} // namespace platform
