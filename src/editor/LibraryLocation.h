#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Where the editor finds the library, and the template it opens on.
namespace editor {

inline constexpr QLatin1String kLastPlaceFileName("Velmo Quipstack Param.pref");

// The library named on the command line (`--library DIR`) when given; else the "Gabarit" of the folder that
// the launcher location file names (the main window rewrites it at each start); else the "Gabarit" beside
// the editor itself. Empty when none of them is a folder; `option` is returned even when it is none, so
// the editor can say which folder it could not open.
QString findLibrary(const QString& option);

// The application folder that a launcher location file's bytes name, read as one shell word.
std::optional<QString> launcherFolder(const QByteArray& content);

// A template's place: "CATEGORY/LANGUAGE/OBJECT", the object by its file name or its title.
struct Place {
    QString category;
    QString language;
    QString object;
    QString text() const { return category + u'/' + language + u'/' + object; }
    bool operator==(const Place& o) const {
        return category == o.category && language == o.language && object == o.object;
    }
};
// Nothing unless the text has three non-empty parts (category and language names hold no "/").
std::optional<Place> parsePlace(const QString& text);

// The place shown last in this library, kept in the editor's own file of the preferences folder.
std::optional<Place> lastPlace(const QString& library);
void rememberPlace(const QString& library, const Place& place);

} // namespace editor
