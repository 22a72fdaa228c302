/*
 * Reads an --indent value. The digit test also refuses the signs that toInt alone would accept,
 * and highestIndentLevel() caps the value from above.
 */
#include "cli/Choices.h"

#include <algorithm>

namespace cli {

std::optional<int> indentLevelNamed(const QString& name) {
    bool ok = false;
    const int level = name.toInt(&ok);
    const bool digitsOnly = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(),
                                                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digitsOnly || level > highestIndentLevel())
        return std::nullopt;
    return level;
}

} // namespace cli
