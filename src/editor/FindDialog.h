#pragma once

#include <QDialog>

#include "editor/LibraryTree.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace store {
class Library;
}

namespace editor {

// Find in the whole library: every template's text (letter case ignored unless asked), the results listed
// by category › language › object with the line, a result opening the template at that line.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(const store::Library* library, const LibraryTree* tree, QWidget* parent);

    struct Hit {
        LibraryTree::Place place;
        QString title;
        int line = 0;   // 0-based
        int column = 0; // where the first match in the line starts, in UTF-16 units from 0
        QString text;
    };
    // Runs the search over the templates the tree lists.
    QList<Hit> find(const QString& text, bool matchCase) const;
    QLineEdit* field() const { return field_; }
    QTreeWidget* results() const { return results_; }
    void search();

signals:
    void chosen(const LibraryTree::Place& place, int line, int column);

private:
    const store::Library* library_;
    const LibraryTree* tree_;
    QLineEdit* field_;
    QCheckBox* matchCase_;
    QTreeWidget* results_;
};

} // namespace editor
