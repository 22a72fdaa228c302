#pragma once

#include <QStringList>

// `quipstack check` on a library kept in git: its own .gitattributes must keep the templates' bytes (a
// repository around it saying "* text=auto", or the user's core.autocrlf, would store CR+LF as LF for the
// whole team). The rule itself is platform::libraryAttributeRule(); the sync and "Créer l'historique"
// write it.
namespace store {

// One line, "<path inside the library>: <what is wrong>", when the library is in a git work tree and its
// .gitattributes does not end with the rule; nothing otherwise.
QStringList gitAttributesProblems(const QString& libraryRoot);

} // namespace store
