#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace platform {

// The whole content of a regular file (links followed), or nothing when it is no regular file or cannot
// be read.
std::optional<QByteArray> readWholeFile(const QString& path);

// Replaces the file in one step: a crash or a full disk leaves the previous file whole.
bool writeWholeFile(const QString& path, const QByteArray& content);

} // namespace platform
