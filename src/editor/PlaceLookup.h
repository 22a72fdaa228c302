#pragma once

#include <optional>

#include "editor/LibraryLocation.h"
#include "editor/LibraryTree.h"

namespace editor {

// The template row a "CATEGORY/LANGUAGE/OBJECT" names in the tree: the object by its file name or its
// title, letter case ignored. Nothing when there is no such template.
std::optional<LibraryTree::Place> findPlace(const LibraryTree& tree, const Place& place);

} // namespace editor
