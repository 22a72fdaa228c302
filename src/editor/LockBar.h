#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace editor {

// The bar over a template another editor holds: who and since when, shown read-only; when that lock is
// stale (its editor gone, or too old) a button takes it over.
class LockBar : public QWidget {
    Q_OBJECT
public:
    explicit LockBar(QWidget* parent = nullptr);

    void showHeld(const QString& fileName, const QString& heldMessage, bool stale);
    // A lock that cannot be taken over (no lock file at all, or one only another user may remove): why.
    void showBlocked(const QString& fileName, const QString& reason);
    // This editor's own lock was taken by another (it seemed gone): its edits are kept, not written.
    void showLost(const QString& fileName, const QString& heldMessage);
    QPushButton* takeOver() const { return takeOver_; }
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    QPushButton* takeOver_;
};

} // namespace editor
