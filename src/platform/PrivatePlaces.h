#pragma once

#include <optional>
#include <QString>

// Folders only this user can reach, for what another user of the machine must neither read nor plant: the
// single-instance socket, the copies of unsaved edits.
namespace platform {

// `path` when it is a folder (not a link) owned by this user that nobody else may enter (mode 0700 or
// stricter); when missing and `create`, it is made so. Nothing when it is anyone else's or looser.
std::optional<QString> ownedPrivateFolder(const QString& path, bool create);

// The folder for this user's sockets: XDG_RUNTIME_DIR when it is private to the user; else a folder of
// ours in the temporary folder, created 0700 when missing (never one another user made first). Nothing
// when neither can be had.
std::optional<QString> privateRuntimeFolder();

// `name` inside the user's state folder (XDG_STATE_HOME, else ~/.local/state), created 0700 when missing.
// Nothing when it is not private to the user or cannot be made.
std::optional<QString> privateStateFolder(const QString& name);

// True when the process at the other end of the connected local socket `descriptor` runs as this user.
bool peerIsThisUser(qintptr descriptor);

} // namespace platform
