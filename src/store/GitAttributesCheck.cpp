#include "store/GitAttributesCheck.h"

#include "platform/GitProcess.h"
#include "platform/IgnoreRules.h"

namespace store {

QStringList gitAttributesProblems(const QString& libraryRoot) {
    // Seen on disk, without running git: a library outside any repository has no such problem.
    if (platform::gitDirectoryOf(libraryRoot).isEmpty() || platform::holdsAttributeRule(libraryRoot))
        return {};
    return {QStringLiteral(".gitattributes: git peut changer les octets des gabarits (fins de ligne) : la "
                           "bibliothèque est dans un dépôt git et son .gitattributes ne finit pas par « %1 » "
                           "(une synchronisation l'ajoute)")
                .arg(QString::fromLatin1(platform::libraryAttributeRule()))};
}

} // namespace store
