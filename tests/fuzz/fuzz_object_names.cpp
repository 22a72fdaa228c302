// The object-name rules on any list of names: listing, order, titles.
#include <algorithm>
#include <cstdint>
#include <QStringList>

#include "FuzzCheck.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"

// Each input is read as UTF-8 and split at every line break, so empty and repeated names reach the
// rules too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList names =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    const QList<library::ObjectRow> rows = library::objectRows(names);

    // Rows must match isListedName one for one, duplicates included.
    qsizetype listed = 0;
    for (const QString& name : names)
        listed += library::isListedName(name);
    FUZZ_CHECK(rows.size() == listed);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& name = rows[i].fileName;
        // The rule counts characters (code points), not UTF-16 units: the oracle counts them its own way.
        const QList<uint> points = name.toUcs4();
        // Works on code points: a start past the end gives nothing, and a negative count runs to
        // the end.
        const auto mid = [&](qsizetype from, qsizetype count) {
            const qsizetype begin = std::min(from, points.size());
            const qsizetype end = count < 0 ? points.size() : std::min(begin + count, points.size());
            QString part;
            for (qsizetype k = begin; k < end; ++k) {
                const char32_t point = points.at(k);
                part += QString::fromUcs4(&point, 1);
            }
            return part;
        };
        FUZZ_CHECK(points.size() >= 5 && points.at(4) == u'-');
        FUZZ_CHECK(names.contains(name));
        // Compared only with the previous row, through !less, so equal neighbours pass.
        if (i > 0)
            FUZZ_CHECK(!library::objectNameLess(name, rows[i - 1].fileName));
        // Eight hyphens from the fifth point make a separator row; otherwise the text drops five
        // points in front and four behind: "F010-Boucle.txt" has 15 points, so mid(5, 6) gives
        // "Boucle".
        const QString expected = mid(4, 8) == QLatin1String("--------") ? library::kSeparatorRowText
                                 : points.size() < 9                    ? QString()
                                                                        : mid(5, points.size() - 9);
        FUZZ_CHECK(rows[i].text == expected);
        const QString title = library::windowTitleAfterReading(QStringLiteral("V"), name);
        FUZZ_CHECK(title.startsWith(QLatin1String("V")));
        // Result unused: the call only has to return on any listed name.
        library::isReadableTemplateName(name);
    }
    return 0;
}
