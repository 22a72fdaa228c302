#pragma once

#include <memory>
#include <optional>
#include <QMainWindow>

#include "editor/LibraryCommands.h"
#include "editor/LibraryLocation.h"
#include "editor/LibraryTree.h"
#include "editor/TemplateDocument.h"
#include "store/TemplateSource.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QTreeView;
class QUndoStack;

namespace platform {
class PathWatcher;
class TemplateLocks;
struct LockState;
} // namespace platform
namespace store {
class Library;
}
namespace ui {
class ColumnRuler;
}

namespace editor {

class ConflictBar;
class FindDialog;
class LibraryHistory;
class LockBar;
class PreviewRow;
class TemplateEditor;

// "Quipstack Param": the library's tree on the left, the template's text on the right, the copy preview
// under it for COBOL categories. Menus are built from named actions so that other parts can add their
// commands to a menu found by its name (`menu("FichierMenu")`) or reach one (`action("MnEnregistrer")`).
class EditorWindow : public QMainWindow, private CommandHost {
    Q_OBJECT
public:
    explicit EditorWindow(const QString& library, QWidget* parent = nullptr);
    ~EditorWindow() override;

    QString library() const;

    // "FichierMenu", "EditionMenu", "BibliothequeMenu".
    QMenu* menu(const QString& name) const;
    QAction* action(const QString& name) const;

    TemplateEditor* editor() const { return editor_; }
    PreviewRow* preview() const { return preview_; }
    ui::ColumnRuler* ruler() const { return ruler_; }
    QTreeView* tree() const { return tree_; }
    LibraryTree* model() const { return model_; }
    QUndoStack* undoStack() const { return undo_; }
    QLabel* positionLabel() const { return position_; }
    // The open template's encoding and line breaks, in the status bar.
    QLabel* formLabel() const { return form_; }
    ConflictBar* conflictBar() const { return conflict_; }
    platform::PathWatcher* watcher() const { return watcher_; }
    LibraryHistory* history() const { return history_; }
    platform::TemplateLocks* locks() const { return locks_; }
    LockBar* lockBar() const { return lockBar_; }
    // Takes locks through `locks` (owned from now on) instead of this process's own: a test plays two
    // users with two windows.
    void useLocks(platform::TemplateLocks* locks);
    // The open template is shown read-only: another editor holds its lock.
    bool lockedByOther() const { return doc_.isOpen() && !doc_.locked(); }
    // Replaces the stale lock of the open template by this editor's and makes it editable.
    bool takeOverLock();

    // Opens a template given as "CATEGORY/LANGUAGE/OBJECT" (file name or title, letter case ignored);
    // false when there is none such.
    bool openPlace(const Place& place);
    // Opens the template of a row of the tree; true when a template is open afterwards.
    bool openTemplate(const LibraryTree::Place& place);
    LibraryTree::Place openPlace() const { return doc_.place(); }
    bool hasTemplate() const { return doc_.isOpen(); }
    const TemplateDocument& document() const { return doc_; }
    // Saves the open template when it changed; false when it could not be saved (or the user went back).
    bool save();
    // Reads the library and the open template again, as after a notice of change.
    void lookAgain();

    // Tree operations on the chosen row, planned by the store from the folders on disk; each can be
    // undone. False when refused or failed (the reason was said; a failed one changed nothing).
    bool newCategory(const QString& name);
    bool newLanguage(const QString& name);
    bool newObject(const QString& title);
    bool newSeparator();
    bool renameChosen(const QString& newName);
    bool duplicateChosen();
    bool deleteChosen();
    bool moveChosen(int steps);
    bool moveChosenTo(const QString& category, const QString& language);
    bool makeChosenValid();
    // A template deleted earlier, found in the history, brought back as a plan (undoable).
    bool bringBack(const LibraryTree::Place& was, const QByteArray& bytes);
    // A row dragged onto `target`: its place in the same language, or the end of another language.
    bool dropOn(const QModelIndex& target);

    void choose(const LibraryTree::Place& place);
    LibraryTree::Place chosen() const;

    // The find dialog, shown (one per call; it goes when closed).
    FindDialog* showFind();

    void keepMine();
    void takeTheirs();
    // "Comparer côte à côte": my text beside the disk's, differing lines marked (the dialog, shown).
    QDialog* showSideBySide();

    void bringToFront();
    // The next (1) or previous (-1) part of the window takes the focus: tree, text, preview, bars.
    void focusPart(int step);
    // Text and preview one step larger (1), smaller (-1), or back to their size (0).
    void zoomBy(int steps);
    // The library's last change undone or redone (Edition's items, or Ctrl+Z in the tree); typing in the
    // text has its own undo, which never reaches the library.
    void undo();
    void redo();
    // The file operations the store's plans go through (a test makes one fail); not owned.
    void useFileOperations(store::FileOperations* files) { files_ = files; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& text, const QKeySequence& keys);
    void setCobol(bool cobol);
    // Fills the tree again and makes `keep` its current row, and so the open template.
    void refill(const LibraryTree::Place& keep);
    // The tree's current row and the open template are one: a template row opens, any other row closes
    // the text (both after asking to save). False when the user kept the template open.
    bool followRow(const QModelIndex& row);
    // The open template's row becomes the tree's current row, in sight.
    void showOpenInTree();
    void rewatch();
    void closeTemplate();
    bool saveNow();
    // The text shown is large enough that its buffers, once freed, are given back to the system.
    bool holdsLargeText() const;
    // Encoding and line breaks of the open template, in the status bar.
    void showForm();
    void showTitle();
    void say(const QString& text);
    bool askToSaveFirst();
    bool writeAndRecord(const QByteArray& bytes, store::TextEncoding encoding, bool force);
    // The open template read again from disk (its edits dropped).
    void reopen();
    store::LibraryPlans plans() const;
    // Who else's editor holds this template ("marie (poste-3)"), or empty.
    QString heldByOther(const QString& templatePath) const;
    // Pushes a plan on the undo stack, which carries it out; says a refusal or a failure.
    bool run(const store::Plan& plan);
    // Chooses `place` and opens it when it is a template.
    void showChanged(const store::EntryPlace& place);
    // CommandHost
    store::FileOperations& files() override;
    LibraryHistory& libraryHistory() override;
    void failed(const QString& error) override;
    void planCarriedOut(const QList<store::FileStep>& steps, const store::EntryPlace& place) override;
    void templateRewritten(const store::EntryPlace& place) override;
    QString pathOf(const LibraryTree::Place& place) const;
    void followRename(const QString& from, const QString& to);
    void askAndRun(const QString& command);
    // Why `command` would be refused whatever the user answers to its question, or empty.
    QString refusalBeforeAsking(const QString& command) const;
    // Takes the open template's lock, or shows it read-only with who holds it.
    void lockOpenTemplate();
    void showLockState(const platform::LockState& state);
    void followLocks();
    void releaseLock();
    void closeIfVanished();

    std::unique_ptr<store::Library> library_;
    LibraryTree* model_;
    QTreeView* tree_;
    TemplateEditor* editor_;
    ui::ColumnRuler* ruler_;
    ConflictBar* conflict_;
    PreviewRow* preview_;
    QSplitter* splitter_;
    QUndoStack* undo_;
    QLabel* position_;
    QLabel* form_;
    platform::PathWatcher* watcher_;
    LibraryHistory* history_;
    platform::TemplateLocks* locks_;
    LockBar* lockBar_;
    store::FileOperations* files_ = nullptr;
    int failures_ = 0;
    TemplateDocument doc_;
};

} // namespace editor
