#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes and flushes; false when the bytes did not all reach standard output (a full disk, a closed pipe).
bool writeStandardOutput(const QByteArray& bytes);

// One line, UTF-8, on standard error.
void writeErrorLine(const QString& line);

// Everything on standard input up to its end.
QByteArray readStandardInput();

} // namespace platform
