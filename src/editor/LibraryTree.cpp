/*
 * Serves the library to Qt views as a three-level model of plain value rows. fill reads the whole
 * listing from the store and swaps it in under one model reset. index, parent and rowCount find a
 * row's level and ancestors from its internal id alone, so no object exists per row. rowAt turns
 * an index into a Row that data serves by role, and placeOf and indexOf convert between rows and
 * the names that outlive a refill.
 */
#include "editor/LibraryTree.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <utility>

#include "platform/MessageBox.h"
#include "store/Library.h"

namespace editor {

namespace {
// An index's internal id names its parent: 0 for a category's (the root), the category's row + 1 in the
// high half for a language's, and the language's row + 1 in the low half too for an object's.
constexpr int kHalf = 32;
constexpr quintptr kLowHalf = (quintptr(1) << kHalf) - 1;

// Example: the object at row 7 under language 4 of category 2 gets id (3 << 32) | 5, so categoryOf
// gives 2 and languageOf gives 4. A language of category 2 gets (3 << 32) | 0, and languageOf
// gives -1 for it.
quintptr parentIdOf(int category, int language) {
    return (quintptr(category + 1) << kHalf) | quintptr(language + 1);
}
int categoryOf(quintptr id) {
    return int(id >> kHalf) - 1;
}
int languageOf(quintptr id) {
    return int(id & kLowHalf) - 1;
}
} // namespace

LibraryTree::LibraryTree(QObject* parent)
    : QAbstractItemModel(parent) {}

// The new listing is built before beginResetModel, so views see either the old tree or the whole
// new one. templates_ counts template rows only, leaving out separators, refused rows and hidden
// entries.
void LibraryTree::fill(const store::Library& library) {
    std::vector<Category> categories;
    int templates = 0;
    const library::SelectorRows categoryRows = library.categories();
    categories.reserve(categoryRows.names.size());
    for (const QString& category : categoryRows.names) {
        Category& categoryEntry = categories.emplace_back();
        categoryEntry.row = {category, category, {}, Kind::Category};
        const library::SelectorRows languages = library.languages(category);
        categoryEntry.languages.reserve(languages.names.size());
        for (const QString& language : languages.names) {
            Language& languageEntry = categoryEntry.languages.emplace_back();
            languageEntry.row = {language, language, {}, Kind::Language};
            store::ObjectListing listing = library.objects(category, language);
            for (const library::ObjectRow& row : std::as_const(listing.rows))
                templates += row.kind == library::RowKind::Template ? 1 : 0;
            languageEntry.rows = std::move(listing.rows);
            languageEntry.hidden = std::move(listing.hidden);
        }
    }
    beginResetModel();
    categories_ = std::move(categories);
    templates_ = templates;
    endResetModel();
}

QModelIndex LibraryTree::index(int row, int column, const QModelIndex& parent) const {
    // Bounds go through rowCount, so an index is never made past the end of a list.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(0));
    const quintptr id = parent.internalId();
    // Under a category (id 0) the child is a language: its id holds the category's row, with -1 in
    // place of a language.
    if (id == 0)
        return createIndex(row, 0, parentIdOf(parent.row(), -1));
    // Under a language the child is an object: the category comes from the parent's id, the
    // language from the parent's row.
    return createIndex(row, 0, parentIdOf(categoryOf(id), parent.row()));
}

QModelIndex LibraryTree::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    const quintptr id = child.internalId();
    const int category = categoryOf(id);
    const int language = languageOf(id);
    // A language's parent is its category, at the row held in the language's id.
    if (language < 0)
        return createIndex(category, 0, quintptr(0));
    // An object's parent is its language, rebuilt with the id of a language.
    return createIndex(language, 0, parentIdOf(category, -1));
}

int LibraryTree::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(categories_.size());
    if (parent.column() != 0)
        return 0;
    const quintptr id = parent.internalId();
    if (id == 0)
        return int(categories_.at(parent.row()).languages.size());
    // Objects have no children.
    if (languageOf(id) < 0)
        return categories_.at(categoryOf(id)).languages.at(parent.row()).objectCount();
    return 0;
}

int LibraryTree::columnCount(const QModelIndex&) const {
    return 1;
}

std::optional<LibraryTree::Row> LibraryTree::rowAt(const QModelIndex& index) const {
    // An index from another model carries ids that mean nothing here, so it gives nothing.
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    const quintptr id = index.internalId();
    if (id == 0)
        return categories_.at(index.row()).row;
    const Category& category = categories_.at(categoryOf(id));
    if (languageOf(id) < 0)
        return category.languages.at(index.row()).row;
    const Language& language = category.languages.at(languageOf(id));
    // Rows past the listed ones are the hidden entries: with 3 listed rows, row 5 is hidden entry
    // 2.
    if (index.row() >= language.rows.size()) {
        const store::HiddenEntry& hidden = language.hidden.at(index.row() - language.rows.size());
        return Row{hidden.name, hidden.name, hidden.reason, Kind::Hidden};
    }
    const library::ObjectRow& row = language.rows.at(index.row());
    switch (row.kind) {
    case library::RowKind::Template:
        return Row{row.text, row.fileName, {}, Kind::Template};
    case library::RowKind::Separator:
        return Row{row.text, row.fileName, {}, Kind::Separator};
    // A refused row leaves the switch and is returned below, with its refusal as the reason.
    case library::RowKind::Refused:
        break;
    }
    return Row{row.text, row.fileName, row.refusal, Kind::Refused};
}

QVariant LibraryTree::data(const QModelIndex& index, int role) const {
    const std::optional<Row> row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->text;
    case KindRole:
        return int(row->kind);
    case NameRole:
        return row->name;
    case ReasonRole:
        // Without a reason these roles give no value, so only dimmed rows get a tooltip and the
        // disabled text brush.
        return row->reason.isEmpty() ? QVariant() : QVariant(row->reason);
    case Qt::ToolTipRole:
        return row->reason.isEmpty() ? QVariant() : QVariant(platform::plainTip(row->reason));
    case Qt::ForegroundRole:
        // The entries the window would not list or read are dimmed.
        return row->reason.isEmpty()
                   ? QVariant()
                   : QVariant(QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text));
    default:
        return {};
    }
}

Qt::ItemFlags LibraryTree::flags(const QModelIndex& index) const {
    // Renamed through the window's own command, never in place; dragged onto another row to move.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions LibraryTree::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

// These helpers go through data(), so they read any index of this model without needing the
// instance.
LibraryTree::Kind LibraryTree::kindOf(const QModelIndex& index) {
    return Kind(index.data(KindRole).toInt());
}

QString LibraryTree::nameOf(const QModelIndex& index) {
    return index.data(NameRole).toString();
}

LibraryTree::Place LibraryTree::placeOf(const QModelIndex& index) {
    QStringList names;
    // Walks up to the root, prepending each name. A language row gives two names, so value(2) is
    // then empty.
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        names.prepend(nameOf(at));
    return Place{names.value(0), names.value(1), names.value(2)};
}

QModelIndex LibraryTree::indexOf(const Place& place) const {
    // Names are compared exactly here, letter case included.
    const auto childNamed = [this](const QModelIndex& parent, const QString& name) {
        for (int row = 0; row < rowCount(parent); ++row) {
            const QModelIndex child = index(row, 0, parent);
            if (nameOf(child) == name)
                return child;
        }
        return QModelIndex();
    };
    const QModelIndex category = childNamed(QModelIndex(), place.category);
    // The deepest part found is returned: a missing language gives the category, and a missing
    // category gives an invalid index.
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
