#include "store/GitAttributesCheck.h"

#include "platform/GitProcess.h"
#include "platform/IgnoreRules.h"

namespace store {

QStringList gitAttributesProblems(const QString& libraryRoot) {
    // Seen on disk, without running git: a library outside any repository has no such problem.
    if (platform::gitDirectoryOf(libraryRoot).isEmpty() || platform::holdsAttributeRule(libraryRoot))
        return {};
    return {QStringLiteral(".gitattributes: git may change the templates' bytes (line endings): the "
                           "library is in a git repository and its .gitattributes does not end with \"%1\" "
                           "(a sync adds it)")
                .arg(QString::fromLatin1(platform::libraryAttributeRule()))};
}

} // namespace store
