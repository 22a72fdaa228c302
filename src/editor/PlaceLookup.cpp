/*
 * Resolves a typed place to a template row of the tree, ignoring letter case in each part. It
 * returns the row's own names as placeOf gives them.
 */
#include "editor/PlaceLookup.h"

#include "library/LibraryFolders.h"

namespace editor {

namespace {
// Every part as the window's own names go: letter case ignored.
QModelIndex childNamed(const LibraryTree& tree, const QModelIndex& parent, const QString& name) {
    for (int row = 0; row < tree.rowCount(parent); ++row)
        if (library::sameName(LibraryTree::nameOf(tree.index(row, 0, parent)), name))
            return tree.index(row, 0, parent);
    return {};
}
} // namespace

std::optional<LibraryTree::Place> findPlace(const LibraryTree& tree, const Place& place) {
    const QModelIndex category = childNamed(tree, {}, place.category);
    const QModelIndex language =
        category.isValid() ? childNamed(tree, category, place.language) : QModelIndex();
    // A missing category or language gives nothing, rather than the nearest row as
    // LibraryTree::indexOf does.
    if (!language.isValid())
        return std::nullopt;
    for (int row = 0; row < tree.rowCount(language); ++row) {
        const QModelIndex object = tree.index(row, 0, language);
        // Separators, refused rows and hidden rows are skipped. The first template in row order
        // whose file name or shown title matches is taken.
        if (LibraryTree::kindOf(object) != LibraryTree::Kind::Template)
            continue;
        if (library::sameName(LibraryTree::nameOf(object), place.object) ||
            library::sameName(object.data().toString(), place.object))
            return LibraryTree::placeOf(object);
    }
    return std::nullopt;
}

} // namespace editor
