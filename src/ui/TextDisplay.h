#pragma once

#include <QFont>
#include <Qsci/qsciscintillabase.h>

#include "ui/TextLook.h"

namespace ui {

class NoticeStrip;

// A read-only, monospaced plain text view built on Scintilla, which keeps a 30 MB text responsive, draws
// tabs to stops every 8 columns (selection and copy follow the drawing), and gives word and line
// selection, keyboard navigation, drag-scrolling, the X11 primary selection and accessibility.
// Lines end at CR, LF or CR LF; the text comes back with LF line breaks, as text areas give it.
// A line longer than kShownLineBound characters is shown cut after that many, with "…" where it was cut
// and a line in the notice strip saying so: laying out one line of millions of characters freezes the
// view for seconds at every change. Only the display is cut; what the caller keeps to copy is its own.
class TextDisplay : public QsciScintillaBase {
    Q_OBJECT
public:
    enum class Lines { Unwrapped, Wrapped };
    static constexpr qsizetype kShownLineBound = 10000; // characters (code points) of one line

    // Where the view stands: kept across a new text of the same template.
    struct ViewPlace {
        long firstLine = 0;
        long xOffset = 0;
        long scrollWidth = 1;
    };
    explicit TextDisplay(Lines lines = Lines::Unwrapped, QWidget* parent = nullptr);

    // Replaces the text, shown from its start with nothing selected.
    void showText(QStringView text);
    // Replaces the text and keeps the first visible line and the sideways offset: the same template
    // shaped again stays where the user scrolled it.
    void showTextKeepingView(QStringView text);
    // The same from UTF-8 bytes (line breaks CR, LF or CR LF), taken over without a copy when unshared;
    // with `keep`, the view stays where it stood.
    void showUtf8(QByteArray text, const ViewPlace* keep = nullptr);
    // Lines `first` to `last` - 1 (from 0; at least one) replaced by `text` (any line breaks, no break
    // after its last line), the rest of the text and the view left as they are: a few lines of a large
    // text change without the whole being shown again.
    void replaceLines(long first, long last, QByteArray text);
    ViewPlace viewPlace() const;
    void clear() { showText({}); }
    // Empties the view and gives its memory back: Scintilla keeps the capacity of a cleared text, so a
    // large one stays resident until the document itself goes. The view's settings stay.
    void releaseText();
    QString text() const;
    bool isReadOnly() const { return true; }
    int lineCount() const;

    bool hasSelection() const;
    QString selectedText() const;
    void selectAll();
    void copy();

    // A guide after this column, and a tint on the part of every line beyond it; 0 for none.
    void setEdgeColumn(int column);
    int edgeColumn() const { return edgeColumn_; }
    // A hyphen belongs to words (double-click, word moves), as in COBOL names such as WS-TOTAL.
    void setHyphenInWords(bool inWords);
    // A line of warning in a strip under the text, inside the frame; empty hides it.
    void setNotice(const QString& text);
    QString notice() const;
    // How many lines of the text shown are cut (kShownLineBound).
    int cutLineCount() const { return cutLines_; }
    // The face the text is drawn in, at zoom 0.
    void setTextFont(const QFont& font);
    // Zoom steps as Ctrl + wheel and Ctrl + plus / minus / 0 change them (one step is one point).
    void zoomBy(int steps);
    void resetZoom();
    int zoom() const;

    // The gap between the display's outer left edge and column 1 (the frame included).
    void setTextInset(int inset);
    // With a count, the size hint is as wide as that many columns need at the zoom shown (inset, frame and
    // a vertical scroll bar included), for a layout that grows the display with its face; 0: Qt's own hint.
    void setHintColumns(int columns);
    QSize sizeHint() const override;
    // Top-left corner of a column (0-based) of a line, in the display's own coordinates, as drawn; a column
    // past the line's end gives the line's end.
    QPoint columnPoint(int line, int column) const;
    int lineHeight() const;
    ColumnPlacement columnPlacement() const;

signals:
    void columnsMoved(const ui::ColumnPlacement& placement);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    void announceColumns();

    long send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return SendScintilla(message, w, l);
    }

    void placeNotice();
    void followPalette();
    void colourNotice();
    void showNotice();
    void useFreshDocument();

    static constexpr int kCutLineMarker = 0; // on each line shown cut, so that a replacement counts them
    QFont textFont_;
    NoticeStrip* notice_ = nullptr;
    int wheelDelta_ = 0;
    int edgeColumn_ = 0;
    int hintColumns_ = 0;
    int cutLines_ = 0;
    bool hyphenInWords_ = false;
    QString callerNotice_;
    ColumnPlacement lastPlacement_;
};

} // namespace ui
