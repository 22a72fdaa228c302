#pragma once

#include <QString>

#include "output/Choices.h"

namespace output {

inline const QString kPlainCaption = QStringLiteral("Copier");
inline const QString kMergeCaption = QStringLiteral("Copier + pp");

// The copy button's caption is the mode: anything but "Copier" (any letter case) merges.
bool isMergeCaption(const QString& caption);

// The text put on the clipboard: line breaks made single CRs and then the chosen ending; every placeholder
// filled at copy time (library/Placeholders.h, any letter case) removed, or in the merge mode replaced by
// the former clipboard text as it stands. Each replacement is one left-to-right pass, so inserted text is
// never replaced again.
QString clipboardTextFor(const QString& shapedText, LineEnding ending, bool merge, const QString& formerText);

} // namespace output
