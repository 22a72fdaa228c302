#pragma once

#include <QByteArray>
#include <QString>

namespace library {

// Decodes Windows code page 1252. Every byte value maps to one character; the five bytes that the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters of the same code,
// so that nothing of the file is lost.
QString decodeWindows1252(const QByteArray& bytes);

} // namespace library
