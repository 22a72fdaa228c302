#pragma once

#include <QString>

// The user's trash as the freedesktop.org trash layout has it, so that a file manager lists
// what the editor threw away and can put it back: "$XDG_DATA_HOME/Trash" (created 0700 when missing) for
// the home volume; on another volume its own trash, only when it is ours by the freedesktop.org rules
// (".Trash" sticky and no link, with our uid's folder ours; else ".Trash-<uid>" ours, not a link, 0700).
// Never a trash in the program's folder or the home folder itself; never one another user made.
namespace platform {

// The home trash folder, or empty when neither XDG_DATA_HOME nor HOME names a folder.
QString homeTrashFolder();

// Moves `path` into the trash of its volume with its ".trashinfo" record; `trashedAt` gets where it went.
// Empty when done; otherwise why not, in French, and `path` is where it was.
QString moveToTrash(const QString& path, QString* trashedAt);

// Moves a trashed entry back to `path` (refused when that name is taken) and removes its record.
QString restoreFromTrash(const QString& trashedAt, const QString& path);

} // namespace platform
