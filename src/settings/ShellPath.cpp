#include "settings/ShellPath.h"

namespace settings {

namespace {
// Characters no POSIX shell (nor bash or zsh) gives a meaning anywhere in a word.
bool isPlain(char32_t c) {
    if (c >= 0x80)
        return QChar::isLetterOrNumber(c) || QChar::isMark(c);
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           QStringView(u"_@%+=:,./-").contains(QChar(char16_t(c)));
}
} // namespace

QString shellWord(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("''"); // still one word
    QString word;
    word.reserve(path.size() + 8);
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A character outside the BMP is one character of two UTF-16 units: escaped whole, never split.
        const bool pair =
            path.at(i).isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(path.at(i), path.at(i + 1)) : path.at(i).unicode();
        const QStringView unit = QStringView(path).mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        if (c == U'\n')
            word += QLatin1String("'\n'");
        else if (isPlain(c))
            word += unit;
        else
            word += u'\\' + unit.toString();
    }
    return word;
}

} // namespace settings
