#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// "Velmo Quipstack.pref": entries "==(" tag ")==" "==>" value "<==", one per line as written.
namespace settings {

inline const QString kPreferencesFileName = QStringLiteral("Velmo Quipstack.pref");

// The file holds three short entries: a larger one is no file of ours and is read as missing (replaced at
// the next save), so that a huge file can neither slow the start nor exhaust memory.
constexpr qint64 kPreferencesSizeLimit = 1024 * 1024;

struct Preferences {
    std::optional<QString> category; // tag "Categorie"
    std::optional<QString> language; // tag "SousCategorie"
    std::optional<QString> prefix;   // tag "PrefixeCar"
};

// The k-th tag goes with the k-th value, counted by the markers across the whole content, not by line;
// tags compare in any letter case, unknown tags are ignored and a later entry wins.
Preferences parsePreferences(const QString& content);

// The file's text: UTF-8, as the program writes it; a file that is not valid UTF-8 (written by an older
// program in a legacy code page) is read as Windows-1252, so that its accented letters come back.
QString preferencesText(const QByteArray& content);

// The three lines as the program writes them, each ended by LF.
QString formatPreferences(const QString& category, const QString& language, const QString& prefix);

} // namespace settings
