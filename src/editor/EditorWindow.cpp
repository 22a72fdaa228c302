#include "editor/EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "editor/PreviewRow.h"
#include "editor/TemplateEditor.h"
#include "ui/ColumnRuler.h"
#include "ui/MainWindowLayout.h"

namespace editor {

namespace {
constexpr QSize kDesignSize{1000, 680};
} // namespace

EditorWindow::EditorWindow(const QString& library, QWidget* parent)
    : QMainWindow(parent)
    , library_(library)
    , tree_(new QTreeView(this))
    , editor_(new TemplateEditor(this))
    , ruler_(new ui::ColumnRuler(ui::kCobolRuler, this))
    , preview_(new PreviewRow(this))
    , splitter_(new QSplitter(Qt::Horizontal, this))
    , undo_(new QUndoStack(this))
    , position_(new QLabel(this)) {
    setObjectName(QStringLiteral("EditorWindow"));
    setWindowTitle(QStringLiteral("Quipstack Param"));
    tree_->setObjectName(QStringLiteral("LibraryTree"));
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(QStringLiteral("Bibliothèque"));
    editor_->setObjectName(QStringLiteral("TemplateEditor"));
    editor_->setAccessibleName(QStringLiteral("Texte du gabarit"));

    auto* right = new QWidget(splitter_);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    ruler_->setFixedHeight(QFontMetrics(editor_->font()).height() + 4);
    column->addWidget(ruler_);
    column->addWidget(editor_, 3);
    column->addWidget(preview_, 2);
    splitter_->addWidget(tree_);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({300, kDesignSize.width() - 300});
    setCentralWidget(splitter_);
    statusBar()->addPermanentWidget(position_);
    resize(kDesignSize);

    connect(editor_, &TemplateEditor::columnsMoved, ruler_, [this](const ui::ColumnPlacement& placement) {
        const int dx = editor_->x() - ruler_->x();
        ruler_->follow(placement.firstColumnX + dx, placement.textRight + dx, placement.font);
    });
    connect(editor_, &TemplateEditor::cursorMoved, this, [this](int line, int at) {
        position_->setText(QStringLiteral("Ligne %1, colonne %2").arg(line + 1).arg(at + 1));
    });
    connect(editor_, &TemplateEditor::edited, this, [this] {
        if (preview_->isVisible())
            preview_->setSource(editor_->content());
    });
    connect(preview_, &PreviewRow::headChanged, this,
            [this](const QString& head) { editor_->setShapingWidth(int(head.size())); });
    buildMenus();
    setCobol(false);
}

EditorWindow::~EditorWindow() = default;

QAction* EditorWindow::addCommand(QMenu* menu, const QString& name, const QString& text,
                                  const QKeySequence& keys) {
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
    addCommand(file, QStringLiteral("MnEnregistrer"), QStringLiteral("Enregistrer"), QKeySequence::Save);
    file->addSeparator();
    QAction* quit = addCommand(file, QStringLiteral("MnQuitter"), QStringLiteral("Quitter"),
                               QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edition"));
    edit->setObjectName(QStringLiteral("EditionMenu"));
    QAction* undoAction =
        addCommand(edit, QStringLiteral("MnAnnuler"), QStringLiteral("Annuler"), QKeySequence::Undo);
    QAction* redoAction = addCommand(edit, QStringLiteral("MnRetablir"), QStringLiteral("Rétablir"),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undoAction, &QAction::triggered, this, &EditorWindow::undo);
    connect(redoAction, &QAction::triggered, this, &EditorWindow::redo);
    edit->addSeparator();
    QMenu* placeholders = edit->addMenu(QStringLiteral("Insérer un repère"));
    placeholders->setObjectName(QStringLiteral("ReperesMenu"));
    for (const QString& tag : {QStringLiteral("<User>"), QStringLiteral("<Recup />")}) {
        QAction* insert = placeholders->addAction(tag);
        connect(insert, &QAction::triggered, this, [this, tag] {
            editor_->insertAtCursor(tag);
            editor_->setFocus();
        });
    }

    QMenu* libraryMenu = menuBar()->addMenu(QStringLiteral("&Bibliothèque"));
    libraryMenu->setObjectName(QStringLiteral("BibliothequeMenu"));
}

QMenu* EditorWindow::menu(const QString& name) const {
    return menuBar()->findChild<QMenu*>(name);
}

QAction* EditorWindow::action(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void EditorWindow::setCobol(bool cobol) {
    editor_->setCobol(cobol);
    ruler_->setVisible(cobol);
    preview_->setVisible(cobol);
    if (cobol)
        preview_->setSource(editor_->content());
}

void EditorWindow::undo() {
    // Typing has the text's own history; the tree's operations and the saves are on the window's stack.
    if (editor_->hasFocus() && editor_->canUndoText())
        editor_->undoText();
    else
        undo_->undo();
}

void EditorWindow::redo() {
    if (editor_->hasFocus() && editor_->canRedoText())
        editor_->redoText();
    else
        undo_->redo();
}

void EditorWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

} // namespace editor
