/*
 * Cuts a trailing "Name.app/Contents/MacOS" from the cleaned path by splitting it at slashes and
 * checking its last three parts; any path that does not match comes back exactly as given,
 * uncleaned.
 */
#include "library/BundleFolder.h"

#include <QDir>
#include <QStringList>

namespace library {

QString bundleHolderFolder(const QString& executableFolder) {
    const QString clean = QDir::cleanPath(executableFolder);
    QStringList parts = clean.split(u'/');
    const qsizetype n = parts.size();
    // At least "", "Name.app", "Contents", "MacOS" for "/Name.app/Contents/MacOS".
    if (n < 4 || parts[n - 1] != QLatin1String("MacOS") || parts[n - 2] != QLatin1String("Contents") ||
        !parts[n - 3].endsWith(QLatin1String(".app")) || parts[n - 3] == QLatin1String(".app"))
        return executableFolder;
    parts.resize(n - 3);
    const QString holder = parts.join(u'/');
    // For "/Name.app/Contents/MacOS" only the leading "" part is kept, which joins to an empty
    // string, so the absolute path yields "/".
    return holder.isEmpty() && clean.startsWith(u'/') ? QStringLiteral("/") : holder;
}

} // namespace library
