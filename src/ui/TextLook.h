#pragma once

#include <QColor>
#include <QFont>
#include <QList>

class QPainter;
class QsciScintillaBase;

// What the template views share, the window's read-only display and the editor's editable view alike: the
// face they draw in, the tab stops, where the text's columns stand (for a ruler above them) and the guides
// drawn between columns. One place, so the two views cannot drift apart.
namespace ui {

inline constexpr int kTabStop = 8;
// The gap left of the vertical scroll bar, in pixels.
inline constexpr int kTextRightMargin = 2;

// Where the text's columns stand, as the view draws them: what a column ruler needs to stay over them.
struct ColumnPlacement {
    int firstColumnX = 0; // left edge of column 1, in the view's own coordinates
    int textRight = 0;    // right edge of the visible text, in the same coordinates
    QFont font;           // the face and size the columns are drawn in, zoom included
    bool operator==(const ColumnPlacement& o) const {
        return firstColumnX == o.firstColumnX && textRight == o.textRight && font == o.font;
    }
    bool operator!=(const ColumnPlacement& o) const { return !(*this == o); }
};

// The face Scintilla draws a style in: the family and the size in points, nothing else of the QFont.
QFont drawnFace(const QString& family, qreal points);

// UTF-8 text, the tab stops, no margins, and `font` (sized 10 points when it has no size) with the palette's
// text and base colours for every style. Returns the face as drawn at zoom 0.
QFont applyTextLook(QsciScintillaBase& view, const QFont& font);

// The width of one column, fractional as the glyphs are laid out (whole pixels drift over 72 columns).
qreal columnWidth(const QsciScintillaBase& view);

// Where column 1 stands and how far the text reaches, for a view drawn in `face` at zoom 0.
ColumnPlacement columnPlacement(const QsciScintillaBase& view, const QFont& face);

// A vertical line after each of `columns` (1-based: a guide after column 72 stands between 72 and 73),
// painted on the view's viewport at its current scroll position.
void drawColumnGuides(QPainter& painter, const QsciScintillaBase& view, const QList<int>& columns,
                      const QColor& colour);

} // namespace ui
