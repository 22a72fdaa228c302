#pragma once

#include <QString>

namespace app {
class WColler;
}

// What the window suites do to the main window over and over: find a template's row, select it, and read
// the displayed text the way the window keeps it (CR line breaks).

// The row of the object list that holds `fileName`, or -1.
int rowOf(const app::WColler& w, const QString& fileName);

// Selects the row of `fileName`, as a click would; false when no row holds it.
bool selectObject(app::WColler& w, const QString& fileName);

// The display's text with its line breaks given back as CRs, as pTEXTEACOLLER holds them.
QString shownText(const app::WColler& w);
