#include "library/TextReplace.h"

namespace library {

namespace {

// Letter case ignored as QString compares it. Runs at every '<' of a large template, so plain ASCII, the
// only case that occurs in practice, is compared here; anything else is left to Qt's case folding.
bool matchesIgnoringCase(QStringView text, QLatin1String needle) {
    if (text.size() < needle.size())
        return false;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.left(needle.size()).compare(needle, Qt::CaseInsensitive) == 0;
        const auto n = static_cast<unsigned char>(needle[i].toLatin1());
        const auto lower = [](char16_t x) { return (x >= u'A' && x <= u'Z') ? char16_t(x | 0x20) : x; };
        if (lower(c) != lower(n))
            return false;
    }
    return true;
}

} // namespace

QString replaceAllIgnoringCase(QString text, QLatin1String needle, QStringView replacement) {
    Q_ASSERT(!needle.isEmpty() && QChar(needle.front()).toLower() == QChar(needle.front()).toUpper());
    const QChar first = QLatin1Char(needle.front());
    const QStringView view(text);
    QString out;
    qsizetype copiedUpTo = 0;
    for (qsizetype at = view.indexOf(first); at >= 0; at = view.indexOf(first, at)) {
        if (!matchesIgnoringCase(view.mid(at), needle)) {
            ++at;
            continue;
        }
        if (out.isNull())
            out.reserve(text.size() + replacement.size());
        out += view.mid(copiedUpTo, at - copiedUpTo);
        out += replacement;
        at += needle.size();
        copiedUpTo = at;
    }
    if (out.isNull())
        return text; // nothing replaced: no copy made
    out += view.mid(copiedUpTo);
    return out;
}

} // namespace library
