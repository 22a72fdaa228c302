#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace editor {

// The bar over the text when the template changed on disk while it was being edited, or a save found it
// changed: keep mine, take theirs, or show both side by side.
class ConflictBar : public QWidget {
    Q_OBJECT
public:
    explicit ConflictBar(QWidget* parent = nullptr);

    void showFor(const QString& fileName, bool atSave);
    QPushButton* keepMine() const { return keepMine_; }
    QPushButton* takeTheirs() const { return takeTheirs_; }
    QPushButton* sideBySide() const { return sideBySide_; }
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    QPushButton* keepMine_;
    QPushButton* takeTheirs_;
    QPushButton* sideBySide_;
};

} // namespace editor
