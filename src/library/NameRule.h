#pragma once

#include <QString>
#include <QStringView>

// The one rule for the names of the library's categories, languages and objects: what the editor refuses
// when a name is typed and what `quipstack check` reports in a library made by hand. Team libraries live
// on Windows (SMB) shares too, which refuse \ : * ? " < > |, control characters and a name ending in a
// dot or a space.
namespace library {

enum class NameFault {
    None,
    Empty,            // nothing but spaces
    Slash,            // "/": a folder separator everywhere
    Control,          // below U+0020, or U+007F
    WindowsCharacter, // \ : * ? " < > |
    EdgeSpace,        // begins or ends with a space
    TrailingDot,      // ends with "."
};

struct NameCheck {
    NameFault fault = NameFault::None;
    QChar character; // the refused character, for Slash, Control and WindowsCharacter
    bool ok() const { return fault == NameFault::None; }
};

// A character no name may hold.
bool isForbiddenInName(QChar c);

NameCheck checkName(QStringView name);

// One French sentence for the user; empty for a name without fault.
QString nameFaultText(const NameCheck& check);

} // namespace library
