#include "library/LibraryProblems.h"

#include <algorithm>
#include <QHash>

#include "library/ObjectNames.h"
#include "library/TemplateEncoding.h"

namespace library {

namespace {

bool undefinedInWindows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

QString lineProblem(qsizetype line, const QString& text) {
    return QStringLiteral("line %1: %2").arg(line).arg(text);
}

} // namespace

QStringList templateProblems(QByteArrayView bytes) {
    QStringList problems;
    const TemplateEncoding encoding = templateEncoding(bytes);
    const QByteArrayView body = bytes.sliced(encoding.markLength);

    // Line endings and, for Windows-1252, the undefined bytes: one pass over the bytes.
    qsizetype crlf = 0, lf = 0, cr = 0;
    qsizetype line = 1;
    qsizetype undefinedLine = 0; // the last line already reported
    QStringList undefinedBytes;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte == '\r') {
            if (i + 1 < body.size() && body[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
            ++line;
        } else if (byte == '\n') {
            ++lf;
            ++line;
        } else if (!encoding.utf8 && undefinedInWindows1252(byte) && undefinedLine != line) {
            undefinedLine = line;
            undefinedBytes << lineProblem(line, QStringLiteral("byte 0x%1 is undefined in Windows-1252")
                                                    .arg(QString::number(byte, 16).toUpper()));
        }
    }
    if (int(crlf > 0) + int(lf > 0) + int(cr > 0) > 1)
        problems << QStringLiteral("mixed line endings (%1 CR+LF, %2 LF, %3 CR)").arg(crlf).arg(lf).arg(cr);
    problems += undefinedBytes;

    return problems;
}

QList<NamedProblem> nameClashes(const QStringList& names, bool languageFolder) {
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), objectNameLess);
    QList<NamedProblem> problems;
    QHash<QString, QString> byFolded;
    QHash<QString, QString> byKey;
    for (const QString& name : sorted) {
        // Bytes that are no UTF-8 come from the file system as replacement characters: such a name can be
        // neither shown nor opened as it is.
        if (name.contains(QChar::ReplacementCharacter))
            problems.append({name, QStringLiteral("the name is not valid UTF-8 (its bad bytes show as "
                                                  "\"\uFFFD\"): rename it")});
        const QString composed = name.normalized(QString::NormalizationForm_C);
        const QString folded = composed.toCaseFolded();
        if (byFolded.contains(folded)) {
            const QString other = byFolded.value(folded);
            problems.append(
                {name, other.normalized(QString::NormalizationForm_C) == composed
                           ? QStringLiteral("differs only in Unicode normalisation from \"%1\"").arg(other)
                           : QStringLiteral("differs only in letter case from \"%1\"").arg(other)});
            continue;
        }
        byFolded.insert(folded, name);
        if (!languageFolder || !isListedName(name))
            continue;
        const QString key = name.left(4).toCaseFolded();
        if (byKey.contains(key))
            problems.append(
                {name,
                 QStringLiteral("has the sort key \"%1\" of \"%2\"").arg(name.left(4), byKey.value(key))});
        else
            byKey.insert(key, name);
    }
    return problems;
}

} // namespace library
