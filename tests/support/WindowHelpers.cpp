/*
 * Lookups on the main window's object list and display that the window suites share.
 */
#include "support/WindowHelpers.h"

#include "app/WColler.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

int rowOf(const app::WColler& w, const QString& fileName) {
    // Scans every row in order, so the first row holding the name wins.
    for (int row = 0; row < w.LbObjet()->rowCount(); ++row)
        if (w.LbObjet()->rowFileName(row) == fileName)
            return row;
    return -1;
}

bool selectObject(app::WColler& w, const QString& fileName) {
    const int row = rowOf(w, fileName);
    if (row < 0)
        return false;
    w.LbObjet()->setListIndex(row);
    return true;
}

QString shownText(const app::WColler& w) {
    // The display keeps LF line breaks.
    return w.ChDisplay()->text().replace(u'\n', u'\r');
}
