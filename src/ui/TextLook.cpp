#include "ui/TextLook.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPalette>
#include <Qsci/qsciscintillabase.h>

namespace ui {

namespace {

// What the eye needs: text on a tint as body text asks, a guide against the base as a line does.
constexpr qreal kTextContrast = 4.5;
constexpr qreal kLineContrast = 3.0;
constexpr qreal kStep = 0.02;

struct MarkLook {
    QColor hue;     // mixed into the base (an invalid colour: the palette's text colour)
    qreal amount;   // how much of it, at most, under text; at least, for a line
    bool underText; // a background the text is read on, or a line beside it
};

MarkLook lookOf(Mark mark) {
    switch (mark) {
    case Mark::PastEdge:
        return {QColor(230, 60, 50), 0.16, true};
    case Mark::FlaggedLine:
        return {QColor(240, 140, 30), 0.16, true};
    case Mark::Placeholder:
        return {QColor(255, 190, 0), 0.45, true};
    case Mark::ColumnShade:
        return {QColor(), 0.07, true};
    case Mark::EdgeGuide:
        return {QColor(214, 90, 80), 0.8, false};
    case Mark::ColumnGuide:
        break;
    }
    return {QColor(140, 140, 200), 0.6, false};
}

qreal channel(int value) {
    const qreal c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& colour) {
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

QColor mixed(const QColor& base, const QColor& hue, qreal amount) {
    const auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(mix(base.red(), hue.red()), mix(base.green(), hue.green()), mix(base.blue(), hue.blue()));
}

// How much of the hue shows. Under text: the most, up to the look's amount, that keeps the text readable
// (none when the palette itself is not). Beside text: the least, from the look's amount, that makes the line
// stand out; past the pure hue, the line goes on towards the text colour.
qreal amountFor(const MarkLook& look, const QColor& base, const QColor& text, QColor* hue) {
    *hue = look.hue.isValid() ? look.hue : text;
    if (look.underText) {
        qreal amount = look.amount;
        while (amount > 0 && contrastRatio(text, mixed(base, *hue, amount)) < kTextContrast)
            amount -= kStep;
        return std::max<qreal>(0, amount);
    }
    qreal amount = look.amount;
    while (amount < 1 && contrastRatio(mixed(base, *hue, amount), base) < kLineContrast)
        amount += kStep;
    if (amount >= 1) {
        const QColor pure = *hue;
        qreal towardsText = 0;
        while (towardsText < 1 && contrastRatio(mixed(pure, text, towardsText), base) < kLineContrast)
            towardsText += kStep;
        *hue = mixed(pure, text, std::min<qreal>(1, towardsText));
        return 1;
    }
    return amount;
}

} // namespace

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor seenOver(const QColor& colour, const QColor& base) {
    return mixed(base, colour, colour.alphaF());
}

QColor markOverlay(Mark mark, const QColor& base, const QColor& text) {
    QColor hue;
    const qreal amount = amountFor(lookOf(mark), base, text, &hue);
    QColor overlay = hue;
    overlay.setAlphaF(float(amount));
    return overlay;
}

QColor markColour(Mark mark, const QColor& base, const QColor& text) {
    QColor hue;
    const qreal amount = amountFor(lookOf(mark), base, text, &hue);
    return mixed(base, hue, amount);
}

QColor markColour(Mark mark, const QPalette& palette) {
    return markColour(mark, palette.color(QPalette::Base), palette.color(QPalette::Text));
}

QColor markOverlay(Mark mark, const QPalette& palette) {
    return markOverlay(mark, palette.color(QPalette::Base), palette.color(QPalette::Text));
}

QFont drawnFace(const QString& family, qreal points) {
    QFont face;
    face.setFamily(family);
    face.setPointSizeF(points);
    return face;
}

QFont applyTextLook(QsciScintillaBase& view, const QFont& font) {
    const QFont face = drawnFace(font.family(), font.pointSizeF() > 0 ? font.pointSizeF() : 10);
    view.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    view.SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH, kTabStop);
    for (unsigned long margin = 0; margin < 5; ++margin)
        view.SendScintilla(QsciScintillaBase::SCI_SETMARGINWIDTHN, margin, 0L);
    view.SendScintilla(QsciScintillaBase::SCI_SETMARGINRIGHT, 0UL, long(kTextRightMargin));
    const QByteArray family = face.family().toUtf8();
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, uintptr_t(QsciScintillaBase::STYLE_DEFAULT),
                       family.constData());
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETSIZEFRACTIONAL, QsciScintillaBase::STYLE_DEFAULT,
                       long(qRound(face.pointSizeF() * QsciScintillaBase::SC_FONT_SIZE_MULTIPLIER)));
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT,
                       view.palette().color(QPalette::Text));
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT,
                       view.palette().color(QPalette::Base));
    view.SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    view.setFont(face);
    return face;
}

qreal columnWidth(const QsciScintillaBase& view) {
    static const QByteArray hundred(100, ' ');
    return view.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, uintptr_t(QsciScintillaBase::STYLE_DEFAULT),
                              hundred.constData()) /
           100.0;
}

ColumnPlacement columnPlacement(const QsciScintillaBase& view, const QFont& face) {
    ColumnPlacement placement;
    const QWidget* viewport = view.viewport();
    placement.firstColumnX = viewport->x() + int(view.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT)) -
                             int(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
    placement.textRight = viewport->x() + viewport->width() - kTextRightMargin;
    // Scintilla adds the zoom steps to the size in points, and draws nothing under 2 points.
    const long zoom = view.SendScintilla(QsciScintillaBase::SCI_GETZOOM);
    placement.font = drawnFace(face.family(), std::max<qreal>(2, face.pointSizeF() + qreal(zoom)));
    return placement;
}

void drawColumnGuides(QPainter& painter, const QsciScintillaBase& view, const QList<int>& columns,
                      const QColor& colour) {
    const int margin = int(view.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT));
    const int first = margin - int(view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
    const qreal width = columnWidth(view);
    const int height = view.viewport()->height();
    painter.setPen(colour);
    for (const int column : columns) {
        const int x = first + qRound(column * width) - 1;
        if (x >= margin)
            painter.drawLine(x, 0, x, height);
    }
}

} // namespace ui
