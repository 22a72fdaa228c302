#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "library/ObjectNames.h"

namespace ui {

// The object list's rows as the list reads them: the library's rows themselves, kept as one list. A
// language of 10,000 templates is listed at every start; holding the rows as they come (no item and no
// value list per row) makes filling the list one copy of a shared list.
class ObjectRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row at `row`, or none past the ends.
    const library::ObjectRow* rowAt(int row) const {
        return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr;
    }
    // Only a template row can be chosen: separators and refused templates are drawn dimmed, never selected.
    bool isChoosable(int row) const;
    void setHeading(const QString& text);
    const QString& heading() const { return heading_; }
    void clear();
    void append(const QList<library::ObjectRow>& rows);

private:
    QList<library::ObjectRow> rows_;
    QString heading_;
};

} // namespace ui
