#pragma once

#include <QString>

// "Velmo Quipstack Lanceur.pref": the application folder as one shell word, nothing after it.
namespace settings {

inline const QString kLauncherFileName = QStringLiteral("Velmo Quipstack Lanceur.pref");

// The path as a single POSIX shell word, written as a shell path is usually written: a character that the
// shell would take for something else gets a backslash, a line break is single-quoted (a backslash before
// it would join two lines), and everything else stays as it is, so a plain path is the path itself.
QString shellWord(const QString& path);

} // namespace settings
