#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include "library/ObjectNames.h"

namespace ui {

class ObjectRowModel;

// A popup menu with the event model the window relies on: appending rows never selects one, a selection
// set from code raises change() at once, inside the call, and setting the index it already has raises
// nothing.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent);

    int listIndex() const { return currentIndex(); }
    void setListIndex(int index);
    QString rowText(int row) const { return itemText(row); }
    int rowCount() const { return count(); }
    void addRow(const QString& text) { addItem(text); }
    void deleteAllRows();

signals:
    void change();

private:
    void indexChanged(int index);
    int lastIndex_ = -1;
};

// The object list: one visible column under a heading, the template's file name kept in each row. Only
// template rows can be chosen: separator rows and rows the reader refuses (dimmed, the reason as a
// tooltip) are passed over by the keys, and a click or double-click on one changes nothing.
class ObjectListBox : public QTreeView {
    Q_OBJECT
public:
    explicit ObjectListBox(QWidget* parent);

    int listIndex() const { return lastIndex_; }
    // -1 drops the selection; a row that cannot be chosen changes nothing.
    void setListIndex(int row);
    int rowCount() const;
    QString rowText(int row) const;
    QString rowFileName(int row) const;
    // The model index of a row (an invalid one past the end), for what reads the rows as the view does.
    QModelIndex rowIndex(int row) const;
    void setHeading(const QString& text);
    QString heading() const;
    void deleteAllRows();
    void addRows(const QList<library::ObjectRow>& rows);
    // A row that can be chosen (a template row).
    bool isChoosable(int row) const;

signals:
    void change();        // the selected row changed, by the user or by emptying the list
    void doubleClick();   // anywhere in the list, on a row or not
    void copyRequested(); // the platform's copy key

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool onInertRow(const QMouseEvent* event) const;
    bool nothingSelected() const;
    void selectionMoved();
    ObjectRowModel* rows_;
    int lastIndex_ = -1;
};

// The window's default button, with a focus ring that shows where the keyboard is (the style draws a
// default button the same with or without the focus).
class CopyButton : public QPushButton {
    Q_OBJECT
public:
    CopyButton(const QString& text, QWidget* parent)
        : QPushButton(text, parent) {}
    // Wide enough for the longer caption too, "Copier + pp", so that switching never clips it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A ring in the highlight colour around `control`, drawn over what it painted.
void paintFocusRing(QWidget* control);

// The indentation buttons are one class; each member knows its index.
class BtTAB : public QRadioButton {
    Q_OBJECT
public:
    BtTAB(int index, QWidget* parent)
        : QRadioButton(parent)
        , index_(index) {}
    int index() const { return index_; }

private:
    int index_;
};

} // namespace ui
