#include "output/Shaping.h"

namespace output {

namespace {

// Puts `head` in front of every CR-separated line in one pass.
QString prependToEveryLine(const QString& text, const QString& head) {
    if (head.isEmpty())
        return text;
    const qsizetype lines = text.count(u'\r') + 1;
    QString out;
    out.reserve(text.size() + lines * head.size());
    out += head;
    qsizetype from = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        out += QStringView(text).mid(from, cr + 1 - from);
        out += head;
        from = cr + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

QString shapeText(const QString& text, int level, bool prefixOn, const QString& prefix) {
    const QString indent(kIndentStep * qBound(0, level, kLevelCount - 1), u' ');
    // The prefix stands before the indentation, so both go in as one head in one pass.
    return prependToEveryLine(text, prefixOn ? prefix + indent : indent);
}

} // namespace output
