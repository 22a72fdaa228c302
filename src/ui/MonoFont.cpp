#include "ui/MonoFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace ui {

QFont monospacedFont() {
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    if (QFontInfo(courier).fixedPitch())
        return courier;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace ui
