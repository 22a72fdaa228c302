// The object-name rules on any list of names: listing, order, titles.
#include <cstdint>
#include <QStringList>

#include "FuzzCheck.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList names =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    const QList<library::ObjectRow> rows = library::objectRows(names);

    qsizetype listed = 0;
    for (const QString& name : names)
        listed += library::isListedName(name);
    FUZZ_CHECK(rows.size() == listed);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& name = rows[i].fileName;
        FUZZ_CHECK(name.size() >= 5 && name.at(4) == u'-');
        FUZZ_CHECK(names.contains(name));
        if (i > 0)
            FUZZ_CHECK(!library::objectNameLess(name, rows[i - 1].fileName));
        const QString expected = name.mid(4, 8) == QLatin1String("--------") ? library::kSeparatorRowText
                                 : name.size() < 9                           ? QString()
                                                                             : name.mid(5, name.size() - 9);
        FUZZ_CHECK(rows[i].text == expected);
        const QString title = library::windowTitleAfterReading(QStringLiteral("V"), name);
        FUZZ_CHECK(title.startsWith(QLatin1String("V")));
        library::isReadableTemplateName(name);
    }
    return 0;
}
