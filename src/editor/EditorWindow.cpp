/*
 * The main editor window. On the left is the library tree; on the right, stacked, are a conflict
 * bar, a lock bar, a column ruler, the template text and a copy preview. Choosing a row opens its
 * template through TemplateDocument, which holds the path, encoding, disk state and lock, while
 * the text itself lives in the editor view. Library changes are planned by store::LibraryPlans and
 * pushed as commands on undo_; those commands carry the changes out and call back planCarriedOut,
 * templateRewritten or failed. The path watcher calls lookAgain on any change, which refills the
 * tree and compares the open file with the disk.
 */
#include "editor/EditorWindow.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <utility>

#include "editor/BuiltInIcon.h"
#include "editor/ConflictBar.h"
#include "editor/FindDialog.h"
#include "editor/LibraryCommands.h"
#include "editor/LibraryHistory.h"
#include "editor/LockBar.h"
#include "editor/PlaceLookup.h"
#include "editor/PreviewRow.h"
#include "editor/TeamDialogs.h"
#include "editor/TemplateDocument.h"
#include "editor/TemplateEditor.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/PathWatcher.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
#include "store/Library.h"
#include "store/LibraryWrites.h"
#include "ui/ColumnRuler.h"
#include "ui/MainWindowLayout.h"

namespace editor {

namespace {
// Sets the first size of the window and the splitter's split: 300 pixels for the tree, the rest
// for the text column.
constexpr QSize kDesignSize{1000, 680};

// The tree takes drops of its own rows: the window turns a drop into a move (never Qt's own row copy).
class DropTree : public QTreeView {
public:
    std::function<void(const QModelIndex&)> dropped;
    explicit DropTree(QWidget* parent)
        : QTreeView(parent) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
    }

protected:
    // IgnoreAction keeps InternalMove from removing the source row itself. The window's plan moves
    // the files, and a refill then shows the result. A drop on empty space gives an invalid index
    // and does nothing.
    void dropEvent(QDropEvent* event) override {
        const QModelIndex target = indexAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dropped && target.isValid())
            dropped(target);
    }
};
using Kind = LibraryTree::Kind;

// Every LineBreak value has a case. The return after the switch is reached only for a value
// outside the enum, which is given CRLF.
TemplateEditor::Ending endingOf(store::LineBreak lineBreak) {
    switch (lineBreak) {
    case store::LineBreak::CRLF:
        return TemplateEditor::Ending::CRLF;
    case store::LineBreak::CR:
        return TemplateEditor::Ending::CR;
    case store::LineBreak::LF:
        return TemplateEditor::Ending::LF;
    }
    return TemplateEditor::Ending::CRLF;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

// QInputDialog::getText, wide enough for the window manager to show its whole title.
QString askText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echo,
                const QString& text, bool* ok) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(text);
    constexpr int kTitleBarButtons = 160; // the window manager's buttons and margins beside the title
    // The width is the title's width plus 160, with 360 as the floor: a title 250 pixels wide
    // gives 410.
    dialog.setMinimumWidth(
        std::max(360, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) +
                          kTitleBarButtons));
    *ok = dialog.exec() == QDialog::Accepted;
    // A cancelled dialog gives an empty string with *ok false. An accepted empty name still
    // reaches the caller, and the plan decides on it.
    return *ok ? dialog.textValue() : QString();
}
} // namespace

