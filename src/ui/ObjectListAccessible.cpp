/*
 * Gives screen readers the object list as a List whose children are the heading (child 0) and one
 * item per row. ObjectListAccessibleImpl creates a RowAccessible for each child number on demand,
 * registers it with Qt and caches its id by number. A cached interface is reused only while it
 * still stands at that number. Each RowAccessible reads its name, description, flags, selection,
 * focus and geometry from the list's model and view at each request and keeps no copy of row
 * state. objectListAccessible is the factory that supplies the list interface for ObjectListBox
 * widgets.
 */
#include "ui/ObjectListAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>

#include "ui/Controls.h"

namespace ui {

namespace {
// The view's own accessibility events (focus, selection) name a row by its child number counted with the
// heading first, as Qt's table interface counts them: child 0 is the heading, row r is child r + 1.
constexpr int kFirstRowChild = 1;

// The heading (no index) or one row of the list, read live from the list's model.
class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(ObjectListBox* list, const QModelIndex& index)
        : list_(list)
        , index_(index) {}

    // -1 for a row whose persistent index has become invalid, for example after its row was
    // removed.
    int childNumber() const {
        if (heading_)
            return 0;
        return index_.isValid() ? index_.row() + kFirstRowChild : -1;
    }
    static RowAccessible* heading(ObjectListBox* list) {
        auto* iface = new RowAccessible(list, QModelIndex());
        iface->heading_ = true;
        return iface;
    }

    // list_ is a QPointer and becomes null when the list is destroyed.
    bool isValid() const override { return list_ && (heading_ || index_.isValid()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        if (heading_)
            return kind == QAccessible::Name ? list_->heading() : QString();
        switch (kind) {
        case QAccessible::Name: {
            // The row's AccessibleTextRole is spoken when it has one; otherwise its shown text is.
            const QString said = index_.data(Qt::AccessibleTextRole).toString();
            return said.isEmpty() ? index_.data(Qt::DisplayRole).toString() : said;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        if (heading_) {
            const QHeaderView* header = list_->header();
            // The heading's rectangle is given in global coordinates, from the header's own
            // top-left corner.
            return {header->mapToGlobal(QPoint(0, 0)), header->size()};
        }
        // visualRect is in viewport coordinates, so it is mapped from the viewport and not from
        // the list.
        const QRect shown = list_->visualRect(index_);
        return {list_->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

    QAccessible::Role role() const override {
        return heading_ ? QAccessible::ColumnHeader : QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        if (heading_) {
            state.invisible = list_->header()->isHidden();
            return state;
        }
        const Qt::ItemFlags flags = index_.flags();
        state.disabled = !flags.testFlag(Qt::ItemIsEnabled); // dimmed: a separator or a refused template
        state.selectable = state.focusable = flags.testFlag(Qt::ItemIsSelectable);
        state.selected = list_->selectionModel()->isSelected(index_);
        state.focused = list_->currentIndex() == QModelIndex(index_);
        // A row scrolled out of the viewport is reported invisible.
        state.invisible = !list_->viewport()->rect().intersects(list_->visualRect(index_));
        return state;
    }

private:
    QPointer<ObjectListBox> list_;
    QPersistentModelIndex index_;
    bool heading_ = false;
};

class ObjectListAccessibleImpl : public QAccessibleWidget {
public:
    explicit ObjectListAccessibleImpl(ObjectListBox* list)
        : QAccessibleWidget(list, QAccessible::List) {}

    // One child more than the rows, for the heading: 5 rows give 6 children.
    int childCount() const override { return isValid() ? list()->rowCount() + kFirstRowChild : 0; }

    QAccessibleInterface* child(int number) const override {
        if (number < 0 || number >= childCount())
            return nullptr;
        // A row's interface lives as long as its row: a rebuilt list has new rows, and new interfaces.
        if (const QAccessible::Id id = children_.value(number)) {
            auto* known = dynamic_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
            // A cached interface can point at a shifted row. Example: after the first row is
            // removed, the interface cached as child 3 now holds row 1, its childNumber is 2, and
            // it is deleted and replaced.
            if (known && known->isValid() && known->childNumber() == number)
                return known;
            if (known)
                QAccessible::deleteAccessibleInterface(id);
        }
        // Child number n is model row n - 1.
        RowAccessible* made = number == 0 ? RowAccessible::heading(list())
                                          : new RowAccessible(list(), list()->model()->index(number - 1, 0));
        // Registering gives Qt the interface and an id; only the id is kept, by child number.
        children_.insert(number, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->isValid() ? row->childNumber() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        if (!isValid())
            return nullptr;
        // The coordinates arrive in global terms and are mapped into the viewport before the row
        // is looked up.
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row() + kFirstRowChild) : nullptr;
    }

    // No focused child unless the list itself has the focus and a current row.
    QAccessibleInterface* focusChild() const override {
        if (!isValid() || !list()->hasFocus() || !list()->currentIndex().isValid())
            return nullptr;
        return child(list()->currentIndex().row() + kFirstRowChild);
    }

protected:
    // Only ids that still resolve to a RowAccessible are deleted, which skips ones already deleted
    // and replaced in child().
    ~ObjectListAccessibleImpl() override {
        for (const QAccessible::Id id : std::as_const(children_))
            if (dynamic_cast<RowAccessible*>(QAccessible::accessibleInterface(id)))
                QAccessible::deleteAccessibleInterface(id);
    }

private:
    ObjectListBox* list() const { return static_cast<ObjectListBox*>(widget()); }
    // Mutable because the const child() fills the cache.
    mutable QHash<int, QAccessible::Id> children_;
};
} // namespace

// The name and widget check mirror the notice strip's factory; any other class gets null.
QAccessibleInterface* objectListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("ui::ObjectListBox") && object && object->isWidgetType())
        return new ObjectListAccessibleImpl(static_cast<ObjectListBox*>(object));
    return nullptr;
}

} // namespace ui
