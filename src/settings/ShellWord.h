#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>

namespace settings {

// Reads the launcher location file's content as exactly one POSIX shell word, whatever quoting its writer
// chose: single quotes, double quotes, backslash escapes, $'...' (ANSI-C) quoting, or none. Blanks and line
// breaks around the word are ignored. The word's bytes come back as the shell would pass them on (decode
// them with the file system's encoding). Nothing when the text is not one such word: two words, an open
// quote, an expansion ($VAR, `cmd`) or a pattern the shell would change.
std::optional<QByteArray> readShellWord(QByteArrayView text);

} // namespace settings
