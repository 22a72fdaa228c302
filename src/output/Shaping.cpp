#include "output/Shaping.h"

#include <cstring>

namespace output {

namespace {

qsizetype countCarriageReturns(QStringView text) {
    qsizetype n = 0;
    for (const QChar c : text)
        n += c == u'\r'; // a loop the compiler vectorises
    return n;
}

} // namespace

// Writes the result once into a buffer of its final size.
QString prependToEveryLine(const QString& text, const QString& head) {
    if (head.isEmpty())
        return text;
    const QStringView in(text);
    QString out(text.size() + (countCarriageReturns(in) + 1) * head.size(), Qt::Uninitialized);
    QChar* o = out.data();
    const auto put = [&o](QStringView part) {
        if (part.isEmpty())
            return; // an empty view may have no data pointer at all
        std::memcpy(static_cast<void*>(o), part.data(), part.size() * sizeof(QChar));
        o += part.size();
    };
    put(head);
    qsizetype from = 0;
    for (qsizetype cr = in.indexOf(u'\r'); cr >= 0; cr = in.indexOf(u'\r', from)) {
        put(in.mid(from, cr + 1 - from)); // the CR stays with its line
        put(head);
        from = cr + 1;
    }
    put(in.mid(from));
    return out;
}

QString lineHead(int level, bool prefixOn, const QString& prefix) {
    const QString indent(kIndentStep * qBound(0, level, kLevelCount - 1), u' ');
    // The prefix stands before the indentation, so both go in as one head in one pass.
    return prefixOn ? prefix + indent : indent;
}

QString shapeText(const QString& text, int level, bool prefixOn, const QString& prefix) {
    return prependToEveryLine(text, lineHead(level, prefixOn, prefix));
}

} // namespace output
