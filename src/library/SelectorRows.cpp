#include "library/SelectorRows.h"

#include <algorithm>

#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"

namespace library {

SelectorRows selectorRows(const QList<FolderEntry>& entries, SelectorLevel level, const QString& remembered,
                          bool mayRestore) {
    SelectorRows rows;
    rows.names.reserve(entries.size());
    for (const FolderEntry& entry : entries) {
        const bool listed = level == SelectorLevel::Category ? isCategoryEntry(entry.name, entry.isFolder)
                                                             : isLanguageEntry(entry.name, entry.isFolder);
        if (listed)
            rows.names.append(entry.name);
    }
    // Folder listings come in whatever order the file system keeps (hash order on ext4): sort them so
    // every machine shows the same popups.
    sortObjectNames(rows.names);
    if (mayRestore && !remembered.isEmpty()) {
        // Names that differ only in letter case may stand side by side: the one spelled exactly as
        // remembered wins over the first that matches without case.
        auto found = std::find(rows.names.cbegin(), rows.names.cend(), remembered);
        if (found == rows.names.cend())
            found = std::find_if(rows.names.cbegin(), rows.names.cend(),
                                 [&](const QString& name) { return sameName(name, remembered); });
        if (found != rows.names.cend())
            rows.rememberedRow = int(found - rows.names.cbegin());
    }
    return rows;
}

} // namespace library
