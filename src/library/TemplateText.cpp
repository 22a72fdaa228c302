#include "library/TemplateText.h"

#include "library/ObjectNames.h"
#include "library/Windows1252.h"

namespace library {

QString toCrLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(u'\n', u'\r');
    return text;
}

QString fillUser(QString text) {
    return text.replace(kUserPlaceholder, kUserValue, Qt::CaseInsensitive);
}

QString withRecupShown(QString text) {
    return text.replace(kRecupPlaceholder, kRecupShownAs, Qt::CaseInsensitive);
}

QString templateText(const QByteArray& fileBytes) {
    return fillUser(toCrLineBreaks(decodeWindows1252(fileBytes)));
}

bool isReadableTemplateName(const QString& name) {
    return name.startsWith(u'F', Qt::CaseInsensitive) &&
           name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

QString windowTitleAfterReading(const QString& longVersion, const QString& name) {
    if (isSeparatorTitleName(name))
        return longVersion;
    return longVersion + QLatin1String(" : ") + objectTitle(name);
}

} // namespace library
