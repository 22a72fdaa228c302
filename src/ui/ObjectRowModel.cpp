/*
 * Holds the object list's rows as one flat list of library rows and shows them in a single column.
 * Each role in `data` is chosen by the row's kind: the text always, the refusal only on refused
 * rows, and a spoken word only on separators. `flags` and `isChoosable` make template rows the
 * only enabled, selectable ones. Filling goes through `clear` and `append`, each sending the begin
 * and end signals a view needs.
 */
#include "ui/ObjectRowModel.h"

namespace ui {

// Only the invisible root has rows; any valid parent gives none, so the list stays flat.
int ObjectRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ObjectRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant ObjectRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const library::ObjectRow& shown = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.text;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: // what a screen reader says with a refused row
        return shown.kind == library::RowKind::Refused ? QVariant(shown.refusal) : QVariant();
    case Qt::AccessibleTextRole: // a separator is heard as one, not as 29 hyphens read out
        return shown.kind == library::RowKind::Separator ? QVariant(QStringLiteral("séparateur"))
                                                         : QVariant();
    default:
        return {};
    }
}

QVariant ObjectRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return heading_;
    return {};
}

Qt::ItemFlags ObjectRowModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Without ItemIsEnabled a view draws the row dimmed, and without ItemIsSelectable it cannot be
    // selected.
    if (!isChoosable(index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool ObjectRowModel::isChoosable(int row) const {
    const library::ObjectRow* shown = rowAt(row);
    return shown && shown->kind == library::RowKind::Template;
}

void ObjectRowModel::setHeading(const QString& text) {
    // An unchanged heading sends no header signal, so the view does no needless repaint.
    if (text == heading_)
        return;
    heading_ = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ObjectRowModel::clear() {
    // Clearing an empty list sends no reset, so the view keeps its state.
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ObjectRowModel::append(const QList<library::ObjectRow>& rows) {
    if (rows.isEmpty())
        return;
    if (rows_.isEmpty()) {
        // Most fills start from an empty list: a reset lays the view out once, and the rows are shared.
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    // With 3 rows held and 2 appended, rows 3 to 4 are announced.
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_.append(rows);
    endInsertRows();
}

} // namespace ui
