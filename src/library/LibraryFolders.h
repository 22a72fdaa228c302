#pragma once

#include <QString>

// Rules of the library tree: "Gabarit" / category / language / templates.
namespace library {

inline const QString kLibraryFolderName = QStringLiteral("Gabarit");
inline const QString kCompanionName = QStringLiteral("Quipstack Param.app");
// The companion's app id (its desktop entry's name): a Wayland activation token is asked for it.
inline constexpr QLatin1String kCompanionAppId("fr.velmo.QuipstackParam");

// The empty file a new category or language holds: git keeps no empty folder, so without it a teammate's
// sync would never bring the folder. Named as git users name such files; every listing (the window, the
// editor's tree, list, print, check) leaves it out. It stays once templates come: a folder emptied later
// is still shared.
inline constexpr QLatin1String kFolderMarkerName(".gitkeep");

// A category is a folder (a link to one counts) whose name does not begin with ".".
bool isCategoryEntry(const QString& name, bool isFolder);

// A language is any folder of a category, hidden ones included.
bool isLanguageEntry(const QString& name, bool isFolder);

// A language folder whose name begins with "." is listed as a language but lists no objects.
bool listsObjects(const QString& languageName);

// Categories whose name holds "Cobol" in any letter case show the column ruler.
bool wantsCobolRuler(const QString& categoryName);

// Why the library folder cannot be listed, as the file system tells it.
enum class FolderFault {
    None,
    Missing,      // absent, and it could not be created
    DanglingLink, // a symbolic link to nothing (a network share not mounted, a removed disk)
    NotAFolder,   // a file stands in its place
    Unreadable,   // a folder the user may not list
    Vanished,     // gone while the window runs (renamed, moved, a link re-pointed): not created again
};

// What the window says, in French, when the library folder `path` cannot be listed; `linkTarget` is where
// a dangling link points. Empty for FolderFault::None.
QString libraryFaultMessage(FolderFault fault, const QString& path, const QString& linkTarget);

// Names compared as every rule of the program compares them: letter case ignored.
bool sameName(const QString& a, const QString& b);

} // namespace library
