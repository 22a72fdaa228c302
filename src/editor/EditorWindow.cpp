#include "editor/EditorWindow.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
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
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <utility>

#include "editor/ConflictBar.h"
#include "editor/FileCommand.h"
#include "editor/FindDialog.h"
#include "editor/LibraryHistory.h"
#include "editor/LockBar.h"
#include "editor/PlaceLookup.h"
#include "editor/PreviewRow.h"
#include "editor/TemplateEditor.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"
#include "platform/MessageBox.h"
#include "platform/PathWatcher.h"
#include "platform/Question.h"
#include "platform/TemplateLocks.h"
#include "platform/TextFiles.h"
#include "store/Library.h"
#include "store/LibraryWrites.h"
#include "ui/ColumnRuler.h"
#include "ui/MainWindowLayout.h"
#include "ui/TextDisplay.h"

namespace editor {

namespace {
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
    void dropEvent(QDropEvent* event) override {
        const QModelIndex target = indexAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dropped && target.isValid())
            dropped(target);
    }
};
using Kind = LibraryTree::Kind;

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
    // The installed theme's icon where there is one, else the drawings built into the program.
    QIcon builtIn;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1/fr.velmo.QuipstackParam.png").arg(size),
                        QSize(size, size));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("fr.velmo.QuipstackParam"), builtIn));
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
    column->addWidget(editor_, 3);
    column->addWidget(preview_, 2);
    splitter_->addWidget(tree_);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({300, kDesignSize.width() - 300});
    setCentralWidget(splitter_);
    statusBar()->addPermanentWidget(form_);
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
        showTitle();
    });
    connect(preview_, &PreviewRow::headChanged, this,
            [this](const QString& head) { editor_->setShapingWidth(int(head.size())); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const Kind kind = LibraryTree::kindOf(current);
                if (current.isValid() && kind == Kind::Template &&
                    !(LibraryTree::placeOf(current) == doc_.place))
                    openTemplate(LibraryTree::placeOf(current));
            });
    static_cast<DropTree*>(tree_)->dropped = [this](const QModelIndex& target) { dropOn(target); };
    connect(conflict_->keepMine(), &QPushButton::clicked, this, &EditorWindow::keepMine);
    connect(conflict_->takeTheirs(), &QPushButton::clicked, this, &EditorWindow::takeTheirs);
    connect(conflict_->sideBySide(), &QPushButton::clicked, this, &EditorWindow::showSideBySide);
    connect(watcher_, &platform::PathWatcher::changed, this, &EditorWindow::lookAgain);
    connect(lockBar_->takeOver(), &QPushButton::clicked, this, &EditorWindow::takeOverLock);
    connect(history_, &LibraryHistory::failed, this,
            [this](const QString& message) { statusBar()->showMessage(message, 20000); });
    connect(undo_, &QUndoStack::cleanChanged, this, &EditorWindow::showTitle);
    buildMenus();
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

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edition"));
    edit->setObjectName(QStringLiteral("EditionMenu"));
    connect(addCommand(edit, QStringLiteral("MnAnnuler"), QStringLiteral("Annuler"), QKeySequence::Undo),
            &QAction::triggered, this, &EditorWindow::undo);
    connect(addCommand(edit, QStringLiteral("MnRetablir"), QStringLiteral("Rétablir"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
            &QAction::triggered, this, &EditorWindow::redo);
    edit->addSeparator();
    QMenu* placeholders = edit->addMenu(QStringLiteral("Insérer un repère"));
    placeholders->setObjectName(QStringLiteral("ReperesMenu"));
    for (const QString& tag : {QStringLiteral("<User>"), QStringLiteral("<Recup />")}) {
        connect(placeholders->addAction(tag), &QAction::triggered, this, [this, tag] {
            editor_->insertAtCursor(tag);
            editor_->setFocus();
        });
    }
    edit->addSeparator();
    connect(addCommand(edit, QStringLiteral("MnChercher"), QStringLiteral("Chercher dans la bibliothèque…"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)),
            &QAction::triggered, this, &EditorWindow::showFind);

    QMenu* libraryMenu = menuBar()->addMenu(QStringLiteral("&Bibliothèque"));
    libraryMenu->setObjectName(QStringLiteral("BibliothequeMenu"));
    const auto command = [&](const char* name, const QString& text, const QKeySequence& keys) {
        QAction* action = addCommand(libraryMenu, QString::fromLatin1(name), text, keys);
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
    // Delete in the text deletes text: the tree's command answers only there.
    action(QStringLiteral("MnSupprimer"))->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree_->addAction(action(QStringLiteral("MnSupprimer")));
}

FindDialog* EditorWindow::showFind() {
    auto* dialog = new FindDialog(library_.get(), model_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindDialog::chosen, this, [this](const LibraryTree::Place& place, int line) {
        if (openTemplate(place)) {
            editor_->goToLine(line);
            editor_->setFocus();
        }
    });
    dialog->show();
    return dialog;
}

void EditorWindow::askAndRun(const QString& command) {
    const QModelIndex current = tree_->currentIndex();
    bool ok = false;
    if (command == QLatin1String("MnNouvelleCategorie")) {
        const QString name = QInputDialog::getText(this, QStringLiteral("Nouvelle catégorie"),
                                                   QStringLiteral("Nom :"), QLineEdit::Normal, {}, &ok);
        if (ok)
            newCategory(name);
    } else if (command == QLatin1String("MnNouveauLangage")) {
        const QString name = QInputDialog::getText(this, QStringLiteral("Nouveau langage"),
                                                   QStringLiteral("Nom :"), QLineEdit::Normal, {}, &ok);
        if (ok)
            newLanguage(name);
    } else if (command == QLatin1String("MnNouvelObjet")) {
        const QString title = QInputDialog::getText(this, QStringLiteral("Nouvel objet"),
                                                    QStringLiteral("Titre :"), QLineEdit::Normal, {}, &ok);
        if (ok)
            newObject(title);
    } else if (command == QLatin1String("MnNouveauSeparateur")) {
        newSeparator();
    } else if (command == QLatin1String("MnRenommer")) {
        const QString name = QInputDialog::getText(this, QStringLiteral("Renommer"), QStringLiteral("Nom :"),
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
        for (int c = 0; c < model_->rowCount(); ++c) {
            const QModelIndex category = model_->index(c, 0);
            for (int l = 0; l < model_->rowCount(category); ++l)
                targets.append(LibraryTree::nameOf(category) + QStringLiteral(" › ") +
                               LibraryTree::nameOf(model_->index(l, 0, category)));
        }
        const QString target = QInputDialog::getItem(this, QStringLiteral("Déplacer"),
                                                     QStringLiteral("Vers :"), targets, 0, false, &ok);
        const qsizetype split = target.indexOf(QStringLiteral(" › "));
        if (ok && split > 0)
            moveChosenTo(target.left(split), target.mid(split + 3));
    }
}

QMenu* EditorWindow::menu(const QString& name) const {
    return menuBar()->findChild<QMenu*>(name);
}

QAction* EditorWindow::action(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// ---- The tree

void EditorWindow::refill(const LibraryTree::Place& keep) {
    const QSignalBlocker quiet(tree_->selectionModel());
    model_->fill(*library_);
    const QModelIndex at = model_->indexOf(keep);
    if (at.isValid()) {
        tree_->expand(at.parent());
        tree_->expand(at.parent().parent());
        tree_->expand(at);
        tree_->setCurrentIndex(at);
        tree_->scrollTo(at);
    }
    rewatch();
}

void EditorWindow::rewatch() {
    // The library, its categories, the languages in sight and the open template.
    QStringList paths{library_->root()};
    for (int c = 0; c < model_->rowCount(); ++c) {
        const QModelIndex category = model_->index(c, 0);
        const QString categoryPath = library_->categoryPath(LibraryTree::nameOf(category));
        paths.append(categoryPath);
        if (!tree_->isExpanded(category))
            continue;
        for (int l = 0; l < model_->rowCount(category); ++l)
            paths.append(QDir(categoryPath).filePath(LibraryTree::nameOf(model_->index(l, 0, category))));
    }
    if (doc_.open) {
        paths.append(folderOf(doc_.path));
        paths.append(doc_.path);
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
    if (place.language.isEmpty())
        return library_->categoryPath(place.category);
    const QString language = library_->languagePath(place.category, place.language);
    return place.fileName.isEmpty() ? language : QDir(language).filePath(place.fileName);
}

QStringList EditorWindow::namesIn(const QModelIndex& parent, bool listedOnly) const {
    QStringList names;
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex child = model_->index(row, 0, parent);
        const Kind kind = LibraryTree::kindOf(child);
        // The rows that keep the library's keys: a refused row is left as it is named.
        if (!listedOnly || kind == Kind::Template || kind == Kind::Separator)
            names.append(LibraryTree::nameOf(child));
    }
    return names;
}

// ---- The open template

bool EditorWindow::openPlace(const Place& place) {
    const auto found = findPlace(*model_, place);
    return found && openTemplate(*found);
}

bool EditorWindow::askToSaveFirst() {
    if (!doc_.open || !editor_->isModified())
        return true;
    const int answer = platform::askChoice(
        this,
        QStringLiteral("« %1 » a été modifié. Enregistrer les modifications ?").arg(doc_.place.fileName),
        {QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"), QStringLiteral("Annuler")}, 2);
    if (answer == 0)
        return save();
    return answer == 1;
}

bool EditorWindow::openTemplate(const LibraryTree::Place& place) {
    if (doc_.open && place == doc_.place)
        return true;
    if (!askToSaveFirst()) {
        refill(doc_.place);
        return false;
    }
    const QString path = pathOf(place);
    const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
    if (!bytes) {
        say(QStringLiteral("« %1 » ne peut pas être lu.").arg(place.fileName));
        return false;
    }
    releaseLock();
    conflict_->hide();
    doc_.open = true;
    doc_.place = place;
    doc_.path = path;
    doc_.readBytes = *bytes;
    doc_.source = store::decodeTemplate(*bytes);
    // Windows-1252 through the window's table and valid UTF-8 give their bytes back by construction; only a
    // marked file whose rest is no valid UTF-8 would not (its bad bytes read as U+FFFD).
    doc_.rewritable = doc_.source.encoding != store::TextEncoding::Utf8WithMark ||
                      QByteArrayView(*bytes).sliced(3).isValidUtf8();
    editor_->setContent(doc_.source.text.toUtf8(), endingOf(doc_.source.newLine));
    editor_->setEditable(doc_.rewritable);
    lockOpenTemplate();
    setCobol(library::wantsCobolRuler(place.category));
    form_->setText(store::encodingName(doc_.source.encoding) + QStringLiteral(" · ") +
                   (doc_.source.mixedBreaks ? QStringLiteral("fins de ligne mêlées")
                                            : store::lineBreakName(doc_.source.newLine)) +
                   (doc_.rewritable ? QString() : QStringLiteral(" · lecture seule (octets non valides)")));
    const QModelIndex at = model_->indexOf(place);
    if (at.isValid() && tree_->currentIndex() != at) {
        const QSignalBlocker quiet(tree_->selectionModel());
        tree_->setCurrentIndex(at);
    }
    rememberPlace(library_->root(), Place{place.category, place.language, place.fileName});
    showTitle();
    rewatch();
    return true;
}

void EditorWindow::closeTemplate() {
    releaseLock();
    doc_ = Document();
    editor_->setContent({}, TemplateEditor::Ending::CRLF);
    editor_->setEditable(false);
    conflict_->hide();
    lockBar_->hide();
    form_->clear();
    showTitle();
}

// ---- Locks on a shared folder

void EditorWindow::lockOpenTemplate() {
    lockBar_->hide();
    doc_.locked = true;
    // A library in git is edited in each user's own clone: its changes meet at the sync, not in the folder.
    if (history_->tracked() || !doc_.open)
        return;
    if (locks_->acquire(doc_.path) != platform::TemplateLocks::Acquire::HeldByOther)
        return; // taken, or a folder that takes no lock file: the save says what it can or cannot do
    const platform::LockState state = locks_->state(doc_.path);
    if (!state.holder)
        return lockOpenTemplate(); // released between the two looks
    doc_.locked = false;
    editor_->setEditable(false);
    lockBar_->showHeld(doc_.place.fileName, platform::TemplateLocks::heldMessage(*state.holder), state.stale);
}

void EditorWindow::useLocks(platform::TemplateLocks* locks) {
    releaseLock();
    delete locks_;
    locks_ = locks;
    locks_->setParent(this);
    lockOpenTemplate();
}

bool EditorWindow::takeOverLock() {
    if (!doc_.open || doc_.locked)
        return doc_.open;
    if (!locks_->takeOver(doc_.path)) {
        lockOpenTemplate(); // taken again meanwhile, or freed: the bar shows which
        if (doc_.locked)
            editor_->setEditable(doc_.rewritable);
        return doc_.locked;
    }
    // The text may have changed under the former holder: read it again before editing.
    const LibraryTree::Place place = doc_.place;
    doc_ = Document();
    openTemplate(place);
    return doc_.open && doc_.locked;
}

void EditorWindow::releaseLock() {
    if (doc_.open && doc_.locked)
        locks_->release(doc_.path);
}

void EditorWindow::showTitle() {
    QString title = QStringLiteral("Quipstack Param");
    if (doc_.open) {
        title += QStringLiteral(" — ") + doc_.place.category + QStringLiteral(" › ") + doc_.place.language +
                 QStringLiteral(" › ") + library::objectTitle(doc_.place.fileName);
        if (editor_->isModified())
            title += QStringLiteral(" *");
    }
    setWindowTitle(title);
}

void EditorWindow::say(const QString& text) {
    platform::showMessage(this, text);
}

bool EditorWindow::save() {
    if (!doc_.open || !doc_.rewritable || !doc_.locked)
        return true;
    if (!editor_->isModified())
        return true;
    const QString text = editor_->text();
    store::TextEncoding encoding = doc_.source.encoding;
    store::EncodedText encoded = store::encodeTemplate(text, encoding);
    if (!encoded.ok()) {
        const int answer = platform::askChoice(
            this,
            QStringLiteral("%1 ne peut pas contenir %2. Enregistrer « %3 » en UTF-8 (les autres copies de la "
                           "fenêtre le liront en UTF-8) ?")
                .arg(store::encodingName(encoding), store::unencodableText(text, encoded.unencodable),
                     doc_.place.fileName),
            {QStringLiteral("Enregistrer en UTF-8"), QStringLiteral("Revenir au texte")}, 1);
        if (answer != 0) {
            editor_->setFocus();
            return false;
        }
        encoding = store::TextEncoding::Utf8;
        encoded = store::encodeTemplate(text, encoding);
        if (!encoded.ok())
            return false;
    }
    if (encoded.bytes == doc_.readBytes) {
        // Edits that came back to the file's own text: nothing to write.
        editor_->markSaved();
        showTitle();
        return true;
    }
    if (!writeAndRecord(encoded.bytes, false))
        return false;
    doc_.source.encoding = encoding;
    return true;
}

bool EditorWindow::writeAndRecord(const QByteArray& bytes, bool force) {
    const QString path = doc_.path;
    const QByteArray before = doc_.readBytes;
    const store::WriteResult result =
        store::saveTemplateFile(path, bytes, force ? std::nullopt : std::optional<QByteArray>(before));
    if (result.changedOnDisk) {
        conflict_->showFor(doc_.place.fileName, true);
        return false;
    }
    if (!result.error.isEmpty()) {
        say(result.error);
        return false;
    }
    doc_.readBytes = bytes;
    editor_->markSaved();
    conflict_->hide();
    showTitle();
    const QString message = QStringLiteral("Modifie %1").arg(nameInHistory(doc_.place));
    history_->record({path}, message);
    // A save is undone by writing the former bytes back, only while the file still holds the saved ones.
    const LibraryTree::Place place = doc_.place;
    const auto reopen = [this, place](bool) {
        if (doc_.open && doc_.place == place) {
            const Document was = doc_;
            doc_ = Document();
            openTemplate(place);
            if (!doc_.open)
                doc_ = was;
        }
    };
    undo_->push(new FileCommand(
        QStringLiteral("Enregistrer %1").arg(place.fileName),
        [path, before, bytes] { return store::saveTemplateFile(path, bytes, before).error; },
        [path, before, bytes] {
            const store::WriteResult back = store::saveTemplateFile(path, before, bytes);
            return back.changedOnDisk
                       ? QStringLiteral("« %1 » a changé depuis : l'enregistrement n'est pas annulé.")
                             .arg(QFileInfo(path).fileName())
                       : back.error;
        },
        [this, reopen, path, message](bool undone) {
            history_->record({path}, undone ? QStringLiteral("Annule « %1 »").arg(message) : message);
            reopen(undone);
        },
        [this](const QString& error) { say(error); }, true));
    return true;
}

void EditorWindow::lookAgain() {
    const LibraryTree::Place keep = tree_->currentIndex().isValid() ? chosen() : doc_.place;
    refill(keep);
    if (!doc_.open)
        return;
    const std::optional<QByteArray> now = platform::readWholeFile(doc_.path, library::kTemplateSizeLimit);
    if (!now) {
        // Gone (renamed or deleted by someone else): the text stays, a save would make it again.
        if (!editor_->isModified())
            closeTemplate();
        return;
    }
    if (*now == doc_.readBytes) {
        if (!doc_.locked) {
            lockOpenTemplate();
            if (doc_.locked)
                editor_->setEditable(doc_.rewritable);
        }
        return;
    }
    if (!editor_->isModified()) {
        const LibraryTree::Place place = doc_.place;
        doc_ = Document();
        openTemplate(place);
    } else {
        conflict_->showFor(doc_.place.fileName, false);
    }
}

void EditorWindow::keepMine() {
    // The user has seen theirs: mine replaces it, deliberately.
    if (!doc_.open)
        return;
    const store::EncodedText encoded = store::encodeTemplate(editor_->text(), doc_.source.encoding);
    if (!encoded.ok()) {
        save();
        return;
    }
    const std::optional<QByteArray> theirs = platform::readWholeFile(doc_.path, library::kTemplateSizeLimit);
    if (theirs)
        doc_.readBytes = *theirs;
    writeAndRecord(encoded.bytes, true);
}

void EditorWindow::takeTheirs() {
    if (!doc_.open)
        return;
    const LibraryTree::Place place = doc_.place;
    doc_ = Document();
    openTemplate(place);
}

void EditorWindow::showSideBySide() {
    if (!doc_.open)
        return;
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Ma version et la leur — %1").arg(doc_.place.fileName));
    auto* mine = new ui::TextDisplay(ui::TextDisplay::Lines::Unwrapped, dialog);
    auto* theirs = new ui::TextDisplay(ui::TextDisplay::Lines::Unwrapped, dialog);
    mine->setObjectName(QStringLiteral("Mine"));
    theirs->setObjectName(QStringLiteral("Theirs"));
    mine->showText(editor_->text());
    const std::optional<QByteArray> disk = platform::readWholeFile(doc_.path, library::kTemplateSizeLimit);
    theirs->showText(disk ? store::decodeTemplate(*disk).text : QStringLiteral("(le fichier n'existe plus)"));
    auto* columns = new QSplitter(dialog);
    auto* left = new QWidget(columns);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->addWidget(new QLabel(QStringLiteral("Ma version"), left));
    leftColumn->addWidget(mine);
    auto* right = new QWidget(columns);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->addWidget(new QLabel(QStringLiteral("Sur le disque"), right));
    rightColumn->addWidget(theirs);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* keep = buttons->addButton(QStringLiteral("Garder ma version"), QDialogButtonBox::AcceptRole);
    QPushButton* take = buttons->addButton(QStringLiteral("Prendre la leur"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    connect(keep, &QPushButton::clicked, this, &EditorWindow::keepMine);
    connect(take, &QPushButton::clicked, this, &EditorWindow::takeTheirs);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(columns, 1);
    layout->addWidget(buttons);
    dialog->resize(900, 500);
    dialog->show();
}

void EditorWindow::setCobol(bool cobol) {
    editor_->setCobol(cobol);
    ruler_->setVisible(cobol);
    preview_->setVisible(cobol);
    if (cobol) {
        editor_->setShapingWidth(int(preview_->head().size()));
        preview_->setSource(editor_->content());
    }
}

// ---- Tree operations

bool EditorWindow::change(const QString& text, const Recorded& recorded, const std::function<QString()>& redo,
                          const std::function<QString()>& undo, const LibraryTree::Place& done,
                          const LibraryTree::Place& undone) {
    QString error = redo();
    if (!error.isEmpty()) {
        say(error);
        refill(chosen());
        return false;
    }
    history_->record(recorded.paths, recorded.message);
    refill(done);
    closeIfVanished();
    // Undone and done again, the change is a commit each time: the history is never rewritten.
    undo_->push(new FileCommand(
        text, redo, undo,
        [this, done, undone, recorded](bool undoneNow) {
            history_->record(recorded.paths, undoneNow ? QStringLiteral("Annule « %1 »").arg(recorded.message)
                                                       : recorded.message);
            refill(undoneNow ? undone : done);
            closeIfVanished();
        },
        [this](const QString& failure) { say(failure); }, true));
    return true;
}

void EditorWindow::closeIfVanished() {
    // A change that took the open template's file away (an undone creation) takes its lock too.
    if (doc_.open && !editor_->isModified() && !QFileInfo::exists(doc_.path))
        closeTemplate();
}

QString EditorWindow::nameInHistory(const LibraryTree::Place& place) const {
    QStringList parts{place.category};
    if (!place.language.isEmpty())
        parts.append(place.language);
    if (!place.fileName.isEmpty())
        parts.append(library::isSeparatorRowName(place.fileName) ? place.fileName
                                                                 : library::objectTitle(place.fileName));
    return parts.join(u'/');
}

namespace {
// Renames in order; on a failure the ones done are taken back. An error sentence, or empty.
QString renameAll(const QString& folder, const QList<QPair<QString, QString>>& renames) {
    for (int i = 0; i < renames.size(); ++i) {
        const store::WriteResult result = store::moveEntry(QDir(folder).filePath(renames[i].first),
                                                           QDir(folder).filePath(renames[i].second));
        if (!result.ok()) {
            for (int j = i - 1; j >= 0; --j)
                store::moveEntry(QDir(folder).filePath(renames[j].second),
                                 QDir(folder).filePath(renames[j].first));
            return result.error;
        }
    }
    return {};
}

// Both names of every rename, as paths: what a renumbering touches.
QStringList pathsOf(const QString& folder, const QList<QPair<QString, QString>>& renames) {
    QStringList paths;
    for (const auto& rename : renames)
        paths << QDir(folder).filePath(rename.first) << QDir(folder).filePath(rename.second);
    return paths;
}

QList<QPair<QString, QString>> reversed(const QList<QPair<QString, QString>>& renames) {
    QList<QPair<QString, QString>> back;
    for (auto it = renames.crbegin(); it != renames.crend(); ++it)
        back.append({it->second, it->first});
    return back;
}

// Where a trashed entry went and its ".trashinfo" beside it, so that a restore leaves no stale record.
QString restoreFromTrash(const QString& trashed, const QString& path) {
    const store::WriteResult result = store::moveEntry(trashed, path);
    if (!result.ok())
        return result.error;
    const QFileInfo where(trashed);
    QFile::remove(
        where.dir().filePath(QStringLiteral("../info/") + where.fileName() + QStringLiteral(".trashinfo")));
    return {};
}
} // namespace

bool EditorWindow::newCategory(const QString& name) {
    const QString refusal = store::folderNameRefusal(name, namesIn({}, false));
    if (!refusal.isEmpty()) {
        say(refusal);
        return false;
    }
    const QString path = library_->categoryPath(name);
    return change(
        QStringLiteral("Nouvelle catégorie %1").arg(name), {QStringLiteral("Ajoute %1").arg(name), {path}},
        [path] { return store::createFolder(path).error; },
        [path] {
            return QDir().rmdir(path) ? QString()
                                      : QStringLiteral("La catégorie « %1 » n'est plus vide : elle reste.")
                                            .arg(QFileInfo(path).fileName());
        },
        {name, {}, {}}, chosen());
}

bool EditorWindow::newLanguage(const QString& name) {
    const LibraryTree::Place at = chosen();
    if (at.category.isEmpty()) {
        say(QStringLiteral("Choisissez d'abord une catégorie."));
        return false;
    }
    const QString refusal =
        store::folderNameRefusal(name, namesIn(model_->indexOf({at.category, {}, {}}), false));
    if (!refusal.isEmpty()) {
        say(refusal);
        return false;
    }
    const QString path = library_->languagePath(at.category, name);
    return change(
        QStringLiteral("Nouveau langage %1").arg(name),
        {QStringLiteral("Ajoute %1").arg(nameInHistory({at.category, name, {}})), {path}},
        [path] { return store::createFolder(path).error; },
        [path] {
            return QDir().rmdir(path) ? QString()
                                      : QStringLiteral("Le langage « %1 » n'est plus vide : il reste.")
                                            .arg(QFileInfo(path).fileName());
        },
        {at.category, name, {}}, at);
}

namespace {
// The row a new entry takes: after the chosen object, or last in the chosen language.
int rowAfter(const QModelIndex& chosen, const QModelIndex& language, const QStringList& listed) {
    if (chosen.parent() == language && chosen.isValid())
        return int(listed.indexOf(LibraryTree::nameOf(chosen))) + 1;
    return int(listed.size());
}
} // namespace

bool EditorWindow::newObject(const QString& title) {
    const LibraryTree::Place at = chosen();
    if (at.language.isEmpty()) {
        say(QStringLiteral("Choisissez d'abord un langage."));
        return false;
    }
    const QModelIndex language = model_->indexOf({at.category, at.language, {}});
    const QStringList listed = namesIn(language, true);
    const QString refusal = store::titleRefusal(title, namesIn(language, false));
    if (!refusal.isEmpty()) {
        say(refusal);
        return false;
    }
    const store::KeyChoice key = store::keyForRow(listed, rowAfter(tree_->currentIndex(), language, listed));
    const QString name = store::objectFileName(key.key, title);
    const QString folder = library_->languagePath(at.category, at.language);
    const QString path = QDir(folder).filePath(name);
    // New templates are Windows-1252 with CR LF, as the sample library: empty, they are both at once.
    const auto renames = key.renames;
    const bool done = change(
        QStringLiteral("Nouvel objet %1").arg(title),
        {QStringLiteral("Ajoute %1").arg(nameInHistory({at.category, at.language, name})),
         pathsOf(folder, renames) << path},
        [folder, renames, path] {
            QString error = renameAll(folder, renames);
            if (error.isEmpty()) {
                error = store::createTemplateFile(path, QByteArray()).error;
                if (!error.isEmpty())
                    renameAll(folder, reversed(renames));
            }
            return error;
        },
        [folder, renames, path] {
            const std::optional<QByteArray> now = platform::readWholeFile(path, library::kTemplateSizeLimit);
            QString error;
            if (now && !now->isEmpty())
                error = store::moveToTrash(path, nullptr).error; // written since: kept in the trash
            else if (!QFile::remove(path))
                error = QStringLiteral("« %1 » ne peut pas être retiré.").arg(QFileInfo(path).fileName());
            return error.isEmpty() ? renameAll(folder, reversed(renames)) : error;
        },
        {at.category, at.language, name}, at);
    if (done) {
        openTemplate({at.category, at.language, name});
        editor_->setFocus();
    }
    return done;
}

bool EditorWindow::newSeparator() {
    const LibraryTree::Place at = chosen();
    if (at.language.isEmpty()) {
        say(QStringLiteral("Choisissez d'abord un langage."));
        return false;
    }
    const QModelIndex language = model_->indexOf({at.category, at.language, {}});
    const QStringList listed = namesIn(language, true);
    const store::KeyChoice key = store::keyForRow(listed, rowAfter(tree_->currentIndex(), language, listed));
    const QString name = store::separatorFileName(key.key);
    const QString folder = library_->languagePath(at.category, at.language);
    const QString path = QDir(folder).filePath(name);
    const auto renames = key.renames;
    return change(
        QStringLiteral("Nouvelle ligne de séparation"),
        {QStringLiteral("Ajoute une ligne de séparation dans %1")
             .arg(nameInHistory({at.category, at.language, {}})),
         pathsOf(folder, renames) << path},
        [folder, renames, path] {
            QString error = renameAll(folder, renames);
            return error.isEmpty() ? store::createTemplateFile(path, QByteArray()).error : error;
        },
        [folder, renames, path] {
            if (!QFile::remove(path))
                return QStringLiteral("« %1 » ne peut pas être retiré.").arg(QFileInfo(path).fileName());
            return renameAll(folder, reversed(renames));
        },
        {at.category, at.language, name}, at);
}

void EditorWindow::followRename(const QString& from, const QString& to) {
    // The open template follows its file (or its folder) to the new name.
    if (!doc_.open || !(doc_.path == from || doc_.path.startsWith(from + u'/')))
        return;
    releaseLock();
    doc_.path = to + doc_.path.mid(from.size());
    if (doc_.locked)
        lockOpenTemplate();
    const QString rel = QDir(library_->root()).relativeFilePath(doc_.path);
    const QStringList parts = rel.split(u'/');
    if (parts.size() == 3)
        doc_.place = {parts[0], parts[1], parts[2]};
    showTitle();
}

bool EditorWindow::renameChosen(const QString& newName) {
    const QModelIndex current = tree_->currentIndex();
    const LibraryTree::Place at = chosen();
    const Kind kind = LibraryTree::kindOf(current);
    if (!current.isValid())
        return false;
    const QString oldName = LibraryTree::nameOf(current);
    QString name;
    LibraryTree::Place done = at;
    if (kind == Kind::Category || kind == Kind::Language) {
        const QString refusal = store::folderNameRefusal(newName, namesIn(current.parent(), false), oldName);
        if (!refusal.isEmpty()) {
            say(refusal);
            return false;
        }
        name = newName;
        (kind == Kind::Category ? done.category : done.language) = newName;
    } else if (kind == Kind::Template) {
        const QString refusal = store::titleRefusal(newName, namesIn(current.parent(), false), oldName);
        if (!refusal.isEmpty()) {
            say(refusal);
            return false;
        }
        const int key = store::sortKeyOf(oldName);
        name = key >= 0 ? store::objectFileName(key, newName)
                        : oldName.left(5) + newName + QStringLiteral(".txt");
        done.fileName = name;
    } else {
        say(QStringLiteral("Seuls une catégorie, un langage ou un objet se renomment ainsi."));
        return false;
    }
    if (name == oldName)
        return true;
    const QString from = pathOf(at);
    const QString to = QDir(folderOf(from)).filePath(name);
    return change(
        QStringLiteral("Renommer %1").arg(oldName),
        {QStringLiteral("Renomme %1 en %2").arg(nameInHistory(at), nameInHistory(done)), {from, to}},
        [this, from, to] {
            QString error = store::moveEntry(from, to).error;
            if (error.isEmpty())
                followRename(from, to);
            return error;
        },
        [this, from, to] {
            QString error = store::moveEntry(to, from).error;
            if (error.isEmpty())
                followRename(to, from);
            return error;
        },
        done, at);
}

bool EditorWindow::duplicateChosen() {
    const QModelIndex current = tree_->currentIndex();
    const LibraryTree::Place at = chosen();
    if (LibraryTree::kindOf(current) != Kind::Template) {
        say(QStringLiteral("Choisissez un objet à dupliquer."));
        return false;
    }
    const QStringList all = namesIn(current.parent(), false);
    const QString title = library::objectTitle(at.fileName);
    QString copyTitle = title + QStringLiteral(" (copie)");
    for (int n = 2; !store::titleRefusal(copyTitle, all).isEmpty() && n < 1000; ++n)
        copyTitle = title + QStringLiteral(" (copie %1)").arg(n);
    const QStringList listed = namesIn(current.parent(), true);
    const store::KeyChoice key = store::keyForRow(listed, int(listed.indexOf(at.fileName)) + 1);
    const QString folder = library_->languagePath(at.category, at.language);
    const QString name = store::objectFileName(key.key, copyTitle);
    const QString path = QDir(folder).filePath(name);
    const auto renames = key.renames;
    const QString source = pathOf(at);
    // The source may be renamed by the renumbering: its bytes are taken first.
    std::optional<QByteArray> bytes = platform::readWholeFile(source, library::kTemplateSizeLimit);
    if (!bytes) {
        say(QStringLiteral("« %1 » ne peut pas être lu.").arg(at.fileName));
        return false;
    }
    const QByteArray content = std::move(*bytes);
    return change(
        QStringLiteral("Dupliquer %1").arg(at.fileName),
        {QStringLiteral("Duplique %1").arg(nameInHistory(at)), pathsOf(folder, renames) << path},
        [folder, renames, path, content] {
            QString error = renameAll(folder, renames);
            return error.isEmpty() ? store::createTemplateFile(path, content).error : error;
        },
        [folder, renames, path] {
            QString error = store::moveToTrash(path, nullptr).error;
            return error.isEmpty() ? renameAll(folder, reversed(renames)) : error;
        },
        {at.category, at.language, name}, at);
}

bool EditorWindow::deleteChosen() {
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid())
        return false;
    const LibraryTree::Place at = chosen();
    const QString path = pathOf(at);
    if (doc_.open && (doc_.path == path || doc_.path.startsWith(path + u'/'))) {
        if (!askToSaveFirst())
            return false;
        closeTemplate();
    }
    auto trashed = std::make_shared<QString>();
    LibraryTree::Place parent = at;
    if (!at.fileName.isEmpty())
        parent.fileName.clear();
    else if (!at.language.isEmpty())
        parent.language.clear();
    else
        parent.category.clear();
    return change(
        QStringLiteral("Mettre %1 à la corbeille").arg(LibraryTree::nameOf(current)),
        {QStringLiteral("Supprime %1").arg(nameInHistory(at)), {path}},
        [path, trashed] { return store::moveToTrash(path, trashed.get()).error; },
        [path, trashed] { return restoreFromTrash(*trashed, path); }, parent, at);
}

bool EditorWindow::moveChosen(int steps) {
    const QModelIndex current = tree_->currentIndex();
    const LibraryTree::Place at = chosen();
    const Kind kind = LibraryTree::kindOf(current);
    if (kind != Kind::Template && kind != Kind::Separator)
        return false;
    QStringList listed = namesIn(current.parent(), true);
    const int row = int(listed.indexOf(at.fileName));
    const int target = row + steps;
    if (row < 0 || target < 0 || target >= listed.size())
        return false;
    listed.removeAt(row);
    const store::KeyChoice key = store::keyForRow(listed, target);
    const QString folder = library_->languagePath(at.category, at.language);
    QList<QPair<QString, QString>> renames = key.renames;
    // The moved entry's own name: after the renumbering, so its new key is free.
    const QString name = store::withSortKey(at.fileName, key.key);
    renames.append({at.fileName, name});
    const QString from = QDir(folder).filePath(at.fileName);
    const QString to = QDir(folder).filePath(name);
    return change(
        steps < 0 ? QStringLiteral("Monter %1").arg(at.fileName)
                  : QStringLiteral("Descendre %1").arg(at.fileName),
        {QStringLiteral("Réordonne %1 (%2)")
             .arg(nameInHistory({at.category, at.language, {}}), nameInHistory(at).section(u'/', 2)),
         pathsOf(folder, renames)},
        [this, folder, renames, from, to] {
            QString error = renameAll(folder, renames);
            if (error.isEmpty())
                followRename(from, to);
            return error;
        },
        [this, folder, renames, from, to] {
            QString error = renameAll(folder, reversed(renames));
            if (error.isEmpty())
                followRename(to, from);
            return error;
        },
        {at.category, at.language, name}, at);
}

bool EditorWindow::moveChosenTo(const QString& category, const QString& language) {
    const QModelIndex current = tree_->currentIndex();
    const LibraryTree::Place at = chosen();
    const Kind kind = LibraryTree::kindOf(current);
    if (kind != Kind::Template && kind != Kind::Separator) {
        say(QStringLiteral("Choisissez un objet à déplacer."));
        return false;
    }
    if (library::sameName(category, at.category) && library::sameName(language, at.language))
        return true;
    const QModelIndex target = model_->indexOf({category, language, {}});
    if (LibraryTree::kindOf(target) != Kind::Language) {
        say(QStringLiteral("Le langage « %1 » n'existe pas.").arg(language));
        return false;
    }
    const QStringList names = namesIn(target, false);
    if (kind == Kind::Template) {
        const QString refusal = store::titleRefusal(library::objectTitle(at.fileName), names);
        if (!refusal.isEmpty()) {
            say(refusal);
            return false;
        }
    }
    const QStringList listed = namesIn(target, true);
    const store::KeyChoice key = store::keyForRow(listed, int(listed.size()));
    const QString folder = library_->languagePath(category, language);
    const QString name = store::withSortKey(at.fileName, key.key);
    const QString from = pathOf(at);
    const QString to = QDir(folder).filePath(name);
    const auto renames = key.renames;
    return change(
        QStringLiteral("Déplacer %1").arg(at.fileName),
        {QStringLiteral("Déplace %1 vers %2").arg(nameInHistory(at), nameInHistory({category, language, {}})),
         pathsOf(folder, renames) << from << to},
        [this, folder, renames, from, to] {
            QString error = renameAll(folder, renames);
            if (error.isEmpty())
                error = store::moveEntry(from, to).error;
            if (error.isEmpty())
                followRename(from, to);
            return error;
        },
        [this, folder, renames, from, to] {
            QString error = store::moveEntry(to, from).error;
            if (error.isEmpty()) {
                followRename(to, from);
                error = renameAll(folder, reversed(renames));
            }
            return error;
        },
        {category, language, name}, at);
}

bool EditorWindow::dropOn(const QModelIndex& target) {
    const QModelIndex current = tree_->currentIndex();
    const Kind kind = LibraryTree::kindOf(current);
    if (!current.isValid() || target == current || (kind != Kind::Template && kind != Kind::Separator))
        return false;
    LibraryTree::Place to = LibraryTree::placeOf(target);
    const LibraryTree::Place from = chosen();
    if (to.category.isEmpty())
        return false;
    if (to.language.isEmpty()) {
        // On a category: its language of the same name, else its only one.
        const QModelIndex category = model_->indexOf({to.category, {}, {}});
        QStringList languages;
        for (int row = 0; row < model_->rowCount(category); ++row)
            languages.append(LibraryTree::nameOf(model_->index(row, 0, category)));
        const auto same = std::find_if(languages.cbegin(), languages.cend(), [&](const QString& name) {
            return library::sameName(name, from.language);
        });
        if (same != languages.cend())
            to.language = *same;
        else if (languages.size() == 1)
            to.language = languages.constFirst();
        else {
            say(QStringLiteral("Déposez « %1 » sur l'un des langages de « %2 ».")
                    .arg(library::objectTitle(from.fileName), to.category));
            return false;
        }
    }
    if (!library::sameName(to.category, from.category) || !library::sameName(to.language, from.language) ||
        to.fileName.isEmpty())
        return moveChosenTo(to.category, to.language);
    // Within its language: it takes the place of the row it is dropped on.
    const QStringList listed = namesIn(current.parent(), true);
    const int row = int(listed.indexOf(from.fileName));
    const int targetRow = int(listed.indexOf(to.fileName));
    return row >= 0 && targetRow >= 0 && moveChosen(targetRow - row);
}

bool EditorWindow::makeChosenValid() {
    const QModelIndex current = tree_->currentIndex();
    const Kind kind = LibraryTree::kindOf(current);
    if (kind != Kind::Hidden && kind != Kind::Refused) {
        say(QStringLiteral("Choisissez une entrée grisée."));
        return false;
    }
    const LibraryTree::Place at = chosen();
    QString title = at.fileName;
    if (title.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        title.chop(4);
    if (library::isListedName(at.fileName) && title.size() > 5)
        title = title.mid(5);
    QStringList names = namesIn(current.parent(), false);
    names.removeAll(at.fileName);
    QString candidate = title.trimmed().isEmpty() ? QStringLiteral("Sans titre") : title.trimmed();
    candidate.replace(u'/', u'-');
    for (int n = 2; !store::titleRefusal(candidate, names).isEmpty() && n < 1000; ++n)
        candidate = title + QStringLiteral(" %1").arg(n);
    QStringList listed = namesIn(current.parent(), true);
    listed.removeAll(at.fileName);
    const store::KeyChoice key = store::keyForRow(listed, int(listed.size()));
    const QString folder = library_->languagePath(at.category, at.language);
    const QString name = store::objectFileName(key.key, candidate);
    const QString from = QDir(folder).filePath(at.fileName);
    const QString to = QDir(folder).filePath(name);
    const auto renames = key.renames;
    return change(
        QStringLiteral("Renommer %1").arg(at.fileName),
        {QStringLiteral("Renomme %1 en %2")
             .arg(nameInHistory(at), nameInHistory({at.category, at.language, name})),
         pathsOf(folder, renames) << from << to},
        [folder, renames, from, to] {
            QString error = renameAll(folder, renames);
            return error.isEmpty() ? store::moveEntry(from, to).error : error;
        },
        [folder, renames, from, to] {
            QString error = store::moveEntry(to, from).error;
            return error.isEmpty() ? renameAll(folder, reversed(renames)) : error;
        },
        {at.category, at.language, name}, at);
}

// ---- Undo, front, closing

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
    if (askToSaveFirst()) {
        releaseLock();
        event->accept();
    } else
        event->ignore();
}

} // namespace editor
