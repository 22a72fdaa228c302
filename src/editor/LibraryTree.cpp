#include "editor/LibraryTree.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

#include "platform/MessageBox.h"
#include "store/Library.h"

namespace editor {

namespace {
QStandardItem* newItem(const QString& text, LibraryTree::Kind kind, const QString& name) {
    auto* item = new QStandardItem(text);
    item->setData(int(kind), LibraryTree::KindRole);
    item->setData(name, LibraryTree::NameRole);
    return item;
}

void dim(QStandardItem* item, const QString& reason) {
    item->setData(reason, LibraryTree::ReasonRole);
    item->setToolTip(platform::plainTip(reason));
    item->setForeground(QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text));
}
} // namespace

LibraryTree::LibraryTree(QObject* parent)
    : QStandardItemModel(parent) {}

void LibraryTree::fill(const store::Library& library) {
    clear();
    templates_ = 0;
    // Each category is built whole before it joins the model: rows added to an item outside a model
    // tell no view, and 10,000 templates would otherwise be 10,000 insertions announced one by one.
    QList<QStandardItem*> categoryItems;
    const library::SelectorRows categories = library.categories();
    for (const QString& category : categories.names) {
        QStandardItem* categoryItem = newItem(category, Kind::Category, category);
        categoryItems.append(categoryItem);
        const library::SelectorRows languages = library.languages(category);
        for (const QString& language : languages.names) {
            QStandardItem* languageItem = newItem(language, Kind::Language, language);
            categoryItem->appendRow(languageItem);
            const store::ObjectListing listing = library.objects(category, language);
            QList<QStandardItem*> rows;
            rows.reserve(listing.rows.size() + listing.hidden.size());
            for (const library::ObjectRow& row : listing.rows) {
                switch (row.kind) {
                case library::RowKind::Template:
                    rows.append(newItem(row.text, Kind::Template, row.fileName));
                    ++templates_;
                    break;
                case library::RowKind::Separator:
                    rows.append(newItem(row.text, Kind::Separator, row.fileName));
                    break;
                case library::RowKind::Refused: {
                    QStandardItem* item = newItem(row.text, Kind::Refused, row.fileName);
                    dim(item, row.refusal);
                    rows.append(item);
                    break;
                }
                }
            }
            for (const store::HiddenEntry& hidden : listing.hidden) {
                QStandardItem* item = newItem(hidden.name, Kind::Hidden, hidden.name);
                dim(item, hidden.reason);
                rows.append(item);
            }
            languageItem->appendRows(rows);
        }
    }
    invisibleRootItem()->appendRows(categoryItems);
}

Qt::ItemFlags LibraryTree::flags(const QModelIndex& index) const {
    // Renamed through the window's own command, never in place (one flag for all rather than one per item).
    return QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
}

LibraryTree::Kind LibraryTree::kindOf(const QModelIndex& index) {
    return Kind(index.data(KindRole).toInt());
}

QString LibraryTree::nameOf(const QModelIndex& index) {
    return index.data(NameRole).toString();
}

LibraryTree::Place LibraryTree::placeOf(const QModelIndex& index) {
    QStringList names;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        names.prepend(nameOf(at));
    return Place{names.value(0), names.value(1), names.value(2)};
}

QModelIndex LibraryTree::indexOf(const Place& place) const {
    const auto childNamed = [this](const QModelIndex& parent, const QString& name) {
        for (int row = 0; row < rowCount(parent); ++row) {
            const QModelIndex child = index(row, 0, parent);
            if (nameOf(child) == name)
                return child;
        }
        return QModelIndex();
    };
    const QModelIndex category = childNamed(QModelIndex(), place.category);
    if (!category.isValid() || place.language.isEmpty())
        return category;
    const QModelIndex language = childNamed(category, place.language);
    if (!language.isValid())
        return category;
    if (place.fileName.isEmpty())
        return language;
    const QModelIndex object = childNamed(language, place.fileName);
    return object.isValid() ? object : language;
}

} // namespace editor
