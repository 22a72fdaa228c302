#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The library's own ignore rules for git: the editors' lock files (".~lock.<name>#") and our temporary
// files ("<name>.quipstack-<host>-<pid>.tmp") belong to one running program, never to the history.
QByteArray libraryIgnoreRules();

// Makes sure `folder`'s .gitignore holds those rules: the missing lines are added after the user's own,
// nothing else is changed. False when the file cannot be written (or is no regular file).
bool ensureIgnoreRules(const QString& folder);

} // namespace platform
