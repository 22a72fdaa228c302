#pragma once

#include <QString>

#include "platform/GitLibrary.h"

// A library shared through a team's remote ("Partager…"): the team's repository cloned as the user's
// library, or the remote added to the history the library already has. Git's failures come back as the
// GitOutcome of the step that failed, with its true cause (no repository there, refused, unreachable).
namespace store {

struct ShareOutcome : platform::GitOutcome {
    QString clone;    // the team's library, cloned beside the user's
    QString setAside; // the user's former library, kept under this folder when the clone took its place
};

// Clones `address` (a URL or a path) beside the library (git's long part, for the worker thread). A failed
// or cancelled clone leaves nothing beside the library.
ShareOutcome cloneBesideLibrary(platform::GitLibrary& git, const QString& address);

// Puts the clone in the library's place by renames (quick, for the window's thread once the editor has let
// go of the library's files): an empty or missing library folder is replaced, a library holding anything is
// first renamed "<name> (avant partage)" (nothing is lost). On failure the library is as it was.
ShareOutcome putCloneInPlace(const QString& clone, const QString& library);

// Adds `address` as the history's remote "origin" once git has reached it (so that a wrong address says
// why now, not at the first sync).
platform::GitOutcome addTeamRemote(platform::GitLibrary& git, const QString& address);

} // namespace store
