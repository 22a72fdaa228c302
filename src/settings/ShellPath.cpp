#include "settings/ShellPath.h"

namespace settings {

namespace {
// Characters no POSIX shell (nor bash or zsh) gives a meaning anywhere in a word.
bool isPlain(QChar c) {
    if (c.unicode() >= 0x80)
        return c.isLetterOrNumber() || c.isMark();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"_@%+=:,./-").contains(c);
}
} // namespace

QString shellWord(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("''"); // still one word
    QString word;
    word.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == u'\n')
            word += QLatin1String("'\n'");
        else if (isPlain(c))
            word += c;
        else
            word += u'\\' + QString(c);
    }
    return word;
}

} // namespace settings
