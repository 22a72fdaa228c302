#include "library/TemplateEncoding.h"

#include <cstdint>
#include <cstring>

namespace library {

namespace {

// The first byte above 0x7F, eight bytes at a time: most templates are plain ASCII and end the search
// here, without a validation pass.
qsizetype firstNonAscii(QByteArrayView bytes) {
    const char* const data = bytes.data();
    qsizetype at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; at < bytes.size(); ++at)
        if (static_cast<unsigned char>(data[at]) >= 0x80)
            return at;
    return -1;
}

} // namespace

TemplateEncoding templateEncoding(QByteArrayView fileBytes) {
    if (fileBytes.startsWith("\xEF\xBB\xBF"))
        return {true, 3};
    const qsizetype first = firstNonAscii(fileBytes);
    // What comes before the first such byte is ASCII, valid in any case.
    return {first >= 0 && fileBytes.sliced(first).isValidUtf8(), 0};
}

} // namespace library
