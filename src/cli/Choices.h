#pragma once

#include <optional>
#include <QString>

#include "output/Choices.h"

// How --eol and --indent read their values; the values themselves are the copy's tables (output/Choices.h).
namespace cli {

// The ending that print uses when --eol is not given.
inline constexpr output::LineEnding kDefaultLineEnding = output::LineEnding::LF;

// "0" to the highest level, digits only: the level of the window's indentation buttons.
std::optional<int> indentLevelNamed(const QString& name);
// The highest level.
constexpr int highestIndentLevel() {
    return output::kLevelCount - 1;
}

} // namespace cli
