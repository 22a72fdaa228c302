#pragma once

#include <optional>
#include <QLatin1String>
#include <QString>
#include <QStringView>

// The choices of the copy, as data: each place that offers or takes one (the window's radio buttons, the
// copy, the command line's options, its help, the bash completion's test) reads these tables.
namespace output {

enum class LineEnding { CR, CRLF, LF };

struct LineEndingChoice {
    LineEnding value;
    QLatin1String caption; // the radio button's text; its object name is "Bt" and the caption without "+"
    QLatin1String name;    // the command line's --eol value (any letter case)
    QLatin1String bytes;   // what a line break becomes
};

inline constexpr LineEndingChoice kLineEndings[] = {
    {LineEnding::CR, QLatin1String("CR"), QLatin1String("cr"), QLatin1String("\r")},
    {LineEnding::CRLF, QLatin1String("CR+LF"), QLatin1String("crlf"), QLatin1String("\r\n")},
    {LineEnding::LF, QLatin1String("LF"), QLatin1String("lf"), QLatin1String("\n")},
};

const LineEndingChoice& lineEndingChoice(LineEnding value);
// The ending whose command-line name is `name`, letter case ignored.
std::optional<LineEnding> lineEndingNamed(QStringView name);
// The names joined: "cr|crlf|lf" with "|", or "cr, crlf or lf" with ", " and a last " or ".
QString lineEndingNames(QLatin1String separator, QLatin1String lastSeparator);

// Indentation: level 0 to kLevelCount - 1, kIndentStep spaces a level; one radio button a level, the
// button's id in its group being the level.
inline constexpr int kIndentStep = 3;
inline constexpr int kLevelCount = 8;

} // namespace output
