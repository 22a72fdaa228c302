#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace platform {

// Writes and flushes; false when the bytes did not all reach standard output (a full disk, a closed pipe).
bool writeStandardOutput(const QByteArray& bytes);

// One line, UTF-8, on standard error.
void writeErrorLine(const QString& line);

// Everything on standard input up to its end; nothing when it holds more than `sizeLimit` bytes (an
// endless input is read no further than that) or cannot be read.
std::optional<QByteArray> readStandardInput(qint64 sizeLimit);

} // namespace platform
