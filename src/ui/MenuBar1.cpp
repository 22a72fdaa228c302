#include "ui/MenuBar1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

#include "ui/Controls.h"
#include "ui/TextDisplay.h"

namespace ui {

namespace {

// The platform's standard binding, or command-modifier + letter where the platform has none.
QList<QKeySequence> standardOr(QKeySequence::StandardKey key, Qt::Key letter) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(QKeySequence(Qt::CTRL | letter));
    return keys;
}

} // namespace

MenuBar1::MenuBar1(QWidget* parent)
    : QMenuBar(parent) {
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    // Alt alone is the window's merge key, so it never enters the menus (eventFilter); F10 does, as in
    // other desktop programs, besides Alt+letter and the mouse.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), parent ? parent : this);
    f10->setObjectName(QStringLiteral("MenuBarKey"));
    connect(f10, &QShortcut::activated, this, [this] { setActiveAction(fichier_->menuAction()); });
}

bool MenuBar1::eventFilter(QObject* watched, QEvent* event) {
    // QMenuBar arms its keyboard navigation on a bare Alt's shortcut override and gives itself the focus
    // at the release: the tap that shows "Copier + pp" would make the next Return open "Fichier".
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta)
            return false;
    }
    return QMenuBar::eventFilter(watched, event);
}

QAction* MenuBar1::item(const QString& name) const {
    return findChild<QAction*>(name);
}

QAction* MenuBar1::addNamed(QMenu* menu, const char* name, const QString& text,
                            const QList<QKeySequence>& keys) {
    QAction* action = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
    action->setParent(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    return action;
}

void MenuBar1::Untitled0() {
    fichier_ = addMenu(QStringLiteral("&Fichier"));
    fichier_->setObjectName(QStringLiteral("FichierMenu"));
    fichier_->menuAction()->setObjectName(QStringLiteral("FichierMenu"));

    QAction* param = addNamed(fichier_, "MnParam", QStringLiteral("Paramètres"));
    param->setEnabled(false);

    QAction* quit =
        addNamed(fichier_, "FileQuit", QStringLiteral("Quitter"), standardOr(QKeySequence::Quit, Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcutContext(Qt::ApplicationShortcut); // the viewer window has no menu bar of its own
    connect(quit, &QAction::triggered, this, [] {
        // Closing every window first lets the main window save the preferences.
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}

void MenuBar1::addEditCommand(QMenu* menu, const char* name, const QString& text,
                              const QList<QKeySequence>& keys, EditCommand command) {
    QAction* action = addNamed(menu, name, text, keys);
    connect(action, &QAction::triggered, this, [this, command] { applyToFocusedText(command); });
}

void MenuBar1::applyToFocusedText(EditCommand command) {
    // The standard editing commands act on whichever text control has the keyboard focus; the read-only
    // ones only copy and select.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (command) {
        case EditCommand::Undo:
            line->undo();
            break;
        case EditCommand::Cut:
            line->cut();
            break;
        case EditCommand::Copy:
            line->copy();
            break;
        case EditCommand::Paste:
            line->paste();
            break;
        case EditCommand::Clear:
            // del() alone removes the character after the cursor when nothing is selected.
            if (line->hasSelectedText())
                line->del();
            break;
        case EditCommand::SelectAll:
            line->selectAll();
            break;
        }
    } else if (auto* display = qobject_cast<TextDisplay*>(focus)) {
        if (command == EditCommand::Copy)
            display->copy();
        else if (command == EditCommand::SelectAll)
            display->selectAll();
    } else if (qobject_cast<ObjectListBox*>(focus) && command == EditCommand::Copy) {
        emit copyFromObjectList();
    }
}

void MenuBar1::Untitled1() {
    edition_ = addMenu(QStringLiteral("Edition"));
    edition_->setObjectName(QStringLiteral("EditionMenu"));
    edition_->menuAction()->setObjectName(QStringLiteral("EditionMenu"));

    addEditCommand(edition_, "EditUndo", QStringLiteral("Annuler"), standardOr(QKeySequence::Undo, Qt::Key_Z),
                   EditCommand::Undo);
    addNamed(edition_, "UntitledMenu1", QStringLiteral("-"));
    addEditCommand(edition_, "EditCut", QStringLiteral("Couper"), standardOr(QKeySequence::Cut, Qt::Key_X),
                   EditCommand::Cut);
    addEditCommand(edition_, "EditCopy", QStringLiteral("&Copier"), standardOr(QKeySequence::Copy, Qt::Key_C),
                   EditCommand::Copy);
    addEditCommand(edition_, "EditPaste", QStringLiteral("Coller"),
                   standardOr(QKeySequence::Paste, Qt::Key_V), EditCommand::Paste);
    addEditCommand(edition_, "EditClear", QStringLiteral("Effacer"), {}, EditCommand::Clear);
    addNamed(edition_, "UntitledMenu0", QStringLiteral("-"));
    addEditCommand(edition_, "EditSelectAll", QStringLiteral("Tout Sélectionner"),
                   standardOr(QKeySequence::SelectAll, Qt::Key_A), EditCommand::SelectAll);
    addNamed(edition_, "UntitledSeparator", QStringLiteral("-"));
    addNamed(edition_, "MnPPapier", QStringLiteral("Afficher le Presse-papier..."));
}

} // namespace ui
