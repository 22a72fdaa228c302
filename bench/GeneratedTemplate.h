#pragma once

#include <QByteArray>

// A template as the benchmarks read it: Windows-1252 with CR LF, COBOL-like lines with accents, euro signs
// and both placeholders, `size` bytes long; with `oneLine`, the same bytes with every line break turned
// into two spaces.
QByteArray generatedTemplate(qsizetype size, bool oneLine = false);
