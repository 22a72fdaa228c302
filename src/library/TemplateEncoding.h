#pragma once

#include <QByteArrayView>

namespace library {

// How a template's bytes are read. A file that starts with the UTF-8 byte order mark is UTF-8 (the mark
// is not part of the text); a file that is valid UTF-8 and holds at least one byte above 0x7F is UTF-8;
// every other file is Windows-1252, as templates were first written. A Windows-1252 text only passes for
// UTF-8 when it holds sequences such as "Ã©", which no real template does.
struct TemplateEncoding {
    bool utf8 = false;
    qsizetype markLength = 0; // bytes of the byte order mark to skip
};

TemplateEncoding templateEncoding(QByteArrayView fileBytes);

} // namespace library
