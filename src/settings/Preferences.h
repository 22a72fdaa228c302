#pragma once

#include <optional>
#include <QString>

// "Velmo Quipstack.pref": entries "==(" tag ")==" "==>" value "<==", one per line as written.
namespace settings {

inline const QString kPreferencesFileName = QStringLiteral("Velmo Quipstack.pref");

struct Preferences {
    std::optional<QString> category; // tag "Categorie"
    std::optional<QString> language; // tag "SousCategorie"
    std::optional<QString> prefix;   // tag "PrefixeCar"
};

// The k-th tag goes with the k-th value, counted by the markers across the whole content, not by line;
// tags compare in any letter case, unknown tags are ignored and a later entry wins.
Preferences parsePreferences(const QString& content);

// The three lines as the program writes them, each ended by LF.
QString formatPreferences(const QString& category, const QString& language, const QString& prefix);

} // namespace settings
