#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/GitLibrary.h"

// Saved changes of a library in git that its history does not hold yet: the editor saved them while git
// could not record them (no identity, a hook that refused, git missing). The sync records them before it
// starts, and the editor lists them ("Modifications hors historique") to record them on demand: one rule
// for both, here.
namespace store {

struct LeftOutChange {
    QString path; // inside the library
    QString kind; // "modifié", "nouveau", "supprimé", "renommé" (the former name is a change of its own)
};

struct LeftOutChanges : platform::GitOutcome {
    QList<LeftOutChange> changes;
    QStringList paths() const;
};

// What the library's folder holds that its history does not: changed, deleted, renamed and new files
// (ignored ones left out, and our lock and temporary files in any case).
LeftOutChanges leftOutChanges(platform::GitLibrary& git);

// One commit of these changes, in the user's name.
platform::GitOutcome recordLeftOut(platform::GitLibrary& git, const QStringList& paths);

} // namespace store
