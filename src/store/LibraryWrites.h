#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The write side of the library, for the editor: names of new objects and separators with a free sort key,
// renumbering when no key is free, titles a file system can take, and the file operations themselves (a
// checked atomic save that never replaces a file changed on disk since it was read, create, rename, move,
// trash). Every failure comes back as one French sentence for the user.
namespace store {

inline constexpr int kKeyStep = 10;
inline constexpr int kLastKey = 999;

// Why `title` cannot be an object's title in the language whose entries are `names` (letter case ignored
// as the window compares names); empty when it can. `except` is the entry being renamed.
QString titleRefusal(const QString& title, const QStringList& names, const QString& except = {});
// Why `name` cannot be a category or language folder among `names`; empty when it can.
QString folderNameRefusal(const QString& name, const QStringList& names, const QString& except = {});

// "F010": the key of a name made as the library's names are ("F" and three digits, then "-"); -1 otherwise.
int sortKeyOf(const QString& name);
QString objectFileName(int key, const QString& title);
QString separatorFileName(int key);
// The same entry under another key, its title and extension kept.
QString withSortKey(const QString& name, int key);

// Where a new entry goes among the listed names of a language (in list order) so that it is listed at row
// `row`: a free key between its two neighbours, or, when there is none, the language renumbered in steps of
// 10 (`renames`: old name → new name, to be done first, in this order).
struct KeyChoice {
    int key = kKeyStep;
    QList<QPair<QString, QString>> renames;
};
KeyChoice keyForRow(const QStringList& listedNames, int row);

// The outcome of a file operation: empty `error` when it was done.
struct WriteResult {
    QString error;
    bool changedOnDisk = false; // a save found the file changed since it was read: nothing was written
    bool ok() const { return error.isEmpty() && !changedOnDisk; }
};

// Replaces `path` with `bytes` in one step, through the same checked atomic write as the settings files
// (platform::writeWholeFile: temporary file, checked writes, rename): a full disk or a read-only folder
// leaves the file as it was. When `readBytes` is given, the file on disk must still hold
// exactly them just before the replace; otherwise nothing is written and `changedOnDisk` is set.
// Why the template at `path` must not be written from the library rooted at `root`, or nothing: a symbolic
// link to a file outside the library (a save would change a file nobody chose to share, and write its
// temporary file beside it).
QString saveRefusal(const QString& root, const QString& path);
WriteResult saveTemplateFile(const QString& path, const QByteArray& bytes,
                             const std::optional<QByteArray>& readBytes);
// A new file; refused when the name is taken.
WriteResult createTemplateFile(const QString& path, const QByteArray& bytes);
WriteResult createFolder(const QString& path);
// A rename or a move to another folder of the library; refused when the new name is taken.
WriteResult moveEntry(const QString& from, const QString& to);
// To the user's trash (platform/Trash.h); `trashedAt` gets where it went, so that it can come back.
WriteResult moveToTrash(const QString& path, QString* trashedAt);
// Back from the trash to `path` (refused when the name is taken), its trash record removed.
WriteResult restoreFromTrash(const QString& trashedAt, const QString& path);

} // namespace store
