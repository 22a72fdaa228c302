/*
 * Holds the whole text in one QString plus a table of where each line starts, which setPlainText
 * builds in one pass. Every other method maps between positions, lines and pixels through that
 * table and the fractional width of 'M'. Painting walks only the lines from the vertical scroll
 * value down to the viewport's bottom, and draws only the columns in sight. The selection is just
 * two positions, anchor_ and cursor_, set by the mouse. Copying and toPlainText rebuild the text
 * line by line, so any line ending comes out as LF. Scroll ranges depend on the font, the margin
 * and the viewport size, so each change to these calls updateScrollBars.
 */
#include "ui/TextViewer.h"

#include <algorithm>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

namespace ui {

TextViewer::TextViewer(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TextViewer::setPlainText(QString text) {
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    longestLine_ = 0;
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text_.constData());
    const char16_t* const end = begin + text_.size();
    const char16_t* lineBegin = begin;
    for (const char16_t* p = begin; p < end; ++p) {
        if (*p != u'\r' && *p != u'\n')
            continue;
        longestLine_ = std::max<qsizetype>(longestLine_, p - lineBegin);
        // A CR LF pair is one line ending, so the LF is skipped rather than starting an empty
        // line: "a\r\nb" gives starts {0, 3}, not {0, 2, 3}.
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        lineBegin = p + 1;
        // A text that ends in a line break gets a last, empty line starting at text_.size().
        lineStarts_.push_back(lineBegin - begin);
    }
    longestLine_ = std::max<qsizetype>(longestLine_, end - lineBegin);
    // Old positions may lie past the new text, so the selection and both scroll values reset
    // before the ranges are recomputed.
    anchor_ = cursor_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

qsizetype TextViewer::lineEnd(int line) const {
    qsizetype end = line + 1 < lineCount() ? lineStarts_[line + 1] : text_.size();
    if (end > lineStarts_[line] && text_.at(end - 1) == u'\n')
        --end;
    if (end > lineStarts_[line] && text_.at(end - 1) == u'\r')
        --end;
    return end;
}

int TextViewer::lineOfPosition(qsizetype position) const {
    return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position) - lineStarts_.begin()) - 1;
}

QString TextViewer::textBetween(qsizetype from, qsizetype to) const {
    QString out;
    out.reserve(to - from);
    const int firstLine = lineOfPosition(from);
    // Stops at the first line that starts after `to`. Each line adds only its characters between
    // from and to, without its ending, and lines are joined by a single LF.
    for (int line = firstLine; line < lineCount() && lineStarts_[line] <= to; ++line) {
        const qsizetype a = std::max(from, lineStarts_[line]);
        const qsizetype b = std::min(to, lineEnd(line));
        if (line > firstLine)
            out += u'\n';
        if (b > a)
            out += QStringView(text_).mid(a, b - a);
    }
    return out;
}

QString TextViewer::toPlainText() const {
    return textBetween(0, text_.size());
}

QString TextViewer::selectedText() const {
    return textBetween(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
}

void TextViewer::selectAll() {
    anchor_ = 0;
    cursor_ = text_.size();
    viewport()->update();
}

void TextViewer::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextViewer::setTextMargin(int margin) {
    textMargin_ = margin;
    updateScrollBars();
    viewport()->update();
}

qreal TextViewer::charWidth() const {
    // Fractional, as the painter advances glyphs: whole pixels would drift off the ruler's columns.
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
}

int TextViewer::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

QRect TextViewer::cursorRect(int line, int column) const {
    // The fractional x is rounded only at the end, so far columns do not drift by the rounding of
    // each one.
    const qreal x = textMargin_ + column * charWidth() - horizontalScrollBar()->value();
    const int y = textMargin_ + (line - verticalScrollBar()->value()) * lineHeight();
    return QRect(qRound(x), y, 1, lineHeight());
}

qsizetype TextViewer::positionAt(QPoint point) const {
    const int row = (point.y() - textMargin_) / lineHeight();
    // The line is clamped into the text, so a click below the last line lands on that line.
    const int line = std::clamp(verticalScrollBar()->value() + row, 0, lineCount() - 1);
    const qreal x = point.x() + horizontalScrollBar()->value() - textMargin_;
    // Rounding picks the gap between characters nearest the pointer; the position then stops at
    // the line's end.
    const qsizetype column = std::max<qsizetype>(0, qRound(x / charWidth()));
    return std::min(lineStarts_[line] + column, lineEnd(line));
}

void TextViewer::updateScrollBars() {
    const int visibleLines = std::max(1, (viewport()->height() - 2 * textMargin_) / lineHeight());
    verticalScrollBar()->setPageStep(visibleLines);
    verticalScrollBar()->setSingleStep(1);
    // The vertical range counts lines, ending where the last line reaches the bottom; the
    // horizontal range counts pixels.
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visibleLines));
    const qreal contentWidth = longestLine_ * charWidth() + 2 * textMargin_;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(qCeil(charWidth()));
    horizontalScrollBar()->setRange(
        0, int(std::clamp<qreal>(qCeil(contentWidth) - viewport()->width(), 0, INT_MAX)));
}

void TextViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const qreal cw = charWidth();
    const int lh = lineHeight();
    const int ascent = fontMetrics().ascent();
    const int hscroll = horizontalScrollBar()->value();
    // Only the columns from the first one in sight are handed to drawText; the two extra columns
    // cover glyphs cut by either edge.
    const qsizetype firstColumn = std::max<qsizetype>(0, qFloor((hscroll - textMargin_) / cw));
    const qsizetype columns = qCeil(viewport()->width() / cw) + 2;
    const bool showSelection = hasFocus() && hasSelection();
    const qsizetype selFrom = std::min(anchor_, cursor_);
    const qsizetype selTo = std::max(anchor_, cursor_);
    const int first = verticalScrollBar()->value();
    for (int line = first, y = textMargin_; line < lineCount() && y < viewport()->height(); ++line, y += lh) {
        const qsizetype start = lineStarts_[line];
        const qsizetype length = lineEnd(line) - start;
        if (showSelection && selFrom <= start + length && selTo >= start) {
            const qsizetype a = std::max(selFrom, start) - start;
            // When the selection goes on past this line, one more column is filled to show that
            // the line break is selected.
            const qsizetype b = std::min(selTo, start + length) - start + (selTo > start + length ? 1 : 0);
            if (b > a)
                painter.fillRect(QRectF(textMargin_ + a * cw - hscroll, y, (b - a) * cw, lh),
                                 palette().highlight());
        }
        // A line that ends before the first visible column shows only its selection.
        if (length <= firstColumn)
            continue;
        const QString visible = text_.mid(start + firstColumn, std::min(columns, length - firstColumn));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(textMargin_ + firstColumn * cw - hscroll, y + ascent), visible);
    }
}

void TextViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TextViewer::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void TextViewer::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event); // scrolls with the arrows and pages; other keys go on
}

void TextViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Shift keeps the old anchor, so shift-click extends the selection.
    cursor_ = positionAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = cursor_;
    viewport()->update();
}

void TextViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    cursor_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void TextViewer::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextViewer::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(); // the selection shows only while the view has the focus
}

} // namespace ui
