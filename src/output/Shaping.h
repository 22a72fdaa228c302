#pragma once

#include <QString>

#include "output/Choices.h"

namespace output {

// Every line (the first, empty ones, and the empty last line after a final CR) gets the prefix, when on,
// then 3 x level spaces, then its own text. Line breaks are single CRs on both sides.
// The shaping rule written plainly, apart from the reader: the program shapes in one pass inside
// library::shapedTemplateText(); tests and the template fuzz target hold the two equal.
QString shapeText(const QString& text, int level, bool prefixOn, const QString& prefix);

// Puts `head` in front of every CR-separated line, the empty last line after a final CR included.
QString prependToEveryLine(const QString& text, const QString& head);

// What shapeText puts in front of every line.
QString lineHead(int level, bool prefixOn, const QString& prefix);

} // namespace output
