/*
 * A tinted bar that stays hidden until one of three show calls fills its label. Only showHeld with
 * a stale lock shows the take-over button, which the window reaches through takeOver() to connect.
 */
#include "editor/LockBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace editor {

LockBar::LockBar(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , takeOver_(new QPushButton(QStringLiteral("Prendre la &main"), this)) {
    setObjectName(QStringLiteral("LockBar"));
    // Without autofill, the window colour set next in the palette would not be painted behind the
    // row.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(225, 235, 250));
    setPalette(shade);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText); // the lock's holder is written by another user
    takeOver_->setObjectName(QStringLiteral("BtPrendreLaMain"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(label_, 1);
    row->addWidget(takeOver_);
    hide();
}

void LockBar::showHeld(const QString& fileName, const QString& heldMessage, bool stale) {
    QString text = QStringLiteral("« %1 » est %2 : lecture seule.").arg(fileName, heldMessage);
    if (stale)
        text += QStringLiteral(" Ce verrou semble abandonné.");
    label_->setText(text);
    // On a live lock this hides a button left visible by an earlier stale one.
    takeOver_->setVisible(stale);
    show();
}

void LockBar::showBlocked(const QString& fileName, const QString& reason) {
    label_->setText(QStringLiteral("« %1 » est en lecture seule : %2.").arg(fileName, reason));
    takeOver_->hide();
    show();
}

void LockBar::showLost(const QString& fileName, const QString& heldMessage) {
    label_->setText(QStringLiteral("Votre verrou sur « %1 » a été repris : le gabarit est maintenant %2. Vos "
                                   "modifications ne sont pas écrites par-dessus les siennes.")
                        .arg(fileName, heldMessage));
    takeOver_->hide();
    show();
}

} // namespace editor
