#pragma once

#include <optional>
#include <QStandardItemModel>

#include "store/LibraryPlans.h"

namespace editor {

// The library as the tree shows it: categories › languages › objects, in the window's order and with its
// titles (the store's listing), separators as separator rows, and the entries the window would not list
// or read dimmed with the reason. Filled again as a whole after every change; a place (category,
// language, file name) names a row across fillings.
class LibraryTree : public QStandardItemModel {
    Q_OBJECT
public:
    enum class Kind { Category, Language, Template, Separator, Refused, Hidden };
    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,   // the entry's name on disk (folder or file)
        ReasonRole, // why a dimmed entry is not listed or read
    };

    explicit LibraryTree(QObject* parent = nullptr);

    void fill(const store::Library& library);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static Kind kindOf(const QModelIndex& index);
    static QString nameOf(const QModelIndex& index);
    // Category, language and file name of a row (what is above it; empty parts below its level).
    using Place = store::EntryPlace;
    static Place placeOf(const QModelIndex& index);
    // The row of a place; for a place whose object is gone, its language; then its category.
    QModelIndex indexOf(const Place& place) const;
    int templateCount() const { return templates_; }

private:
    int templates_ = 0;
};

} // namespace editor
