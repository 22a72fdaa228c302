#include "library/Windows1252.h"

namespace library {

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes)
        *out++ = windows1252Char(static_cast<unsigned char>(c));
    return text;
}

} // namespace library
