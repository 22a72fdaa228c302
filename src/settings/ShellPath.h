#pragma once

#include <QString>

// "Velmo Quipstack Lanceur.pref": the application folder as one shell word, nothing after it.
namespace settings {

inline const QString kLauncherFileName = QStringLiteral("Velmo Quipstack Lanceur.pref");

// The path as a single POSIX shell word. The companion hands it to a shell, so it is single-quoted:
// inside single quotes nothing is expanded, and a quote is written as '\''.
QString shellQuoted(const QString& path);

} // namespace settings
