#pragma once
// Small functions of dev-mode inspection and its property comparison: the document as a layer was when
// it was marked ready for development, a qualifier that tells two alike-looking values apart, and a
// bounded set of the ids in a layer's subtree.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxSubtreeIdSet = 40000;

// For a layer marked "readyForDev" and changed since: a copy of the document with the layer's subtree
// as its snapshot holds it. Layers the snapshot holds that now lie elsewhere in the document stay where
// they are and leave the snapshot.
std::optional<model::Document> dev_snapshot_if_changed(const model::Document& doc, NodeId id);

// "text (qualifier)", or the text alone when there is no qualifier or the other side has the same one.
std::string with_qualifier(std::string_view text, std::optional<std::string_view> qualifier,
                           std::optional<std::string_view> other_qualifier = std::nullopt);

// The layer and its descendants (the first 40000 in walk order), sorted; empty for a missing layer.
std::set<NodeId> subtree_id_set(const model::Document& doc, NodeId id);

}  // namespace brendosta::engine
