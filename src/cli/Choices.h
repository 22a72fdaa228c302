#pragma once

#include <optional>
#include <QString>

#include "output/CopyTransform.h"

// The values that --eol and --indent name, in one place: the parser and the help both read them here.
namespace cli {

// "cr", "crlf", "lf", letter case ignored.
std::optional<output::LineEnding> lineEndingNamed(const QString& name);
// The names joined, as the help ("cr|crlf|lf") or a message ("cr, crlf or lf") writes the choice.
QString lineEndingNames(const QString& between, const QString& beforeLast);
// The ending that print uses when --eol is not given.
inline constexpr output::LineEnding kDefaultLineEnding = output::LineEnding::LF;

// "0" to "7", digits only: the level of the window's indentation buttons.
std::optional<int> indentLevelNamed(const QString& name);
// The highest level.
int highestIndentLevel();

} // namespace cli
