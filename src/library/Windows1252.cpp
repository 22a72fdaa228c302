#include "library/Windows1252.h"

#include <cstdint>
#include <cstring>

namespace library {

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes)
        *out++ = windows1252Char(static_cast<unsigned char>(c));
    return text;
}

namespace {
// The bytes a character of the code page takes in UTF-8 beyond its one byte in the file.
struct Utf8Extra {
    unsigned char bytes[256];
    constexpr Utf8Extra()
        : bytes() {
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = detail::kWindows1252.chars[b];
            bytes[b] = ch < 0x80 ? 0 : ch < 0x800 ? 1 : 2;
        }
    }
};
constexpr Utf8Extra kUtf8Extra;

// Eight bytes of plain ASCII at `at`: most of a template is.
bool eightAscii(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}
} // namespace

QByteArray windows1252ToUtf8(const QByteArray& bytes) {
    // Counted first, so the result is allocated once (and not at all for ASCII only).
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    qsizetype extra = 0;
    for (const char* in = begin; in < end;) {
        if (end - in >= 8 && eightAscii(in)) {
            in += 8;
            continue;
        }
        extra += kUtf8Extra.bytes[static_cast<unsigned char>(*in++)];
    }
    if (extra == 0)
        return bytes;
    QByteArray utf8(bytes.size() + extra, Qt::Uninitialized);
    char* out = utf8.data();
    for (const char* in = begin; in < end;) {
        if (end - in >= 8 && eightAscii(in)) {
            std::memcpy(out, in, 8);
            in += 8;
            out += 8;
            continue;
        }
        const char16_t ch = windows1252Char(static_cast<unsigned char>(*in));
        if (ch < 0x80) {
            *out++ = *in;
        } else if (ch < 0x800) {
            *out++ = char(0xC0 | (ch >> 6));
            *out++ = char(0x80 | (ch & 0x3F));
        } else {
            *out++ = char(0xE0 | (ch >> 12));
            *out++ = char(0x80 | ((ch >> 6) & 0x3F));
            *out++ = char(0x80 | (ch & 0x3F));
        }
        ++in;
    }
    return utf8;
}

} // namespace library
