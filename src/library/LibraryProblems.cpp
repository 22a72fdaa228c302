#include "library/LibraryProblems.h"

#include <algorithm>
#include <QHash>

#include "library/ObjectNames.h"
#include "library/TemplateEncoding.h"
#include "library/Windows1252.h"

namespace library {

namespace {

QString lineProblem(qsizetype line, const QString& text) {
    return QStringLiteral("ligne %1 : %2").arg(line).arg(text);
}

// The code page's table leaves a byte without a character when it keeps the C1 control of the same code.
bool undefinedInWindows1252(unsigned char byte) {
    const char16_t c = windows1252Char(byte);
    return c >= 0x80 && c < 0xA0;
}

// A line that reads as French text written in UTF-8: letters and signs of Latin-1 and Latin Extended-A, the
// general punctuation and the euro. Windows-1252 bytes that chance into valid UTF-8 ("É" and a no-break space
// make C9 A0, "ɠ") fall outside.
bool looksWrittenInUtf8(QByteArrayView line) {
    bool wide = false;
    const QString text = QString::fromUtf8(line);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if (!((u >= 0xA0 && u < 0x180) || (u >= 0x2000 && u < 0x20D0)))
            return false;
        wide = true;
    }
    return wide;
}

// The first character past ASCII of a line written in UTF-8, and how the Windows-1252 reading shows it.
QString misreadExample(QByteArrayView line) {
    const QString text = QString::fromUtf8(line);
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; });
    const QString character = first == text.cend() ? QString() : QString(*first);
    return QStringLiteral("« %1 » s'affiche « %2 »").arg(character, decodeWindows1252(character.toUtf8()));
}

} // namespace

QStringList templateProblems(QByteArrayView bytes) {
    const TemplateEncoding encoding = templateEncoding(bytes);
    const QByteArrayView body = bytes.sliced(encoding.markLength);

    qsizetype crlf = 0, lf = 0, cr = 0;
    QStringList lineProblems;
    qsizetype utf8Line = 0;    // a Windows-1252 file: the first line written in UTF-8
    qsizetype notUtf8Line = 0; // and the first line that is no UTF-8
    QByteArrayView utf8LineBytes;
    qsizetype number = 1;
    for (qsizetype from = 0; from <= body.size(); ++number) {
        qsizetype end = from;
        while (end < body.size() && body[end] != '\r' && body[end] != '\n')
            ++end;
        const QByteArrayView line = body.sliced(from, end - from);
        // A multi-byte sequence never holds CR or LF: a line is UTF-8 or not on its own, as the whole is.
        const bool validUtf8 = line.isValidUtf8();
        if (line.contains('\0'))
            lineProblems << lineProblem(number, QStringLiteral("octet nul (0x00) : un texte n'en contient "
                                                               "pas, et le programme où l'on colle coupe "
                                                               "souvent la ligne à cet endroit"));
        if (encoding.markLength > 0 && !validUtf8)
            lineProblems << lineProblem(number, QStringLiteral("octets qui ne sont pas de l'UTF-8 après la "
                                                               "marque UTF-8 : la fenêtre et la copie les "
                                                               "remplacent par « \uFFFD », et l'éditeur "
                                                               "ouvre le gabarit en lecture seule"));
        if (!encoding.utf8) {
            const auto undefined = std::find_if(line.cbegin(), line.cend(), [](char byte) {
                return undefinedInWindows1252(static_cast<unsigned char>(byte));
            });
            if (undefined != line.cend())
                lineProblems << lineProblem(
                    number, QStringLiteral("l'octet 0x%1 n'a pas de caractère en Windows-1252")
                                .arg(QString::number(static_cast<unsigned char>(*undefined), 16).toUpper()));
            if (!validUtf8 && notUtf8Line == 0)
                notUtf8Line = number;
            if (validUtf8 && utf8Line == 0 && looksWrittenInUtf8(line)) {
                utf8Line = number;
                utf8LineBytes = line;
            }
        }
        if (end >= body.size())
            break;
        if (body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n') {
            ++crlf;
            from = end + 2;
        } else {
            ++(body[end] == '\r' ? cr : lf);
            from = end + 1;
        }
    }

    QStringList problems;
    if (int(crlf > 0) + int(lf > 0) + int(cr > 0) > 1)
        problems << QStringLiteral("fins de ligne mêlées (%1 CR+LF, %2 LF, %3 CR)").arg(crlf).arg(lf).arg(cr);
    // The reader takes a file for UTF-8 only when all of it is: one line of Windows-1252 and the lines
    // written in UTF-8 are read as Windows-1252 too.
    if (utf8Line > 0 && notUtf8Line > 0)
        problems << QStringLiteral(
                        "UTF-8 et Windows-1252 mêlés : la ligne %1 est en UTF-8, la ligne %2 non ; "
                        "tout le gabarit est lu en Windows-1252 et %3")
                        .arg(utf8Line)
                        .arg(notUtf8Line)
                        .arg(misreadExample(utf8LineBytes));
    return problems + lineProblems;
}

QList<NamedProblem> nameClashes(const QStringList& names, bool languageFolder) {
    QStringList sorted = names;
    sortObjectNames(sorted);
    QList<NamedProblem> problems;
    QHash<QString, QString> byFolded;
    QHash<QString, QString> byKey;
    QHash<QString, QString> byTitle;
    for (const QString& name : sorted) {
        // Bytes that are no UTF-8 come from the file system as replacement characters: such a name can be
        // neither shown nor opened as it is.
        if (name.contains(QChar::ReplacementCharacter))
            problems.append({name, QStringLiteral("le nom n'est pas de l'UTF-8 (ses octets fautifs "
                                                  "s'affichent « \uFFFD ») : renommez-le")});
        const QString composed = name.normalized(QString::NormalizationForm_C);
        const QString folded = composed.toCaseFolded();
        if (byFolded.contains(folded)) {
            const QString other = byFolded.value(folded);
            problems.append(
                {name,
                 other.normalized(QString::NormalizationForm_C) == composed
                     ? QStringLiteral("ne diffère de « %1 » que par la normalisation Unicode").arg(other)
                     : QStringLiteral("ne diffère de « %1 » que par la casse").arg(other)});
            continue;
        }
        byFolded.insert(folded, name);
        if (!languageFolder || !isListedName(name))
            continue;
        const QString key = name.left(4).toCaseFolded();
        if (byKey.contains(key))
            problems.append(
                {name,
                 QStringLiteral("a la clé de tri « %1 » de « %2 »").arg(name.left(4), byKey.value(key))});
        else
            byKey.insert(key, name);
        // Two rows of one title: `print` takes the first that matches, and the editor refuses a second.
        if (isSeparatorRowName(name))
            continue;
        const QString title = objectTitle(name);
        const QString foldedTitle = title.normalized(QString::NormalizationForm_C).toCaseFolded();
        if (byTitle.contains(foldedTitle))
            problems.append(
                {name, QStringLiteral("a le même titre que « %2 » : la liste montre deux fois « %1 » "
                                      "et `quipstack print` prend le premier")
                           .arg(title, byTitle.value(foldedTitle))});
        else
            byTitle.insert(foldedTitle, name);
    }
    return problems;
}

} // namespace library
