#include "library/TemplateText.h"

#include <cstdint>
#include <cstring>

#include <QStringDecoder>

#include "library/ObjectNames.h"
#include "library/Placeholders.h"
#include "library/TemplateEncoding.h"
#include "library/TextReplace.h"
#include "library/Windows1252.h"

namespace library {

QString fillUser(QString text) {
    for (const Placeholder& p : kPlaceholders)
        if (p.when == FilledWhen::Reading)
            text =
                replaceAllIgnoringCase(std::move(text), latin1(p.tag), QString::fromLatin1(latin1(p.value)));
    return text;
}

QString withRecupShown(QString text) {
    for (const Placeholder& p : kPlaceholders)
        if (p.when == FilledWhen::Copying)
            text = replaceAllIgnoringCase(std::move(text), latin1(p.tag),
                                          QString::fromLatin1(latin1(p.shownAs)));
    return text;
}

namespace {

// `tag` in any letter case, read on the file's bytes; gives the number of bytes matched, or 0. No byte of
// code page 1252 other than the ASCII letters folds to an ASCII letter, so this finds exactly what a
// case-insensitive search of the text finds. In UTF-8 two characters more do: the long s (U+017F, bytes
// C5 BF) folds to s, the Kelvin sign (U+212A, bytes E2 84 AA) to k.
template <bool Utf8>
qsizetype tagAt(std::string_view tag, const unsigned char* at, const unsigned char* end) {
    const unsigned char* p = at;
    for (const char t : tag) {
        const auto lower = static_cast<unsigned char>(t >= 'A' && t <= 'Z' ? t | 0x20 : t);
        if (p == end)
            return 0;
        if (Utf8 && lower == 's' && *p == 0xC5 && end - p >= 2 && p[1] == 0xBF) {
            p += 2;
            continue;
        }
        if (Utf8 && lower == 'k' && *p == 0xE2 && end - p >= 3 && p[1] == 0x84 && p[2] == 0xAA) {
            p += 3;
            continue;
        }
        if ((*p >= 'A' && *p <= 'Z' ? *p | 0x20 : *p) != lower)
            return 0;
        ++p;
    }
    return p - at;
}

// The placeholder filled at reading whose tag begins at `at`, with the bytes it takes; nullptr when none.
template <bool Utf8>
const Placeholder* readingTagAt(const unsigned char* at, const unsigned char* end, qsizetype& matched) {
    for (const Placeholder& p : kPlaceholders) {
        if (p.when != FilledWhen::Reading)
            continue;
        matched = tagAt<Utf8>(p.tag, at, end);
        if (matched > 0)
            return &p;
    }
    return nullptr;
}

struct StopTable {
    bool stops[256];
    constexpr StopTable()
        : stops() {
        stops[int('\r')] = stops[int('\n')] = stops[int('<')] = true;
    }
};
constexpr StopTable kStopsDecoding;

// True when none of the eight bytes is CR, LF, "<" or above 0x7F: each then decodes to itself.
inline bool eightPlainAsciiBytes(const unsigned char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto hasByte = [&](unsigned char c) {
        const std::uint64_t x = word ^ (ones * c);
        return ((x - ones) & ~x & highs) != 0;
    };
    return (word & highs) == 0 && !hasByte('\r') && !hasByte('\n') && !hasByte('<');
}

} // namespace

QByteArray withRecupShownUtf8(QByteArray utf8) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.constData());
    const auto* const end = begin + utf8.size();
    QByteArray out;
    const unsigned char* copied = begin;
    for (const unsigned char* at = begin; at < end; ++at) {
        if (*at != '<')
            continue;
        for (const Placeholder& p : kPlaceholders) {
            if (p.when != FilledWhen::Copying)
                continue;
            const qsizetype matched = tagAt<true>(p.tag, at, end);
            if (matched == 0)
                continue;
            if (out.isNull())
                out.reserve(utf8.size());
            out.append(reinterpret_cast<const char*>(copied), at - copied);
            out.append(p.shownAs.data(), qsizetype(p.shownAs.size()));
            copied = at + matched;
            at = copied - 1;
            break;
        }
    }
    if (out.isNull())
        return utf8;
    out.append(reinterpret_cast<const char*>(copied), end - copied);
    return out;
}

