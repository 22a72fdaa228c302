#pragma once

#include <QColor>
#include <QFont>
#include <QList>

class QPainter;
class QPalette;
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

// The marks laid over the text of both views. Each is a hue of its own mixed into the palette's base, as
// far as the text drawn on it stays readable (4.5:1, the contrast asked of body text) or, for the guides
// drawn between columns, as far as the line stands out from the base (3:1, as a control's edge needs): a
// dark theme gets dark tints under its light text, a light theme light ones.
enum class Mark {
    PastEdge,    // the text past column 72, and the notice strip
    FlaggedLine, // a line with something out of place (an indicator out of column 7)
    Placeholder, // "<Recup />" in the editor
    ColumnShade, // the editor's sequence and identification areas
    EdgeGuide,   // the line after column 72
    ColumnGuide, // the lines after columns 6, 7 and 11
};

// The mark as a colour painted over `base`, translucent (its alpha says how much of it shows), for
// overlays drawn over text that is already there.
QColor markOverlay(Mark mark, const QColor& base, const QColor& text);
// The same as it is seen over `base`: opaque, for a background drawn under the text or a line.
QColor markColour(Mark mark, const QColor& base, const QColor& text);
// Over a view's own Base and Text colours.
QColor markColour(Mark mark, const QPalette& palette);
QColor markOverlay(Mark mark, const QPalette& palette);

// `colour` painted over `base`, as a screen shows it.
QColor seenOver(const QColor& colour, const QColor& base);
// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black and white).
qreal contrastRatio(const QColor& a, const QColor& b);

} // namespace ui
