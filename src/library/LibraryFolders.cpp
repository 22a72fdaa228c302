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

bool wantsCobolRuler(const QString& categoryName) {
    return categoryName.contains(QLatin1String("Cobol"), Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace library
