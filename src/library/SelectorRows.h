#pragma once

#include <QList>
#include <QStringList>

#include "library/FolderEntry.h"

// The rows of the category and language popups and the row of the remembered choice.
namespace library {

enum class SelectorLevel { Category, Language };

struct SelectorRows {
    QStringList names;      // in the order the popup lists them
    int rememberedRow = -1; // the row of the remembered name, or -1
};

// The entries of a folder that the popup lists at that level, sorted as the object list sorts (letter case
// ignored, code point as the tie-break), and the row whose name equals `remembered` (exactly if one does,
// else with letter case ignored)
// when `mayRestore` allows it. An empty remembered name matches nothing.
SelectorRows selectorRows(const QList<FolderEntry>& entries, SelectorLevel level, const QString& remembered,
                          bool mayRestore);

} // namespace library
