/*
 * Reads and writes the preferences text. Decoding picks UTF-8 or Windows-1252; parsing pairs tags
 * with values by splitting the whole content on markers; formatting writes the three entries back
 * in the same marker form. Only the three known tags fill fields, and the others stay unset.
 */
#include "settings/Preferences.h"

#include <QStringDecoder>
#include <QStringList>

#include "library/Windows1252.h"

namespace settings {

namespace {

QString beforeFirst(const QString& field, QLatin1String marker) {
    const qsizetype at = field.indexOf(marker);
    return at < 0 ? field : field.left(at);
}

} // namespace

Preferences parsePreferences(const QString& content) {
    // Both splits run over the whole content, so piece k of each list pairs tag k with value k.
    // Example: "==(A)==>1<==" splits into "", "A)==>1<==" and into "==(A)", "1<==", which gives
    // tag A and value 1.
    const QStringList tagFields = content.split(QLatin1String("==("));
    const QStringList valueFields = content.split(QLatin1String("==>"));
    Preferences prefs;
    // Field 0 is whatever stands before the first tag marker.
    for (qsizetype k = 1; k < tagFields.size(); ++k) {
        const QString tag = beforeFirst(tagFields.at(k), QLatin1String(")=="));
        const QString value =
            k < valueFields.size() ? beforeFirst(valueFields.at(k), QLatin1String("<==")) : QString();
        if (tag.compare(QLatin1String("Categorie"), Qt::CaseInsensitive) == 0)
            prefs.category = value;
        if (tag.compare(QLatin1String("SousCategorie"), Qt::CaseInsensitive) == 0)
            prefs.language = value;
        if (tag.compare(QLatin1String("PrefixeCar"), Qt::CaseInsensitive) == 0)
            prefs.prefix = value;
    }
    return prefs;
}

QString preferencesText(const QByteArray& content) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(content);
    return utf8.hasError() ? library::decodeWindows1252(content) : text;
}

QString formatPreferences(const QString& category, const QString& language, const QString& prefix) {
    return QLatin1String("==(Categorie)==>") + category + QLatin1String("<==\n") +
           QLatin1String("==(SousCategorie)==>") + language + QLatin1String("<==\n") +
           QLatin1String("==(PrefixeCar)==>") + prefix + QLatin1String("<==\n");
}

} // namespace settings
