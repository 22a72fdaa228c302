#include "ui/Controls.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "output/CopyTransform.h"
#include "ui/ObjectListAccessible.h"
#include "ui/ObjectRowModel.h"

namespace ui {

namespace {
// Qt's combo box on Linux gives its current row as its name (the name is meant to come from a label): a
// popup without a label is heard as "Cobol". Ours says its own name, and the row as its value. The value
// also goes out as the popup's text: Qt's bridge to AT-SPI carries no text value, and a reader (Orca) takes
// a closed popup's value from its text.
class PopupMenuAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PopupMenuAccessible(QWidget* popup)
        : QAccessibleWidget(popup, QAccessible::ComboBox) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && popup()->accessibleName().isEmpty()))
            return popup()->currentText();
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The chosen row, read only: no caret, no selection.
    QString text(int startOffset, int endOffset) const override {
        return popup()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(popup()->currentText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    const QComboBox* popup() const { return static_cast<const QComboBox*>(widget()); }
};

QAccessibleInterface* popupMenuAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("ui::PopupMenu") && object && object->isWidgetType())
        return new PopupMenuAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

namespace {
bool isNavigationKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    default:
        return false;
    }
}
} // namespace

PopupMenu::PopupMenu(QWidget* parent)
    : QComboBox(parent) {
    // With a placeholder set, QComboBox no longer selects row 0 by itself when the first row is added.
    setPlaceholderText(QStringLiteral(" "));
    connect(this, &QComboBox::currentIndexChanged, this, &PopupMenu::indexChanged);
    static const bool named = [] {
        QAccessible::installFactory(popupMenuAccessible);
        return true;
    }();
    Q_UNUSED(named)
}

void PopupMenu::setListIndex(int index) {
    if (index != currentIndex())
        setCurrentIndex(index);
}

void PopupMenu::deleteAllRows() {
    clear();
}

void PopupMenu::indexChanged(int index) {
    // QComboBox repeats -1 in some states after rows were removed; a repeat is no change.
    if (index == lastIndex_)
        return;
    lastIndex_ = index;
    emit change();
}

ObjectListBox::ObjectListBox(QWidget* parent)
    : QTreeView(parent)
    , rows_(new ObjectRowModel(this)) {
    setModel(rows_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // thousands of rows: no row is measured one by one
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ObjectListBox::selectionMoved);
    static const bool heard = [] {
        QAccessible::installFactory(objectListAccessible);
        return true;
    }();
    Q_UNUSED(heard)
}

void ObjectListBox::setListIndex(int row) {
    if (row < 0)
        clearSelection();
    else if (isChoosable(row))
        setCurrentIndex(rowIndex(row));
}

int ObjectListBox::rowCount() const {
    return rows_->rowCount();
}

QString ObjectListBox::rowText(int row) const {
    const library::ObjectRow* shown = rows_->rowAt(row);
    return shown ? shown->text : QString();
}

QString ObjectListBox::rowFileName(int row) const {
    const library::ObjectRow* shown = rows_->rowAt(row);
    return shown ? shown->fileName : QString();
}

QModelIndex ObjectListBox::rowIndex(int row) const {
    return rows_->index(row, 0);
}

void ObjectListBox::setHeading(const QString& text) {
    rows_->setHeading(text);
}

QString ObjectListBox::heading() const {
    return rows_->heading();
}

void ObjectListBox::deleteAllRows() {
    {
        const QSignalBlocker quiet(this);
        rows_->clear();
    }
    selectionMoved();
}

void ObjectListBox::addRows(const QList<library::ObjectRow>& rows) {
    rows_->append(rows);
}

bool ObjectListBox::isChoosable(int row) const {
    return rows_->isChoosable(row);
}

bool ObjectListBox::onInertRow(const QMouseEvent* event) const {
    const QModelIndex index = indexAt(event->position().toPoint());
    return index.isValid() && !isChoosable(index.row());
}

bool ObjectListBox::nothingSelected() const {
    return !selectionModel()->hasSelection();
}

void ObjectListBox::mousePressEvent(QMouseEvent* event) {
    if (onInertRow(event)) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

bool ObjectListBox::event(QEvent* event) {
    const bool handled = QTreeView::event(event);
    // The frame is painted by the list itself, the rows by its viewport: the ring goes on the frame.
    if (event->type() == QEvent::Paint && hasFocus())
        paintFocusRing(this);
    return handled;
}

void ObjectListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onInertRow(event)) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
}

void ObjectListBox::keyPressEvent(QKeyEvent* event) {
    // The list's own copy would take the row's title; the window copies the chosen template instead.
    if (event == QKeySequence::Copy) {
        emit copyRequested();
        event->accept();
        return;
    }
    // Focus makes a row current without selecting it; the first arrow key selects that row rather than
    // moving past it, so that a one-row list can be chosen from the keyboard too.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    const QModelIndex current = currentIndex();
    const bool currentChoosable = current.isValid() && isChoosable(current.row());
    if (arrow && event->modifiers() == Qt::NoModifier && nothingSelected() && currentChoosable) {
        setCurrentIndex(current);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
    // Home on the current row, Space, and the page keys at the ends move nothing, so nothing gets selected:
    // with no selection, they select the row they leave current.
    if (nothingSelected() && currentIndex().isValid() && isNavigationKey(event) &&
        isChoosable(currentIndex().row()))
        setCurrentIndex(currentIndex());
}

QModelIndex ObjectListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = QTreeView::moveCursor(action, modifiers);
    if (!target.isValid() || isChoosable(target.row()))
        return target;
    // Past a row that cannot be chosen, on in the same direction; at the end, back to the nearest one.
    const bool upward =
        action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    const int step = upward ? -1 : 1;
    for (const int direction : {step, -step})
        for (int row = target.row() + direction; row >= 0 && row < rowCount(); row += direction)
            if (isChoosable(row))
                return model()->index(row, 0);
    return currentIndex();
}

void ObjectListBox::selectionMoved() {
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int index = selected.isEmpty() ? -1 : selected.first().row();
    if (index == lastIndex_)
        return;
    lastIndex_ = index;
    emit change();
}

} // namespace ui

namespace ui {

void paintFocusRing(QWidget* control) {
    QPainter painter(control);
    painter.setPen(QPen(control->palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(control->rect()).adjusted(1, 1, -1, -1));
}

QSize CopyButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    const int wider =
        fontMetrics().horizontalAdvance(output::kMergeCaption) - fontMetrics().horizontalAdvance(text());
    if (wider > 0)
        hint.rwidth() += wider;
    return hint;
}

void CopyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (hasFocus())
        paintFocusRing(this);
}

} // namespace ui
