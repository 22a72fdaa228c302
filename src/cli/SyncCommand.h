#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// `quipstack sync [--library DIR]`: the editor's "Synchroniser" without questions, for scripts and a
// team's nightly job. Saved changes left out of the history are recorded first; every object both sides
// changed is kept twice (the team's text under its name, ours beside it), so no text is lost and nothing
// waits for an answer. One line per object brought, sent or kept twice on standard output; the reason on
// standard error and kSyncFailed when the sync could not finish. `words` follow "sync".
int runSync(const QStringList& words);

// The lines the main help gives to the command.
QString syncHelpLines();

} // namespace cli
