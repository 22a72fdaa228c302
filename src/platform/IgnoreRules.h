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

// The library's own attribute rule for git: templates keep their bytes (CR+LF, Windows-1252) whatever a
// surrounding repository's "* text=auto" or the user's core.autocrlf would make of them.
QByteArray libraryAttributeRule();

// Whether `folder`'s .gitattributes ends its rules with that one (a later line could take it back for
// some files).
bool holdsAttributeRule(const QString& folder);

// Makes sure it does: the rule is added after the user's own lines, nothing else is changed. False when
// the file cannot be written (or is no regular file).
bool ensureAttributeRule(const QString& folder);

} // namespace platform
