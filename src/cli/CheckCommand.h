#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// `quipstack check [CATEGORY[/LANGUAGE]] [--library DIR] [--quiet]`: reads the library (or part) through the
// store and prints one line per problem, "<path inside the library>: <what is wrong, in French>", names
// escaped as `list` writes them (a line break as "\n"). `words` are the arguments after "check". Returns
// kDone when nothing is wrong, kProblemsFound otherwise.
int runCheck(const QStringList& words);

// The lines the main help gives to the command.
QString checkHelpLines();

} // namespace cli
