#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Starts program (no shell, no arguments) in a session of its own, with input as its standard input and
// nothing else open but /dev/null as output; it outlives this process. Then waits, at most readyTimeoutMs
// for the sending and the sign together, until the program closes its standard input, its sign that it
// has taken over. False when it could not start, did not read it all or gave no sign in time.
bool startDetachedWithInput(const QString& program, const QByteArray& input, int readyTimeoutMs);

} // namespace platform
