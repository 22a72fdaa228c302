/*
 * Converts names to a one-line form and back. escapedName replaces each character that needsEscape
 * picks with a backslash escape. unescapedName reads those escapes back and copies any other
 * backslash as it stands. Both return their input untouched when there is nothing to convert,
 * which one scan of the name decides.
 */
#include "cli/NameEscape.h"

#include <algorithm>

namespace cli {

namespace {
// The backslash is escaped too, so a backslash that belongs to a name can never be read back as
// the start of an escape.
bool needsEscape(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator || c == u'\\';
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The value of `digits` hexadecimal digits at `from`, or -1.
int hexAt(const QString& text, qsizetype from, int digits) {
    // A cut-off escape gives -1, such as "\x4" at the very end of the text, and its backslash then
    // stays literal.
    if (from + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexValue(text.at(from + i));
        if (digit < 0)
            return -1;
        // Digits are read most significant first, so "1f" gives 1 × 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

QString escapedName(const QString& name) {
    if (std::none_of(name.cbegin(), name.cend(), needsEscape))
        return name;
    QString escaped;
    for (const QChar c : name) {
        if (!needsEscape(c))
            escaped += c;
        else if (c == u'\\')
            escaped += QLatin1String("\\\\");
        else if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else if (c == u'\t')
            escaped += QLatin1String("\\t");
        else if (c.unicode() <= 0xff)
            escaped += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'));
        else
            escaped += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'));
    }
    return escaped;
}

QString unescapedName(const QString& typed) {
    if (!typed.contains(u'\\'))
        return typed;
    QString name;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        const QChar next = i + 1 < typed.size() ? typed.at(i + 1) : QChar();
        int value = -1;
        qsizetype length = 2;
        if (c == u'\\') {
            if (next == u'\\')
                value = '\\';
            else if (next == u'n')
                value = '\n';
            else if (next == u'r')
                value = '\r';
            else if (next == u't')
                value = '\t';
            else if (next == u'x' && (value = hexAt(typed, i + 2, 2)) >= 0)
                length = 4;
            else if (next == u'u' && (value = hexAt(typed, i + 2, 4)) >= 0)
                length = 6;
        }
        // The value stays -1 for a backslash before any other character, or for a backslash at the
        // end, where next is a null QChar. Only the backslash is then copied, and the character
        // after it is read on the next turn.
        if (value < 0) {
            name += c;
            continue;
        }
        name += QChar(char16_t(value));
        // The loop adds one more, so an escape of length 4 such as "\x0a" moves past all four of
        // its characters.
        i += length - 1;
    }
    return name;
}

} // namespace cli
