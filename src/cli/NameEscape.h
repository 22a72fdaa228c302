#pragma once

#include <QString>

// Names as the command line writes them: a file name may hold a line break or a terminal's escape
// sequence, which would split a one-line message or a `list` line, or colour the terminal.
namespace cli {

// Control characters (C0, DEL, C1), the line and paragraph separators and the backslash itself written
// as escapes: \n \r \t \\ \xHH \uHHHH. Every other character stays as it is.
QString escapedName(const QString& name);

// The reverse, for the names that `print` and `list` are given: what escapedName() wrote comes back as
// the name. A backslash before anything else stays a backslash.
QString unescapedName(const QString& typed);

} // namespace cli
