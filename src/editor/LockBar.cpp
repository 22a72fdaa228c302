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
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(225, 235, 250));
    setPalette(shade);
    label_->setWordWrap(true);
    takeOver_->setObjectName(QStringLiteral("BtPrendreLaMain"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(label_, 1);
    row->addWidget(takeOver_);
    hide();
}

void LockBar::showHeld(const QString& fileName, const QString& heldMessage, bool stale) {
    QString text = QStringLiteral("Lecture seule : « %1 » est %2.").arg(fileName, heldMessage);
    if (stale)
        text += QStringLiteral(" Son éditeur ne répond plus : vous pouvez prendre la main.");
    label_->setText(text);
    takeOver_->setVisible(stale);
    show();
}

} // namespace editor
