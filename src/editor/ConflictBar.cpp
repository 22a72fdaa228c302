/*
 * Builds a bar that starts hidden, with a tinted background, a wrapping plain-text label and three
 * buttons. showFor fills in one of two messages and shows the bar. The buttons have no actions
 * here: whoever owns the bar connects them through the getters.
 */
#include "editor/ConflictBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace editor {

ConflictBar::ConflictBar(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , keepMine_(new QPushButton(QStringLiteral("&Garder ma version"), this))
    , takeTheirs_(new QPushButton(QStringLiteral("&Prendre la leur"), this))
    , sideBySide_(new QPushButton(QStringLiteral("&Comparer côte à côte"), this)) {
    setObjectName(QStringLiteral("ConflictBar"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(255, 240, 200));
    setPalette(shade);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText); // a file name is anyone's text
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(label_, 1);
    row->addWidget(keepMine_);
    row->addWidget(takeTheirs_);
    row->addWidget(sideBySide_);
    // The bar stays hidden until showFor is called; the owner hides it again.
    hide();
}

void ConflictBar::showFor(const QString& fileName, bool atSave) {
    // atSave picks the message that says nothing was written, used when a save itself found the
    // file changed on disk.
    label_->setText(
        atSave
            ? QStringLiteral("« %1 » a été modifié sur le disque depuis son ouverture : rien "
                             "n'a été enregistré.")
                  .arg(fileName)
            : QStringLiteral("« %1 » a été modifié sur le disque pendant que vous l'éditiez.").arg(fileName));
    show();
}

} // namespace editor
