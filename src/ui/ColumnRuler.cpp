#include "ui/ColumnRuler.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ui {

ColumnRuler::ColumnRuler(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int ColumnRuler::columnX(int column) const {
    return firstColumnX_ + qRound(QFontMetricsF(font()).horizontalAdvance(text_.left(column)));
}

void ColumnRuler::follow(int firstColumnX, int right, const QFont& font) {
    firstColumnX_ = firstColumnX;
    right_ = right;
    setFont(font);
    update();
}

void ColumnRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(QRect(0, 0, std::min(width(), right_), height()));
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    // One run in the text's face: its glyphs fall where the text's glyphs of the same columns fall.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(firstColumnX_, baseline), text_);
}

} // namespace ui
