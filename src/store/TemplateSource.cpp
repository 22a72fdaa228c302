#include "store/TemplateSource.h"

#include <array>
#include <QStringDecoder>

#include "library/TemplateEncoding.h"
#include "library/Windows1252.h"

namespace store {

namespace {
constexpr char kMark[] = "\xEF\xBB\xBF";

// Windows-1252's bytes by character: the reverse of the window's own table, so a text read with it is
// written back to the same bytes.
struct ReverseTable {
    std::array<short, 0x10000> bytes{};
    ReverseTable() {
        bytes.fill(-1);
        for (int b = 0; b < 256; ++b)
            bytes[library::windows1252Char(static_cast<unsigned char>(b))] = short(b);
    }
};

const ReverseTable& reverseTable() {
    static const ReverseTable table;
    return table;
}
} // namespace

namespace {
// What a new line takes (the file's most common break) and whether the file holds more than one kind.
void readLineBreaks(const QByteArray& bytes, TemplateSource& source) {
    qsizetype crlf = 0;
    qsizetype cr = 0;
    qsizetype lf = 0;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    for (; p < end; ++p) {
        if (*p == '\r') {
            if (p + 1 < end && p[1] == '\n') {
                ++crlf;
                ++p;
            } else {
                ++cr;
            }
        } else if (*p == '\n') {
            ++lf;
        }
    }
    source.mixedBreaks = (crlf > 0) + (cr > 0) + (lf > 0) > 1;
    // CR LF also when the file has no break at all, as the samples.
    if (crlf >= cr && crlf >= lf)
        source.newLine = LineBreak::CRLF;
    else
        source.newLine = cr >= lf ? LineBreak::CR : LineBreak::LF;
}

// A second mark after the mark is a character of the text, as the window shows it (fromUtf8 would drop it,
// and a save would lose it).
QString decodeUtf8KeepingMark(QByteArrayView content) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(content);
}
} // namespace

TemplateSource decodeTemplate(const QByteArray& bytes) {
    TemplateSource source;
    const library::TemplateEncoding rule = library::templateEncoding(bytes);
    if (rule.utf8) {
        source.encoding = rule.markLength > 0 ? TextEncoding::Utf8WithMark : TextEncoding::Utf8;
        const QByteArrayView content = QByteArrayView(bytes).sliced(rule.markLength);
        source.text = decodeUtf8KeepingMark(content);
        source.exact = content.isValidUtf8();
    } else {
        source.encoding = TextEncoding::Windows1252;
        source.text = library::decodeWindows1252(bytes);
    }
    readLineBreaks(bytes, source);
    return source;
}

TemplateUtf8 decodeTemplateUtf8(const QByteArray& bytes) {
    TemplateUtf8 result;
    const library::TemplateEncoding rule = library::templateEncoding(bytes);
    if (rule.utf8) {
        result.form.encoding = rule.markLength > 0 ? TextEncoding::Utf8WithMark : TextEncoding::Utf8;
        // The rule found the unmarked file valid already.
        const QByteArrayView content = QByteArrayView(bytes).sliced(rule.markLength);
        result.form.exact = rule.markLength == 0 || content.isValidUtf8();
        // Valid UTF-8 is its own text (a second mark included); only bad bytes after a mark go through the
        // decoder, which reads them as U+FFFD as the window shows them.
        result.utf8 = !result.form.exact     ? decodeUtf8KeepingMark(content).toUtf8()
                      : rule.markLength == 0 ? bytes
                                             : content.toByteArray();
    } else {
        result.form.encoding = TextEncoding::Windows1252;
        result.utf8 = library::windows1252ToUtf8(bytes);
    }
    readLineBreaks(bytes, result.form);
    return result;
}

EncodedText encodeTemplate(const QString& text, TextEncoding encoding) {
    EncodedText result;
    if (encoding != TextEncoding::Windows1252) {
        // UTF-16 that is not well formed (a lone surrogate) has no UTF-8 form.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                result.unencodable.append(i);
        }
        if (!result.ok())
            return result;
        result.bytes = text.toUtf8();
        if (encoding == TextEncoding::Utf8WithMark)
            result.bytes.prepend(kMark);
        return result;
    }
    const ReverseTable& table = reverseTable();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const short b = table.bytes[text.at(i).unicode()];
        if (b < 0)
            result.unencodable.append(i);
        else
            *out++ = char(b);
    }
    if (result.ok()) {
        result.bytes = bytes;
        result.readsBackAsOther = library::templateEncoding(result.bytes).utf8;
    }
    return result;
}

QString misreadingText(const QString& text, const QByteArray& bytes) {
    const QStringList mine = text.split(u'\n');
    const QStringList read = decodeTemplate(bytes).text.split(u'\n');
    for (qsizetype i = 0; i < mine.size(); ++i) {
        const QString shown = i < read.size() ? read.at(i) : QString();
        if (shown != mine.at(i))
            return QStringLiteral("« %1 » serait relu « %2 »")
                .arg(mine.at(i).trimmed().left(60), shown.trimmed().left(60));
    }
    return {};
}

QString unencodableText(const QString& text, const QList<qsizetype>& positions, int most) {
    QStringList parts;
    for (int i = 0; i < positions.size() && i < most; ++i) {
        const qsizetype at = positions.at(i);
        const qsizetype line = QStringView(text).left(at).count(u'\n') + 1;
        QString character = text.at(at);
        char32_t code = text.at(at).unicode();
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            character += text.at(at + 1);
            code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        }
        parts.append(QStringLiteral("« %1 » (U+%2) ligne %3")
                         .arg(character)
                         .arg(uint(code), 4, 16, QChar(u'0'))
                         .arg(line));
    }
    QString said = parts.join(QStringLiteral(", "));
    if (positions.size() > most)
        said += QStringLiteral(" et %1 autres").arg(positions.size() - most);
    return said;
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf8WithMark:
        return QStringLiteral("UTF-8 avec BOM");
    }
    return {};
}

QString lineBreakName(LineBreak lineBreak) {
    switch (lineBreak) {
    case LineBreak::CRLF:
        return QStringLiteral("CR+LF");
    case LineBreak::CR:
        return QStringLiteral("CR");
    case LineBreak::LF:
        return QStringLiteral("LF");
    }
    return {};
}

} // namespace store
