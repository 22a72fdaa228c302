// The template pipeline on any file and any former clipboard text: the one-pass code the program runs
// must give what the plain rules give, step by step.
#include <algorithm>
#include <cstdint>
#include <QString>
#include <QStringDecoder>

#include "FuzzCheck.h"
#include "library/Placeholders.h"
#include "library/TemplateText.h"
#include "library/Windows1252.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"

namespace {

// Each placeholder of the table filled `when` replaced by `by(p)`, with Qt's own replace.
template <typename By> QString plainFill(QString text, library::FilledWhen when, By by) {
    for (const library::Placeholder& p : library::kPlaceholders)
        if (p.when == when)
            text.replace(library::latin1(p.tag), by(p), Qt::CaseInsensitive);
    return text;
}

QString plainFillReading(const QString& text) {
    return plainFill(text, library::FilledWhen::Reading,
                     [](const library::Placeholder& p) { return QString(library::latin1(p.value)); });
}

// A mark makes the file UTF-8; so does valid UTF-8 with a byte above 0x7F; the rest is code page 1252.
QString plainDecode(const QByteArray& bytes) {
    // Stateless: a cut sequence at the end is an error; the mark is not skipped by the decoder.
    const auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8, flags).decode(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    const QString text = utf8.decode(bytes);
    const bool nonAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
    return nonAscii && !utf8.hasError() ? text : library::decodeWindows1252(bytes);
}

// The rules as written, with Qt's own replace.
QString plainTemplateText(const QByteArray& bytes) {
    QString text = plainDecode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(u'\n', u'\r');
    return plainFillReading(text);
}

QString plainShape(QString text, int level, bool prefixOn, const QString& prefix) {
    const QString indent(3 * level, u' ');
    QString r = indent + text.replace(QLatin1String("\r"), QLatin1String("\r") + indent);
    if (prefixOn)
        r = prefix + r.replace(QLatin1String("\r"), QLatin1String("\r") + prefix);
    return r;
}

QString plainCopy(QString t, output::LineEnding ending, bool merge, const QString& former) {
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(u'\n', u'\r');
    if (ending == output::LineEnding::CRLF)
        t.replace(QLatin1String("\r"), QLatin1String("\r\n"));
    if (ending == output::LineEnding::LF)
        t.replace(u'\r', u'\n');
    return plainFill(t, library::FilledWhen::Copying,
                     [&](const library::Placeholder&) { return merge ? former : QString(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // Byte 0: level and switches; byte 1: prefix length; then the prefix (UTF-8), the former clipboard
    // text (UTF-8, up to the first NUL) and the file's bytes.
    const int level = data[0] & 7;
    const bool prefixOn = data[0] & 8;
    const bool merge = data[0] & 16;
    const auto ending = output::LineEnding((data[0] >> 5) % 3);
    size_t at = 2;
    const size_t prefixLength = std::min<size_t>(data[1] % 16, size - at);
    const QString prefix =
        QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(prefixLength));
    at += prefixLength;
    const QByteArray rest(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    const qsizetype nul = rest.indexOf('\0');
    const QString former = QString::fromUtf8(nul < 0 ? QByteArray() : rest.left(nul));
    const QByteArray file = nul < 0 ? rest : rest.mid(nul + 1);

    const QString text = library::templateText(file);
    FUZZ_CHECK(text == plainTemplateText(file));

    const QString shapedByRule = plainShape(text, level, prefixOn, prefix);
    FUZZ_CHECK(output::shapeText(text, level, prefixOn, prefix) == shapedByRule);
    const QString head = output::lineHead(level, prefixOn, prefix);
    const QString shaped = library::shapedTemplateText(file, head);
    FUZZ_CHECK(shaped == shapedByRule);

    const QString toCopy = library::fillUserAfterShaping(shaped, head);
    FUZZ_CHECK(toCopy == plainFillReading(shaped));
    FUZZ_CHECK(library::withRecupShown(shaped) ==
               plainFill(shaped, library::FilledWhen::Copying,
                         [](const library::Placeholder& p) { return QString(library::latin1(p.shownAs)); }));

    FUZZ_CHECK(output::clipboardTextFor(toCopy, ending, merge, former) ==
               plainCopy(toCopy, ending, merge, former));
    return 0;
}
