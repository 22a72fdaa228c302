#pragma once

#include <QString>

namespace library {

// Replaces every occurrence of `needle` in one left-to-right pass, letter case ignored; text put in is not
// searched again. The needle must begin with a character that has no letter case (the placeholders begin
// with "<"), which lets a plain character search find every candidate.
QString replaceAllIgnoringCase(QString text, QLatin1String needle, QStringView replacement);

} // namespace library
