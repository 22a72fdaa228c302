#include "editor/PlaceLookup.h"

#include "library/LibraryFolders.h"

namespace editor {

std::optional<LibraryTree::Place> findPlace(const LibraryTree& tree, const Place& place) {
    const QModelIndex category = tree.indexOf({place.category, {}, {}});
    const QModelIndex language = tree.indexOf({place.category, place.language, {}});
    if (!category.isValid() || language.parent() != category)
        return std::nullopt;
    for (int row = 0; row < tree.rowCount(language); ++row) {
        const QModelIndex object = tree.index(row, 0, language);
        if (LibraryTree::kindOf(object) != LibraryTree::Kind::Template)
            continue;
        if (library::sameName(LibraryTree::nameOf(object), place.object) ||
            library::sameName(object.data().toString(), place.object))
            return LibraryTree::placeOf(object);
    }
    return std::nullopt;
}

} // namespace editor
