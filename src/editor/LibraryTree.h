#pragma once

#include <optional>
#include <QAbstractItemModel>
#include <vector>

#include "store/Library.h"
#include "store/LibraryPlans.h"

namespace editor {

// The library as the tree shows it: categories › languages › objects, in the window's order and with its
// titles (the store's listing), separators as separator rows, and the entries the window would not list
// or read dimmed with the reason. Filled again as a whole after every change; a place (category,
// language, file name) names a row across fillings. The rows are plain values, not an item object each:
// 10,000 templates cost little more than the store's listing of them.
class LibraryTree : public QAbstractItemModel {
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

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;

    static Kind kindOf(const QModelIndex& index);
    static QString nameOf(const QModelIndex& index);
    // Category, language and file name of a row (what is above it; empty parts below its level).
    using Place = store::EntryPlace;
    static Place placeOf(const QModelIndex& index);
    // The row of a place; for a place whose object is gone, its language; then its category.
    QModelIndex indexOf(const Place& place) const;
    int templateCount() const { return templates_; }

private:
    struct Row {
        QString text;
        QString name;
        QString reason; // dimmed when not empty
        Kind kind = Kind::Template;
    };
    struct Language {
        Row row;
        // The store's own lists, shared rather than copied: the listed rows, then the hidden entries.
        QList<library::ObjectRow> rows;
        QList<store::HiddenEntry> hidden;
        int objectCount() const { return int(rows.size() + hidden.size()); }
    };
    struct Category {
        Row row;
        std::vector<Language> languages;
    };
    // The row an index points at; nullopt for none.
    std::optional<Row> rowAt(const QModelIndex& index) const;

    std::vector<Category> categories_;
    int templates_ = 0;
};

} // namespace editor
