#include "output/CopyTransform.h"

#include "library/Placeholders.h"

namespace output {

bool isMergeCaption(const QString& caption) {
    return caption.compare(kPlainCaption, Qt::CaseInsensitive) != 0;
}

QString clipboardTextFor(const QString& shapedText, LineEnding ending, bool merge,
                         const QString& formerText) {
    // One pass does it all: a placeholder holds no line break, so converting the line breaks first or
    // replacing the placeholders first finds the same placeholders, and text put in is never searched.
    const QLatin1String eol = lineEndingChoice(ending).bytes;
    const QStringView insert = merge ? QStringView(formerText) : QStringView();

    QString out;
    out.reserve(shapedText.size() + (ending == LineEnding::CRLF ? shapedText.size() / 16 : 0));
    const QChar* p = shapedText.constData();
    const QChar* const end = p + shapedText.size();
    const QChar* run = p;
    while (p < end) {
        const char16_t c = p->unicode();
        if (c != u'\r' && c != u'\n' && c != u'<') {
            ++p;
            continue;
        }
        out.append(run, p - run);
        if (c == u'\r') {
            out += eol;
            p += (p + 1 < end && p[1] == u'\n') ? 2 : 1;
        } else if (c == u'\n') {
            out += eol;
            ++p;
        } else if (const qsizetype length = library::copyTagAt(QStringView(p, end - p))) {
            out += insert;
            p += length;
        } else {
            out += *p++;
        }
        run = p;
    }
    out.append(run, p - run);
    return out;
}

} // namespace output
