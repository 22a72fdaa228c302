/*
 * Implements the library tree's rules as tests on a name's text and its folder flag, plus the
 * French message for a folder fault; nothing here touches the file system.
 */
#include "library/LibraryFolders.h"

namespace library {

bool isCategoryEntry(const QString& name, bool isFolder) {
    return isFolder && !name.startsWith(u'.');
}

bool isLanguageEntry(const QString&, bool isFolder) {
    return isFolder;
}

bool listsObjects(const QString& languageName) {
    return !languageName.startsWith(u'.');
}

// A first line names the path and the reason follows on a second; for "/x" with Missing it gives
// "Bibliothèque inaccessible : « /x »" and then "Il n'existe pas…". None returns empty before any
// text is built.
QString libraryFaultMessage(FolderFault fault, const QString& path, const QString& linkTarget) {
    QString why;
    switch (fault) {
    case FolderFault::None:
        return {};
    case FolderFault::Missing:
        why = QStringLiteral("Il n'existe pas et n'a pas pu être créé.");
        break;
    case FolderFault::DanglingLink:
        why = QStringLiteral("C'est un lien vers « %1 », qui n'existe pas (un partage réseau non monté ?).")
                  .arg(linkTarget);
        break;
    case FolderFault::NotAFolder:
        why = QStringLiteral("Ce n'est pas un dossier.");
        break;
    case FolderFault::Unreadable:
        why = QStringLiteral("Il ne peut pas être lu (droits insuffisants).");
        break;
    case FolderFault::Vanished:
        why = QStringLiteral("Il n'existe plus à cet endroit (renommé, déplacé ou supprimé) ; la fenêtre le "
                             "suivra dès son retour.");
        break;
    }
    return QStringLiteral("Bibliothèque inaccessible : « %1 »\n").arg(path) + why;
}

bool wantsCobolRuler(const QString& categoryName) {
    // The word may sit anywhere in the name, so "MyCOBOL85" also shows the ruler.
    return categoryName.contains(QLatin1String("Cobol"), Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace library
