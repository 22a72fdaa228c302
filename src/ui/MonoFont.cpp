#include "ui/MonoFont.h"

#include <algorithm>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "ui/MainWindowLayout.h"

namespace ui {

namespace {
// 72 columns of it, plus a frame and a scroll bar, fit the template display's 457 points at the window's
// design size.
constexpr qreal kPointSize = 7.5;

QFont sized(QFont font) {
    font.setPointSizeF(monospacedPointSize(QGuiApplication::font().pointSizeF()));
    return font;
}
} // namespace

qreal monospacedPointSize(qreal applicationPoints) {
    return kPointSize * std::max<qreal>(1, applicationPoints / kDesignFontPointSize);
}

QFont monospacedFont() {
    // The Courier clones of free systems (Nimbus Mono, Liberation Mono) draw hair-thin strokes at this
    // size; DejaVu Sans Mono is drawn for screens and reads well there, so it comes first when present.
    const QFont screenFace(QStringLiteral("DejaVu Sans Mono"));
    const QFontInfo screenInfo(screenFace);
    if (screenInfo.fixedPitch() && screenInfo.family().startsWith(screenFace.family(), Qt::CaseInsensitive))
        return sized(screenFace);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    if (QFontInfo(courier).fixedPitch())
        return sized(courier);
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

} // namespace ui
