#include "ui/TextLook.h"

#include <algorithm>
#include <QPainter>
#include <Qsci/qsciscintillabase.h>

namespace ui {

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