namespace {

// Decodes, brings line breaks to CR, fills the placeholders filled at reading and, with a non-empty head,
// puts the head in front of every line: one pass over the file's bytes into one buffer. In UTF-8 the runs of
// non-ASCII bytes go to Qt's decoder whole; none of the bytes this loop looks for (CR, LF, "<") can occur
// inside such a run.
template <bool Utf8> QString decodeFillAndPrefix(QByteArrayView fileBytes, QStringView head) {
    const auto* in = reinterpret_cast<const unsigned char*>(fileBytes.data());
    const auto* const end = in + fileBytes.size();
    // An upper bound of the line breaks (CR LF counts twice), for the buffer's size; a branch-free loop
    // that the compiler vectorises.
    qsizetype breaks = 0;
    if (!head.isEmpty())
        for (const auto* b = in; b < end; ++b)
            breaks += (*b == '\r') | (*b == '\n');
    // The placeholder table bounds what filling adds (filledSizeBound); the heads come on top.
    QString text(filledSizeBound(fileBytes.size()) + (breaks + 1) * head.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto putHead = [&out, head] {
        if (head.isEmpty())
            return;
        std::memcpy(out, head.utf16(), head.size() * sizeof(char16_t));
        out += head.size();
    };
    // Stateless: each run is decoded alone (a sequence cut by an ASCII byte is invalid either way); a mark
    // inside the text is a character like any other.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    putHead();
    while (in < end) {
        // Most bytes are plain ASCII: eight at a time while none of them needs a look.
        while (end - in >= 8 && eightPlainAsciiBytes(in)) {
            for (int k = 0; k < 8; ++k)
                out[k] = in[k];
            in += 8;
            out += 8;
        }
        if (in == end)
            break;
        if (!kStopsDecoding.stops[*in]) {
            if (Utf8 && *in >= 0x80) {
                const auto* runEnd = in + 1;
                while (runEnd < end && *runEnd >= 0x80)
                    ++runEnd;
                out = reinterpret_cast<char16_t*>(
                    utf8.appendToBuffer(reinterpret_cast<QChar*>(out),
                                        QByteArrayView(reinterpret_cast<const char*>(in), runEnd - in)));
                in = runEnd;
            } else {
                *out++ = windows1252Char(*in++);
            }
            continue;
        }
        if (*in != '<') {
            *out++ = u'\r';
            in += (*in == '\r' && in + 1 < end && in[1] == '\n') ? 2 : 1;
            putHead();
        } else if (qsizetype matched = 0; const Placeholder* tag = readingTagAt<Utf8>(in, end, matched)) {
            for (const char c : tag->value)
                *out++ = char16_t(static_cast<unsigned char>(c));
            in += matched;
        } else {
            *out++ = u'<';
            ++in;
        }
    }
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

QString decodeFillAndPrefix(const QByteArray& fileBytes, QStringView head) {
    const TemplateEncoding encoding = templateEncoding(fileBytes);
    const QByteArrayView content = QByteArrayView(fileBytes).sliced(encoding.markLength);
    return encoding.utf8 ? decodeFillAndPrefix<true>(content, head)
                         : decodeFillAndPrefix<false>(content, head);
}

} // namespace

QString templateText(const QByteArray& fileBytes) {
    return decodeFillAndPrefix(fileBytes, {});
}

QString shapedTemplateText(const QByteArray& fileBytes, QStringView head) {
    return decodeFillAndPrefix(fileBytes, head);
}

QString fillUserAfterShaping(QString shaped, QStringView head) {
    // The template's own "<User>" were filled before the shaping, and a fill leaves none behind; a new one
    // can only begin with a "<" of a head.
    return head.contains(u'<') ? fillUser(std::move(shaped)) : shaped;
}

bool isReadableTemplateName(const QString& name) {
    return nameRefusal(name).isEmpty();
}

QString windowTitleAfterReading(const QString& longVersion, const QString& name) {
    if (isSeparatorTitleName(name))
        return longVersion;
    return longVersion + QLatin1String(" : ") + objectTitle(name);
}

} // namespace library
