/*
 * Converts UTF-8 to Latin-1 one sequence at a time, taking each sequence's length from its lead
 * byte.
 */
#include "keeper/Latin1.h"

namespace keeper {

std::string latin1FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const auto isContinuation = [&](std::size_t i) { return i < utf8.size() && (byte(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 1;
        // C2–DF start two-byte sequences, E0–EF three, F0–F7 four; any other byte counts alone.
        if (lead >= 0xC2 && lead < 0xE0)
            length = 2;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3;
        else if (lead >= 0xF0 && lead < 0xF8)
            length = 4;
        std::size_t valid = 1;
        // Only continuation bytes actually present are counted, so a cut-off sequence never
        // swallows the next lead byte.
        while (valid < length && isContinuation(i + valid))
            ++valid;
        // Only C2 or C3 pairs reach U+0080–U+00FF: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        if (lead < 0x80)
            out += static_cast<char>(lead);
        else if (length == 2 && valid == 2 && lead <= 0xC3)
            out += static_cast<char>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
        else
            out += '?';
        // Step is at least 1; lone C3 then 'A' yields "?A".
        i += valid;
    }
    return out;
}

} // namespace keeper
