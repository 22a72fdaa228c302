#pragma once

#include <functional>
#include <QMenuBar>

class QAction;
class QMenu;

namespace ui {

// "&Fichier" and "Edition". Every item carries the name the program finds it by as its object name.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar1(QWidget* parent = nullptr);

    // Looks an item up by its name; null when there is none.
    QAction* item(const QString& name) const;
    QMenu* FichierMenu() const { return fichier_; }
    QMenu* EditionMenu() const { return edition_; }

signals:
    // "&Copier" with the object list focused: the window copies the chosen object.
    void copyFromObjectList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Untitled0();
    void Untitled1();
    QAction* addNamed(QMenu* menu, const char* name, const QString& text,
                      const QList<QKeySequence>& keys = {});
    enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };
    void addEditCommand(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys,
                        EditCommand command);
    void applyToFocusedText(EditCommand command);

    QMenu* fichier_ = nullptr;
    QMenu* edition_ = nullptr;
};

} // namespace ui
