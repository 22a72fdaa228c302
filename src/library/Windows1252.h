#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace library {

namespace detail {
// 0x80 to 0x9F are the only bytes where code page 1252 differs from Latin-1. The five bytes that the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep the C1 control character of the same code,
// so that nothing of a file is lost.
inline constexpr char16_t kHighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct Windows1252Table {
    char16_t chars[256];
    constexpr Windows1252Table()
        : chars() {
        for (int b = 0; b < 256; ++b)
            chars[b] = (b >= 0x80 && b < 0xA0) ? kHighControlRange[b - 0x80] : char16_t(b);
    }
};
inline constexpr Windows1252Table kWindows1252;
} // namespace detail

// One byte of code page 1252 as a character. Qt's name-based decoder handles the code page only when Qt
// was built with ICU; a table keeps the program independent of that and costs one lookup a byte.
inline char16_t windows1252Char(unsigned char byte) {
    return detail::kWindows1252.chars[byte];
}

QString decodeWindows1252(const QByteArray& bytes);
// The same characters as UTF-8, straight from the bytes (no UTF-16 copy between). Bytes of ASCII only are
// their own UTF-8: they come back shared, not copied.
QByteArray windows1252ToUtf8(const QByteArray& bytes);

} // namespace library
