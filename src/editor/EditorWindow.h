#pragma once

#include <QMainWindow>

#include "editor/LibraryLocation.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTreeView;
class QUndoStack;

namespace ui {
class ColumnRuler;
}

namespace editor {

class PreviewRow;
class TemplateEditor;

// "Quipstack Param": the library's tree on the left, the template's text on the right, the copy preview
// under it for COBOL categories. Menus are built from named actions (`action("Enregistrer")`…) so that
// other parts can add their commands to a menu by its name.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(const QString& library, QWidget* parent = nullptr);
    ~EditorWindow() override;

    QString library() const { return library_; }

    // A menu of the menu bar by its object name: "FichierMenu", "EditionMenu", "BibliothequeMenu".
    QMenu* menu(const QString& name) const;
    // An action by its object name ("MnEnregistrer", "MnAnnuler"…), or nullptr.
    QAction* action(const QString& name) const;

    TemplateEditor* editor() const { return editor_; }
    PreviewRow* preview() const { return preview_; }
    ui::ColumnRuler* ruler() const { return ruler_; }
    QTreeView* tree() const { return tree_; }
    QUndoStack* undoStack() const { return undo_; }
    QLabel* positionLabel() const { return position_; }

    // Shows the editor in front of the user's other windows.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& text, const QKeySequence& keys);
    void setCobol(bool cobol);
    void undo();
    void redo();

    QString library_;
    QTreeView* tree_;
    TemplateEditor* editor_;
    ui::ColumnRuler* ruler_;
    PreviewRow* preview_;
    QSplitter* splitter_;
    QUndoStack* undo_;
    QLabel* position_;
};

} // namespace editor