EditorWindow::EditorWindow(const QString& library, QWidget* parent)
    : QMainWindow(parent)
    , library_(std::make_unique<store::Library>(library))
    , model_(new LibraryTree(this))
    , tree_(new DropTree(this))
    , editor_(new TemplateEditor(this))
    , ruler_(new ui::ColumnRuler(ui::kCobolRuler, this))
    , conflict_(new ConflictBar(this))
    , preview_(new PreviewRow(this))
    , splitter_(new QSplitter(Qt::Horizontal, this))
    , undo_(new QUndoStack(this))
    , position_(new QLabel(this))
    , form_(new QLabel(this))
    , watcher_(new platform::PathWatcher(this))
    , history_(new LibraryHistory(library, {}, this))
    , locks_(new platform::TemplateLocks(platform::TemplateLocks::thisProcess(),
                                         &platform::TemplateLocks::processExists,
                                         &QDateTime::currentDateTimeUtc, this))
    , lockBar_(new LockBar(this)) {
    setObjectName(QStringLiteral("EditorWindow"));
    // The installed theme's icon where there is one, else the drawings built into the program, read only
    // when the platform asks for them.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("fr.velmo.QuipstackParam"),
                                   builtInIcon(QStringLiteral("fr.velmo.QuipstackParam"))));
    tree_->setObjectName(QStringLiteral("LibraryTree"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setAccessibleName(QStringLiteral("Bibliothèque"));
    editor_->setObjectName(QStringLiteral("TemplateEditor"));
    editor_->setAccessibleName(QStringLiteral("Texte du gabarit"));

    auto* right = new QWidget(splitter_);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    ruler_->setFixedHeight(QFontMetrics(editor_->font()).height() + 4);
    column->addWidget(conflict_);
    column->addWidget(lockBar_);
    column->addWidget(ruler_);
    // With stretches 3 and 2, the text takes three fifths of the spare height while the preview is
    // shown.
    column->addWidget(editor_, 3);
    column->addWidget(preview_, 2);
    splitter_->addWidget(tree_);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({300, kDesignSize.width() - 300});
    setCentralWidget(splitter_);
    form_->setTextFormat(Qt::PlainText); // may name a path
    statusBar()->addPermanentWidget(form_);
    statusBar()->addPermanentWidget(position_);
    resize(kDesignSize);

    connect(editor_, &TemplateEditor::columnsMoved, ruler_, [this](const ui::ColumnPlacement& placement) {
        // The ruler and the editor share one column, so dx moves the editor's x positions into the
        // ruler's own coordinates.
        const int dx = editor_->x() - ruler_->x();
        ruler_->follow(placement.firstColumnX + dx, placement.textRight + dx, placement.font);
    });
    connect(editor_, &TemplateEditor::cursorMoved, this, [this](int line, int at) {
        position_->setText(QStringLiteral("Ligne %1, colonne %2").arg(line + 1).arg(at + 1));
    });
    preview_->follow(editor_);
    connect(editor_, &TemplateEditor::edited, this, &EditorWindow::showTitle);
    connect(preview_, &PreviewRow::headChanged, this,
            [this](const QString& head) { editor_->setShapingWidth(int(head.size())); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followRow(current); });
    // tree_ was built as a DropTree, so the cast reaches its dropped callback.
    static_cast<DropTree*>(tree_)->dropped = [this](const QModelIndex& target) { dropOn(target); };
    connect(conflict_->keepMine(), &QPushButton::clicked, this, &EditorWindow::keepMine);
    connect(conflict_->takeTheirs(), &QPushButton::clicked, this, &EditorWindow::takeTheirs);
    connect(conflict_->sideBySide(), &QPushButton::clicked, this, &EditorWindow::showSideBySide);
    connect(watcher_, &platform::PathWatcher::changed, this, &EditorWindow::lookAgain);
    connect(lockBar_->takeOver(), &QPushButton::clicked, this, &EditorWindow::takeOverLock);
    // followLocks connects to the current locks_; useLocks calls it again for a new lock object.
    followLocks();
    connect(history_, &LibraryHistory::failed, this,
            [this](const QString& message) { statusBar()->showMessage(message, 20000); });
    connect(undo_, &QUndoStack::cleanChanged, this, &EditorWindow::showTitle);
    buildMenus();
    // Until a template says otherwise, the ruler and preview are hidden, nothing is editable, and
    // the tree is filled with no row chosen.
    setCobol(false);
    editor_->setEditable(false);
    refill({});
    showTitle();
}

EditorWindow::~EditorWindow() {
    // The stack says it is clean again as it goes, after this window's own parts are gone.
    undo_->disconnect(this);
}

QString EditorWindow::library() const {
    return library_->root();
}

// ---- Menus

QAction* EditorWindow::addCommand(QMenu* menu, const QString& name, const QString& text,
                                  const QKeySequence& keys) {
    // Each action is a direct child of the window, so action() can find it by the objectName given
    // here.
    auto* command = new QAction(text, this);
    command->setObjectName(name);
    if (!keys.isEmpty())
        command->setShortcut(keys);
    menu->addAction(command);
    return command;
}

void EditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("FichierMenu"));
    connect(
        addCommand(file, QStringLiteral("MnEnregistrer"), QStringLiteral("Enregistrer"), QKeySequence::Save),
        &QAction::triggered, this, [this] { save(); });
    file->addSeparator();
    connect(addCommand(file, QStringLiteral("MnQuitter"), QStringLiteral("Quitter"),
                       QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edition"));
    edit->setObjectName(QStringLiteral("EditionMenu"));
    // The library's changes, named: Ctrl+Z and Ctrl+Maj+Z reach them from the tree only, so that in the
    // text they undo and redo typing (the text's own history) and never a change out of sight.
    QAction* undoLibrary =
        addCommand(edit, QStringLiteral("MnAnnuler"), QStringLiteral("Annuler"), QKeySequence::Undo);
    QAction* redoLibrary = addCommand(edit, QStringLiteral("MnRetablir"), QStringLiteral("Rétablir"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undoLibrary, &QAction::triggered, this, &EditorWindow::undo);
    connect(redoLibrary, &QAction::triggered, this, &EditorWindow::redo);
    // The actions still appear in the menu, but with this context and attached to the tree, their
    // keys only work while the focus is in the tree. They stay disabled until the stack reports it
    // can undo or redo.
    for (QAction* action : {undoLibrary, redoLibrary}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setEnabled(false);
        tree_->addAction(action);
    }
    connect(undo_, &QUndoStack::canUndoChanged, undoLibrary, &QAction::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redoLibrary, &QAction::setEnabled);
    // A name's "&" is shown as it is, never taken for a mnemonic.
    const auto named = [](const QString& verb, QString text) {
        return text.isEmpty()
                   ? verb
                   : QStringLiteral("%1 « %2 »").arg(verb, text.replace(u'&', QStringLiteral("&&")));
    };
    connect(undo_, &QUndoStack::undoTextChanged, undoLibrary, [undoLibrary, named](const QString& text) {
        undoLibrary->setText(named(QStringLiteral("Annuler"), text));
    });
    connect(undo_, &QUndoStack::redoTextChanged, redoLibrary, [redoLibrary, named](const QString& text) {
        redoLibrary->setText(named(QStringLiteral("Rétablir"), text));
    });
    edit->addSeparator();
    QMenu* placeholders = edit->addMenu(QStringLiteral("Insérer un repère"));
    placeholders->setObjectName(QStringLiteral("ReperesMenu"));
    for (const QString& tag : {QStringLiteral("<User>"), QStringLiteral("<Recup />")}) {
        connect(placeholders->addAction(tag), &QAction::triggered, this, [this, tag] {
            // Focus goes back to the text, which the menu had taken, so typing can go on after the
            // inserted tag.
            editor_->insertAtCursor(tag);
            editor_->setFocus();
        });
    }
    edit->addSeparator();
    connect(addCommand(edit, QStringLiteral("MnChercher"), QStringLiteral("Chercher dans la bibliothèque…"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)),
            &QAction::triggered, this, &EditorWindow::showFind);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Affichage"));
    view->setObjectName(QStringLiteral("AffichageMenu"));
    connect(
        addCommand(view, QStringLiteral("MnActualiser"), QStringLiteral("Actualiser"), QKeySequence::Refresh),
        &QAction::triggered, this, &EditorWindow::lookAgain);
    view->addSeparator();
    connect(addCommand(view, QStringLiteral("MnAgrandir"), QStringLiteral("Agrandir le texte"), {}),
            &QAction::triggered, this, [this] { zoomBy(1); });
    connect(addCommand(view, QStringLiteral("MnReduire"), QStringLiteral("Réduire le texte"), {}),
            &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(addCommand(view, QStringLiteral("MnTailleNormale"), QStringLiteral("Taille normale"),
                       QKeySequence(Qt::CTRL | Qt::Key_0)),
            &QAction::triggered, this, [this] { zoomBy(0); });
    action(QStringLiteral("MnAgrandir"))
        ->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    action(QStringLiteral("MnReduire"))->setShortcuts(QKeySequence::ZoomOut);
    view->addSeparator();
    connect(addCommand(view, QStringLiteral("MnPanneauSuivant"), QStringLiteral("Panneau suivant"), {}),
            &QAction::triggered, this, [this] { focusPart(1); });
    connect(addCommand(view, QStringLiteral("MnPanneauPrecedent"), QStringLiteral("Panneau précédent"), {}),
            &QAction::triggered, this, [this] { focusPart(-1); });
    action(QStringLiteral("MnPanneauSuivant"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::Key_F6)});
    action(QStringLiteral("MnPanneauPrecedent"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                        QKeySequence(Qt::CTRL | Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_F6)});

    QMenu* libraryMenu = menuBar()->addMenu(QStringLiteral("&Bibliothèque"));
    libraryMenu->setObjectName(QStringLiteral("BibliothequeMenu"));
    const auto command = [&](const char* name, const QString& text, const QKeySequence& keys) {
        QAction* action = addCommand(libraryMenu, QString::fromLatin1(name), text, keys);
        // Each command reaches askAndRun by its objectName. The names given here must match the
        // ones tested there and in refusalBeforeAsking.
        connect(action, &QAction::triggered, this, [this, action] { askAndRun(action->objectName()); });
    };
    command("MnNouvelleCategorie", QStringLiteral("Nouvelle catégorie…"), {});
    command("MnNouveauLangage", QStringLiteral("Nouveau langage…"), {});
    command("MnNouvelObjet", QStringLiteral("Nouvel objet…"), QKeySequence::New);
    command("MnNouveauSeparateur", QStringLiteral("Nouvelle ligne de séparation"), {});
    libraryMenu->addSeparator();
    command("MnRenommer", QStringLiteral("Renommer…"), QKeySequence(Qt::Key_F2));
    command("MnDupliquer", QStringLiteral("Dupliquer"), QKeySequence(Qt::CTRL | Qt::Key_D));
    command("MnSupprimer", QStringLiteral("Mettre à la corbeille"), QKeySequence::Delete);
    command("MnRendreValide", QStringLiteral("Renommer en nom valide"), {});
    libraryMenu->addSeparator();
    command("MnMonter", QStringLiteral("Monter"), QKeySequence(Qt::ALT | Qt::Key_Up));
    command("MnDescendre", QStringLiteral("Descendre"), QKeySequence(Qt::ALT | Qt::Key_Down));
    command("MnDeplacer", QStringLiteral("Déplacer vers un autre langage…"), {});
    // Delete in the text deletes text, Alt+Up in the text is no reordering: the tree's commands answer
    // only there.
    for (const QString& name :
         {QStringLiteral("MnSupprimer"), QStringLiteral("MnMonter"), QStringLiteral("MnDescendre")}) {
        // As with undo and redo, these keys answer only while the tree has the focus.
        action(name)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        tree_->addAction(action(name));
    }
}

void EditorWindow::zoomBy(int steps) {
    // The text and its copy preview grow together, as the window's display does.
    if (steps == 0) {
        editor_->resetZoom();
        preview_->display()->resetZoom();
    } else {
        editor_->zoomBy(steps);
        preview_->display()->zoomBy(steps);
    }
}

void EditorWindow::focusPart(int step) {
    // The window's parts in order, each by the widget that takes the focus on entering it: the tree, the
    // text, the copy preview's controls, the conflict bar and the lock bar when they show.
    struct Part {
        QWidget* area;
        QWidget* entry;
    };
    // The tree and the text are always in the list; the other parts join only while visible, so
    // the cycle length varies between 2 and 5.
    QList<Part> parts{{tree_, tree_}, {editor_, editor_}};
    if (preview_->isVisible())
        parts.append({preview_, preview_->indentation()});
    if (conflict_->isVisible())
        parts.append({conflict_, conflict_->keepMine()});
    if (lockBar_->isVisible() && lockBar_->takeOver()->isVisible())
        parts.append({lockBar_, lockBar_->takeOver()});
    const QWidget* now = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (now && (parts[i].area == now || parts[i].area->isAncestorOf(now)))
            at = i;
    const qsizetype count = parts.size();
    // In C++, % can come out negative, hence the second + count: with 4 parts, at 0 and step -1,
    // ((-1 % 4) + 4) % 4 = 3. With no part focused, forward goes to the first part and backward to
    // the last.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    parts[next].entry->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

FindDialog* EditorWindow::showFind() {
    auto* dialog = new FindDialog(library_.get(), model_, this);
    // Every call makes a new dialog, deleted when it closes, so several can be open at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindDialog::chosen, this, [this](const LibraryTree::Place& place, int line, int column) {
        // The goTo happens only if the template opened; the user may have cancelled the save
        // question.
        if (openTemplate(place)) {
            editor_->goTo(line, column);
            editor_->setFocus();
        }
    });
    dialog->show();
    return dialog;
}

QString EditorWindow::refusalBeforeAsking(const QString& command) const {
    // What the plan itself would refuse before any name is given (a held template, no key free…).
    const store::LibraryPlans plans = this->plans();
    if (command == QLatin1String("MnNouveauLangage"))
        return plans.newLanguageRefusal(chosen().category);
    if (command == QLatin1String("MnNouvelObjet") || command == QLatin1String("MnNouveauSeparateur"))
        return plans.newObjectRefusal(chosen());
    if (command == QLatin1String("MnRenommer"))
        return plans.renameRefusal(chosen());
    if (command == QLatin1String("MnDeplacer"))
        return plans.moveToRefusal(chosen());
    return {};
}

void EditorWindow::askAndRun(const QString& command) {
    // The current row is read before any dialog and gives the rename its starting text.
    const QModelIndex current = tree_->currentIndex();
    bool ok = false;
    // A refusal known before asking is said instead of a question whose answer could not help.
    if (const QString refusal = refusalBeforeAsking(command); !refusal.isEmpty()) {
        say(refusal);
        return;
    }
    if (command == QLatin1String("MnNouvelleCategorie")) {
        const QString name = askText(this, QStringLiteral("Nouvelle catégorie"), QStringLiteral("Nom :"),
                                     QLineEdit::Normal, {}, &ok);
        if (ok)
            newCategory(name);
    } else if (command == QLatin1String("MnNouveauLangage")) {
        const QString name = askText(this, QStringLiteral("Nouveau langage"), QStringLiteral("Nom :"),
                                     QLineEdit::Normal, {}, &ok);
        if (ok)
            newLanguage(name);
    } else if (command == QLatin1String("MnNouvelObjet")) {
        const QString title = askText(this, QStringLiteral("Nouvel objet"), QStringLiteral("Titre :"),
                                      QLineEdit::Normal, {}, &ok);
        if (ok)
            newObject(title);
    } else if (command == QLatin1String("MnNouveauSeparateur")) {
        newSeparator();
    } else if (command == QLatin1String("MnRenommer")) {
        const QString name = askText(this, QStringLiteral("Renommer"), QStringLiteral("Nom :"),
                                     QLineEdit::Normal, current.data().toString(), &ok);
        if (ok)
            renameChosen(name);
    } else if (command == QLatin1String("MnDupliquer")) {
        duplicateChosen();
    } else if (command == QLatin1String("MnSupprimer")) {
        deleteChosen();
    } else if (command == QLatin1String("MnRendreValide")) {
        makeChosenValid();
    } else if (command == QLatin1String("MnMonter")) {
        moveChosen(-1);
    } else if (command == QLatin1String("MnDescendre")) {
        moveChosen(1);
    } else if (command == QLatin1String("MnDeplacer")) {
        QStringList targets;
        // The targets are every category › language pair in the tree, including the one the chosen
        // row is already in.
        for (int c = 0; c < model_->rowCount(); ++c) {
            const QModelIndex category = model_->index(c, 0);
            for (int l = 0; l < model_->rowCount(category); ++l)
                targets.append(LibraryTree::nameOf(category) + QStringLiteral(" › ") +
                               LibraryTree::nameOf(model_->index(l, 0, category)));
        }
        const QString target = QInputDialog::getItem(this, QStringLiteral("Déplacer"),
                                                     QStringLiteral("Vers :"), targets, 0, false, &ok);
        // A cancelled choice gives an empty string, so split is -1 and nothing moves. The
        // separator is 3 characters long, hence split + 3.
        const qsizetype split = target.indexOf(QStringLiteral(" › "));
        if (ok && split > 0)
            moveChosenTo(target.left(split), target.mid(split + 3));
    }
}

QMenu* EditorWindow::menu(const QString& name) const {
    return menuBar()->findChild<QMenu*>(name);
}

QAction* EditorWindow::action(const QString& name) const {
    // Only direct children are searched. That reaches the actions made by addCommand, but not the
    // placeholder actions, which belong to their menu.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// ---- The tree

void EditorWindow::refill(const LibraryTree::Place& keep) {
    QModelIndex at;
    {
        // Selection signals are blocked so the refill's own changes of row neither open templates
        // nor ask to save. followRow runs once after the block ends.
        const QSignalBlocker quiet(tree_->selectionModel());
        // The user's open categories and languages and the scroll position outlive the filling.
        QList<LibraryTree::Place> open;
        for (int c = 0; c < model_->rowCount(); ++c) {
            const QModelIndex category = model_->index(c, 0);
            if (!tree_->isExpanded(category))
                continue;
            open.append(LibraryTree::placeOf(category));
            for (int l = 0; l < model_->rowCount(category); ++l)
                if (tree_->isExpanded(model_->index(l, 0, category)))
                    open.append(LibraryTree::placeOf(model_->index(l, 0, category)));
        }
        const int scrolled = tree_->verticalScrollBar()->value();
        // This is computed before fill(), which replaces the rows and with them the current index.
        const bool sameRow = keep == LibraryTree::placeOf(tree_->currentIndex());
        model_->fill(*library_);
        for (const LibraryTree::Place& place : std::as_const(open)) {
            const QModelIndex again = model_->indexOf(place);
            // A folder is expanded again only where exactly the same place comes back; a place
            // that has gone from disk stays gone.
            if (again.isValid() && LibraryTree::placeOf(again) == place)
                tree_->expand(again);
        }
        // The tree lays out first so that the scroll bar's range covers the new rows; otherwise
        // setValue would be clamped to the old range.
        tree_->doItemsLayout(); // the scroll range of the new rows, before the value is set back
        tree_->verticalScrollBar()->setValue(scrolled);
        at = model_->indexOf(keep);
        if (at.isValid()) {
            for (QModelIndex above = at.parent(); above.isValid(); above = above.parent())
                tree_->expand(above);
            tree_->setCurrentIndex(at);
            if (!sameRow) // a row chosen by a change comes into sight; a notice leaves the view alone
                tree_->scrollTo(at);
        }
    }
    // The watch list is rebuilt from the new rows, so new folders are watched and removed ones are
    // dropped.
    rewatch();
    // The row chosen by a change (a copy, a new separator, an undo) is what is open from now on.
    followRow(at);
}

bool EditorWindow::followRow(const QModelIndex& row) {
    const bool isTemplate = row.isValid() && LibraryTree::kindOf(row) == Kind::Template;
    // A template row opens its template. Any other row, or no row, closes the open one instead.
    if (isTemplate)
        return openTemplate(LibraryTree::placeOf(row));
    if (!doc_.isOpen())
        return true;
    // Edits of a template whose file went away meanwhile stay on screen: a save makes it again.
    if (editor_->isModified() && !QFileInfo::exists(doc_.path()))
        return false;
    if (!askToSaveFirst()) {
        // A refused close puts the open template's row back as current, so the tree and the text
        // agree.
        showOpenInTree();
        return false;
    }
    closeTemplate();
    return true;
}

void EditorWindow::showOpenInTree() {
    if (!doc_.isOpen())
        return;
    const QModelIndex at = model_->indexOf(doc_.place());
    // The index is invalid when the open file is no longer in the tree.
    if (!at.isValid() || tree_->currentIndex() == at)
        return;
    // The signals are blocked so that making the row current does not come back into followRow.
    const QSignalBlocker quiet(tree_->selectionModel());
    for (QModelIndex above = at.parent(); above.isValid(); above = above.parent())
        tree_->expand(above);
    tree_->setCurrentIndex(at);
    tree_->scrollTo(at);
}

void EditorWindow::rewatch() {
    // The library, every category and language, folded or not (the tree lists them all), and the open
    // template.
    QStringList paths{library_->root()};
    for (int c = 0; c < model_->rowCount(); ++c) {
        const QModelIndex category = model_->index(c, 0);
        const QString categoryPath = library_->categoryPath(LibraryTree::nameOf(category));
        paths.append(categoryPath);
        for (int l = 0; l < model_->rowCount(category); ++l)
            paths.append(QDir(categoryPath).filePath(LibraryTree::nameOf(model_->index(l, 0, category))));
    }
    if (doc_.isOpen()) {
        paths.append(folderOf(doc_.path()));
        paths.append(doc_.path());
    }
    watcher_->watch(paths);
}

void EditorWindow::choose(const LibraryTree::Place& place) {
    refill(place);
}

LibraryTree::Place EditorWindow::chosen() const {
    return LibraryTree::placeOf(tree_->currentIndex());
}

QString EditorWindow::pathOf(const LibraryTree::Place& place) const {
    // A category place gives its folder, a language place gives the language folder, and a place
    // with a file name gives that file inside the language folder.
    if (place.language.isEmpty())
        return library_->categoryPath(place.category);
    const QString language = library_->languagePath(place.category, place.language);
    return place.fileName.isEmpty() ? language : QDir(language).filePath(place.fileName);
}

// ---- The open template

bool EditorWindow::openPlace(const Place& place) {
    // A place that is not in the tree opens nothing and returns false.
    const auto found = findPlace(*model_, place);
    return found && openTemplate(*found);
}

bool EditorWindow::askToSaveFirst() {
    if (!doc_.isOpen() || !editor_->isModified())
        return true;
    // Closing the question answers 2, which cancels. Answer 0 returns save()'s result, so a failed
    // save keeps the template open.
    const int answer = platform::askChoice(
        this,
        QStringLiteral("« %1 » a été modifié. Enregistrer les modifications ?").arg(doc_.place().fileName),
        {QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"), QStringLiteral("Annuler")}, 2);
    if (answer == 0)
        return save();
    return answer == 1;
}

bool EditorWindow::openTemplate(const LibraryTree::Place& place) {
    // Choosing the open template again neither rereads it nor asks anything.
    if (doc_.isOpen() && place == doc_.place()) {
        showOpenInTree();
        return true;
    }
    if (!askToSaveFirst()) {
        showOpenInTree();
        return false;
    }
    TemplateDocument opened;
    // The file is read into a local document first, so a failed read leaves the open template and
    // its lock as they were.
    if (!opened.open(library_->root(), place, pathOf(place))) {
        say(QStringLiteral("« %1 » ne peut pas être lu : %2.")
                .arg(place.fileName, store::readFailureReason(store::readFailureAt(pathOf(place)))));
        showOpenInTree();
        return false;
    }
    releaseLock();
    conflict_->hide();
    // This is measured before doc_ is replaced. It counts either the text still in the view or the
    // new file's bytes.
    const bool large = holdsLargeText() || opened.utf8().size() >= platform::kGiveBackAfterBytes;
    doc_ = std::move(opened);
    // The text is held once, by the view: the document lets go of it.
    editor_->setContent(doc_.takeUtf8(), endingOf(doc_.source().newLine));
    // The document first makes the text editable, then lockOpenTemplate may make it read-only
    // again when another editor holds the lock. The two steps must come in this order.
    editor_->setEditable(doc_.rewritable());
    lockOpenTemplate();
    setCobol(library::wantsCobolRuler(place.category));
    showForm();
    showOpenInTree();
    rememberPlace(library_->root(), Place{place.category, place.language, place.fileName});
    showTitle();
    // The watch list now includes the new file and its folder.
    rewatch();
    // The former template's buffers, and those of this one's reading, go back to the system.
    if (large)
        platform::returnFreedMemory();
    return true;
}

bool EditorWindow::holdsLargeText() const {
    return editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) >= platform::kGiveBackAfterBytes;
}

void EditorWindow::showForm() {
    form_->setText(doc_.formText());
}

void EditorWindow::closeTemplate() {
    // This is measured before the view is emptied, while its text is still there.
    const bool large = holdsLargeText();
    releaseLock();
    doc_.close();
    editor_->setContent({}, TemplateEditor::Ending::CRLF);
    if (large)
        platform::returnFreedMemory();
    editor_->setEditable(false);
    conflict_->hide();
    lockBar_->hide();
    form_->clear();
    showTitle();
}

// ---- Locks on a shared folder

void EditorWindow::lockOpenTemplate() {
    lockBar_->hide();
    // A state comes back only when the lock could not be taken. The text then turns read-only and
    // the bar says why.
    if (const std::optional<platform::LockState> other = doc_.lock(*locks_, history_->tracked())) {
        editor_->setEditable(false);
        showLockState(*other);
    }
}

void EditorWindow::showLockState(const platform::LockState& state) {
    // A problem outranks a holder. With neither one, the bar stays hidden.
    if (!state.problem.isEmpty())
        lockBar_->showBlocked(library::objectTitle(doc_.place().fileName), state.problem);
    else if (state.holder)
        lockBar_->showHeld(library::objectTitle(doc_.place().fileName),
                           platform::TemplateLocks::heldMessage(*state.holder), state.stale);
}

void EditorWindow::followLocks() {
    // Another editor took this one's lock (it seemed gone): said at once; the text stays, never written
    // over theirs (a save goes through the conflict bar).
    connect(locks_, &platform::TemplateLocks::lockLost, this, [this](const QString& path) {
        // Only a lost lock on the open template's path matters here.
        if (!doc_.lost(path))
            return;
        const platform::LockState state = locks_->state(doc_.path());
        // When nobody holds the lock any more, the bar shows "libre" instead of a holder.
        lockBar_->showLost(library::objectTitle(doc_.place().fileName),
                           state.holder ? platform::TemplateLocks::heldMessage(*state.holder)
                                        : QStringLiteral("libre"));
    });
    // A lock that goes stale while its template is shown: its bar offers the take-over without a reselection.
    connect(locks_, &platform::TemplateLocks::heartbeat, this, [this] {
        // The bar is refreshed only while the open template is shown without its lock, outside
        // git, with nothing unsaved.
        if (!doc_.isOpen() || doc_.locked() || history_->tracked() || editor_->isModified())
            return;
        const platform::LockState state = locks_->state(doc_.path());
        if (state.holder && !state.mine)
            showLockState(state);
    });
}

void EditorWindow::useLocks(platform::TemplateLocks* locks) {
    // The lock is released through the old object before that object is deleted. The new one
    // becomes the window's child, its signals are followed, and the open template is locked again
    // through it.
    releaseLock();
    delete locks_;
    locks_ = locks;
    locks_->setParent(this);
    followLocks();
    lockOpenTemplate();
}

bool EditorWindow::takeOverLock() {
    // Returns true when the lock is already held and false when nothing is open.
    if (!doc_.isOpen() || doc_.locked())
        return doc_.isOpen();
    if (!locks_->takeOver(doc_.path())) {
        lockOpenTemplate(); // taken again meanwhile, or freed: the bar shows which
        // The lock may have been freed and taken by lockOpenTemplate; editing then follows the
        // file's rewritability.
        if (doc_.locked())
            editor_->setEditable(doc_.rewritable());
        return doc_.locked();
    }
    // The text may have changed under the former holder: read it again before editing.
    reopen();
    return doc_.isOpen() && doc_.locked();
}

void EditorWindow::reopen() {
    const LibraryTree::Place place = doc_.place();
    // The document is closed first, so openTemplate skips its same-place shortcut and reads the
    // disk again.
    doc_.close();
    openTemplate(place);
}

void EditorWindow::releaseLock() {
    doc_.release(*locks_);
}

void EditorWindow::showTitle() {
    QString title = QStringLiteral("Quipstack Param");
    if (doc_.isOpen()) {
        const LibraryTree::Place& place = doc_.place();
        // A modified template's title ends in " *", as in "… — Cobol › Batch › Title *".
        title += QStringLiteral(" — ") + place.category + QStringLiteral(" › ") + place.language +
                 QStringLiteral(" › ") + library::objectTitle(place.fileName);
        if (editor_->isModified())
            title += QStringLiteral(" *");
    }
    setWindowTitle(title);
}

void EditorWindow::say(const QString& text) {
    platform::showMessage(this, text);
}

bool EditorWindow::save() {
    const bool saved = saveNow();
    // The whole text was copied and encoded for the write: large, those buffers go back to the system.
    if (holdsLargeText())
        platform::returnFreedMemory();
    return saved;
}

bool EditorWindow::saveNow() {
    // Nothing open, a file that cannot be rewritten, or no edits all count as saved, so
    // askToSaveFirst can go on.
    if (!doc_.isOpen() || !doc_.rewritable() || !editor_->isModified())
        return true;
    if (!doc_.locked()) {
        // Edits made before the lock was taken by another: theirs is on disk, mine is compared, not forced.
        conflict_->showFor(doc_.place().fileName, true);
        return false;
    }
    const QString text = editor_->text();
    store::TextEncoding encoding = doc_.encoding();
    store::EncodedText encoded = store::encodeTemplate(text, encoding);
    if (!encoded.ok()) {
        // This runs when the file's encoding cannot hold some characters. The user chooses between
        // UTF-8 and going back to the text, and closing the question means going back.
        const int answer = platform::askChoice(
            this,
            QStringLiteral("« %3 » est enregistré en %1, qui ne connaît pas %2. L'enregistrer plutôt en "
                           "UTF-8 ? Quipstack le lira et le copiera de la même façon.")
                .arg(store::encodingName(encoding), store::unencodableText(text, encoded.unencodable),
                     library::objectTitle(doc_.place().fileName)),
            {QStringLiteral("Enregistrer en UTF-8"), QStringLiteral("Revenir au texte")}, 1);
        if (answer != 0) {
            editor_->setFocus();
            return false;
        }
        encoding = store::TextEncoding::Utf8;
        encoded = store::encodeTemplate(text, encoding);
        // Failing to encode as UTF-8 ends the save without a message.
        if (!encoded.ok())
            return false;
    }
    // This check also follows the UTF-8 fallback. The BOM makes the bytes read back as UTF-8 when,
    // saved in Windows-1252, they would be read as UTF-8 anyway.
    if (encoded.readsBackAsOther) {
        const int answer = platform::askChoice(
            this,
            QStringLiteral("En Windows-1252, les octets de « %1 » se liraient comme de l'UTF-8 : %2. "
                           "Enregistrer en UTF-8 avec BOM (relu tel quel par toutes les copies de la "
                           "fenêtre) ?")
                .arg(doc_.place().fileName, store::misreadingText(text, encoded.bytes)),
            {QStringLiteral("Enregistrer en UTF-8 avec BOM"), QStringLiteral("Revenir au texte")}, 1);
        if (answer != 0) {
            editor_->setFocus();
            return false;
        }
        encoding = store::TextEncoding::Utf8WithMark;
        encoded = store::encodeTemplate(text, encoding);
        if (!encoded.ok())
            return false;
    }
    // The bytes equal the file's own bytes: the view is marked saved and nothing is written.
    if (doc_.holds(encoded.bytes)) {
        // Edits that came back to the file's own text: nothing to write.
        editor_->markSaved();
        showTitle();
        return true;
    }
    // Without force, the write stops if the file changed on disk since it was read.
    return writeAndRecord(encoded.bytes, encoding, false);
}

bool EditorWindow::writeAndRecord(const QByteArray& bytes, store::TextEncoding encoding, bool force) {
    const TemplateDocument::Written written = doc_.write(bytes, encoding, force);
    if (written.changedOnDisk) {
        conflict_->showFor(doc_.place().fileName, true);
        return false;
    }
    if (!written.error.isEmpty()) {
        say(written.error);
        return false;
    }
    editor_->markSaved();
    conflict_->hide();
    showForm();
    showTitle();
    // A file someone removed and the user wrote again has no former bytes to give back.
    if (written.before)
        undo_->push(new SaveCommand(doc_.place(), doc_.path(), *written.before, bytes, *this));
    return true;
}

void EditorWindow::lookAgain() {
    // The place to keep is the open template if there is one, otherwise the row chosen in the
    // tree.
    const LibraryTree::Place keep = doc_.isOpen() ? doc_.place() : chosen();
    refill(keep);
    if (!doc_.isOpen())
        return;
    switch (doc_.onDisk()) {
    case TemplateDocument::OnDisk::Gone:
        // Renamed or deleted by someone else: the text stays, a save would make it again.
        if (!editor_->isModified())
            closeTemplate();
        return;
    case TemplateDocument::OnDisk::Same:
        // Unchanged on disk: a lock that could not be taken before is tried again, for instance
        // after another editor let go.
        if (!doc_.locked()) {
            lockOpenTemplate();
            if (doc_.locked())
                editor_->setEditable(doc_.rewritable());
        }
        return;
    case TemplateDocument::OnDisk::Changed:
        // Unedited text is reread without a word; edited text brings up the conflict bar in its
        // "while editing" form.
        if (!editor_->isModified())
            reopen();
        else
            conflict_->showFor(doc_.place().fileName, false);
        return;
    }
}

void EditorWindow::keepMine() {
    // The user has seen theirs: mine replaces it, deliberately; never while another editor holds it.
    if (!doc_.isOpen())
        return;
    // Outside git, the user's version is refused while someone else holds the lock; otherwise the
    // lock is taken first. In git, no lock is involved.
    if (!doc_.locked() && !history_->tracked()) {
        const platform::LockState state = locks_->state(doc_.path());
        if (state.holder && !state.mine) {
            say(QStringLiteral("« %1 » est %2 : votre version n'est pas écrite par-dessus la sienne. "
                               "« Comparer côte à côte » la garde sous vos yeux.")
                    .arg(doc_.place().fileName, platform::TemplateLocks::heldMessage(*state.holder)));
            return;
        }
        if (!doc_.acquire(*locks_))
            return;
        lockBar_->hide();
    }
    // When the text does not fit the file's encoding, save() asks the encoding questions instead
    // of forcing the write.
    const store::EncodedText encoded = store::encodeTemplate(editor_->text(), doc_.encoding());
    if (!encoded.ok()) {
        save();
        return;
    }
    // force is true, so this write goes over the change found on disk.
    writeAndRecord(encoded.bytes, doc_.encoding(), true);
}

void EditorWindow::takeTheirs() {
    if (!doc_.isOpen())
        return;
    // With nothing unsaved, or when the disk's text cannot be taken over, reopen() reads the file
    // again instead.
    if (!editor_->isModified() || !doc_.adoptDisk()) {
        reopen();
        return;
    }
    // Their text replaces mine as one edit of the text: Ctrl+Z gives mine back, nothing is lost unasked.
    editor_->replaceContent(doc_.takeUtf8(), endingOf(doc_.source().newLine));
    // The view now matches the disk and counts as saved; Ctrl+Z brings the user's text back as an
    // unsaved edit.
    editor_->markSaved();
    conflict_->hide();
    showForm();
    showTitle();
    statusBar()->showMessage(
        QStringLiteral("Le texte du disque remplace le vôtre ; Ctrl+Z rend le vôtre (non enregistré)."),
        20000);
    editor_->setFocus(); // where Ctrl+Z takes the text back
}

QDialog* EditorWindow::showSideBySide() {
    if (!doc_.isOpen())
        return nullptr;
    // The dialog is not modal and is deleted when it closes.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Ma version et la leur — %1").arg(doc_.place().fileName));
    // The sync's view: the lines that differ are marked on both sides.
    auto* versions = new SideBySide(dialog);
    // When the file no longer exists, the disk side shows a placeholder line.
    const std::optional<QByteArray> disk = doc_.diskBytes();
    versions->showTexts(QStringLiteral("Ma version"), editor_->text(), QStringLiteral("Sur le disque"),
                        disk ? templateDisplayText(*disk) : QStringLiteral("(le fichier n'existe plus)"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* keep =
        buttons->addButton(QStringLiteral("&Garder ma version"), QDialogButtonBox::AcceptRole);
    QPushButton* take = buttons->addButton(QStringLiteral("&Prendre la leur"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    // Each button runs its window action, then, having AcceptRole, closes the dialog through
    // accepted.
    connect(keep, &QPushButton::clicked, this, &EditorWindow::keepMine);
    connect(take, &QPushButton::clicked, this, &EditorWindow::takeTheirs);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(versions, 1);
    layout->addWidget(buttons);
    dialog->resize(900, 500);
    dialog->show();
    return dialog;
}

void EditorWindow::setCobol(bool cobol) {
    // The COBOL setting turns the ruler and the copy preview on or off together.
    editor_->setCobol(cobol);
    ruler_->setVisible(cobol);
    preview_->setVisible(cobol);
    if (cobol) {
        // The shaping width comes from the preview's head and is set before the preview is
        // refreshed.
        editor_->setShapingWidth(int(preview_->head().size()));
        // Shown with the text, not a moment later: the lines in sight at once, a large template's others
        // in steps after them.
        preview_->refreshInSight();
    } else {
        preview_->release();
    }
}

// ---- Tree operations: the store plans them from the folders on disk; the window asks and shows

store::LibraryPlans EditorWindow::plans() const {
    // A fresh plan maker is built on every call, from the library on disk and this window's view
    // of who holds which template.
    return store::LibraryPlans(*library_, [this](const QString& path) { return heldByOther(path); });
}

QString EditorWindow::heldByOther(const QString& templatePath) const {
    // A library in git is edited in each user's own clone: nobody else's editor works in this folder.
    if (history_->tracked())
        return {};
    const platform::LockState state = locks_->state(templatePath);
    // No holder, a lock of this process, or a stale lock all count as free, which the empty string
    // says.
    if (!state.holder || state.mine || state.stale)
        return {};
    // Gives "user (host)", or the user alone when there is no host, and a generic phrase when
    // there is no user name.
    const QString who =
        state.holder->user.isEmpty() ? QStringLiteral("un autre utilisateur") : state.holder->user;
    return state.holder->host.isEmpty() ? who : QStringLiteral("%1 (%2)").arg(who, state.holder->host);
}

bool EditorWindow::run(const store::Plan& plan) {
    if (!plan.ok()) {
        say(plan.refusal);
        return false;
    }
    // A plan that is allowed but has no steps changes nothing and counts as success.
    if (plan.steps.isEmpty())
        return true;
    // Pushed, it is carried out; one that failed said so and left the stack at once.
    const int failuresBefore = failures_;
    undo_->push(new PlanCommand(plan, *this));
    return failures_ == failuresBefore;
}

store::FileOperations& EditorWindow::files() {
    // files_ may replace the real disk operations; when it is unset, the real ones are used.
    return files_ ? *files_ : store::diskOperations();
}

LibraryHistory& EditorWindow::libraryHistory() {
    return *history_;
}

void EditorWindow::failed(const QString& error) {
    ++failures_;
    say(error);
}

void EditorWindow::planCarriedOut(const QList<store::FileStep>& steps, const store::EntryPlace& place) {
    // The open template follows its renamed file first, so the refill and the new watch list see
    // its new path.
    for (const store::FileStep& step : steps)
        if (step.kind == store::FileStep::Kind::Rename)
            followRename(step.path, step.target);
    refill(place);
    // A template whose file the plan removed is closed, then the changed place is opened.
    closeIfVanished();
    showChanged(place);
}

void EditorWindow::templateRewritten(const store::EntryPlace& place) {
    if (doc_.isOpen() && doc_.place() == place) {
        // Read again with the bytes the undo or redo wrote; the row stays chosen.
        const TemplateDocument was = doc_;
        doc_.close();
        openTemplate(place);
        if (!doc_.isOpen())
            doc_ = was;
    }
    refill(place);
    showChanged(place);
}

void EditorWindow::showChanged(const store::EntryPlace& place) {
    // What an undone or redone change touched is chosen and shown: a template opens.
    const QModelIndex at = model_->indexOf(place);
    // Only a row for exactly this template place opens; a category or language place opens
    // nothing.
    if (at.isValid() && LibraryTree::kindOf(at) == Kind::Template && LibraryTree::placeOf(at) == place)
        openTemplate(place);
}

void EditorWindow::closeIfVanished() {
    // A change that took the open template's file away (an undone creation) takes its lock too.
    if (doc_.isOpen() && !editor_->isModified() && !QFileInfo::exists(doc_.path()))
        closeTemplate();
}

bool EditorWindow::newCategory(const QString& name) {
    return run(plans().newCategory(name));
}

bool EditorWindow::newLanguage(const QString& name) {
    return run(plans().newLanguage(chosen().category, name));
}

bool EditorWindow::newObject(const QString& title) {
    const bool done = run(plans().newObject(chosen(), title));
    // After a new object has opened, the focus goes to its text, ready for typing.
    if (done && doc_.isOpen())
        editor_->setFocus();
    return done;
}

bool EditorWindow::newSeparator() {
    return run(plans().newSeparator(chosen()));
}

void EditorWindow::followRename(const QString& from, const QString& to) {
    // The open template follows its file (or its folder) to the new name, its lock with it.
    if (!doc_.lives(from))
        return;
    releaseLock();
    // The lock is released under the old path, the document moves to the new path, then the
    // template is locked under that path.
    doc_.moved(from, to, library_->root());
    if (doc_.locked())
        lockOpenTemplate();
    showTitle();
}

bool EditorWindow::renameChosen(const QString& newName) {
    // With no row chosen, nothing is planned and the result is false.
    return tree_->currentIndex().isValid() && run(plans().rename(chosen(), newName));
}

bool EditorWindow::duplicateChosen() {
    return run(plans().duplicate(chosen()));
}

bool EditorWindow::deleteChosen() {
    if (!tree_->currentIndex().isValid())
        return false;
    const LibraryTree::Place at = chosen();
    const store::Plan plan = plans().trash(at);
    if (!plan.ok()) {
        say(plan.refusal);
        return false;
    }
    // An empty file name means a whole category or language is going, so the user is asked first,
    // with a template count.
    if (at.fileName.isEmpty()) {
        // A whole category or language goes: the user sees how much before it does.
        const QString what = at.language.isEmpty() ? QStringLiteral("la catégorie « %1 »").arg(at.category)
                                                   : QStringLiteral("le langage « %1 »").arg(at.language);
        // The phrase depends on the count: none, one template, or "ses N gabarits" for several.
        const QString count = plan.templateCount == 0 ? QStringLiteral("qui ne contient aucun gabarit")
                              : plan.templateCount == 1
                                  ? QStringLiteral("et son gabarit")
                                  : QStringLiteral("et ses %1 gabarits").arg(plan.templateCount);
        const int answer =
            platform::askChoice(this, QStringLiteral("Mettre %1 %2 à la corbeille ?").arg(what, count),
                                {QStringLiteral("Mettre à la corbeille"), QStringLiteral("Annuler")}, 1);
        if (answer != 0)
            return false;
    }
    const QString path = pathOf(at);
    // If the open template is inside what goes, it is saved or discarded as the user says, then
    // closed with its lock, before its files move.
    if (doc_.lives(path)) {
        if (!askToSaveFirst())
            return false;
        closeTemplate();
    }
    return run(plan);
}

bool EditorWindow::moveChosen(int steps) {
    return run(plans().move(chosen(), steps));
}

bool EditorWindow::moveChosenTo(const QString& category, const QString& language) {
    return run(plans().moveTo(chosen(), category, language));
}

bool EditorWindow::dropOn(const QModelIndex& target) {
    const QModelIndex current = tree_->currentIndex();
    // A drop on the dragged row itself, on nothing, or with no chosen row does nothing.
    if (!current.isValid() || !target.isValid() || target == current)
        return false;
    return run(plans().drop(chosen(), LibraryTree::placeOf(target)));
}

bool EditorWindow::makeChosenValid() {
    return run(plans().makeValid(chosen()));
}

bool EditorWindow::bringBack(const LibraryTree::Place& was, const QByteArray& bytes) {
    return run(plans().bringBack(was, bytes));
}

// ---- Undo, front, closing

void EditorWindow::undo() {
    undo_->undo();
}

void EditorWindow::redo() {
    undo_->redo();
}

void EditorWindow::bringToFront() {
    // A minimized window is restored before it is raised and activated.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // The window stays open when the user cancels the question or the save fails; otherwise the
    // lock is freed as it closes.
    if (askToSaveFirst()) {
        releaseLock();
        event->accept();
    } else
        event->ignore();
}

} // namespace editor
