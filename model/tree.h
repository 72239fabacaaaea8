#pragma once
// Edits of the layer tree (copy-on-write access with change tracking, insertion, copying, deletion,
// moves) and the walks other code builds on. Both directions of the tree, `parent` and `children`,
// are kept in step.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "model/document.h"
#include "model/node.h"
#include "model/variables.h"

namespace brendosta::model {

// Errors of tree edits.
struct NoSuchNode {
    NodeId id = 0;
    bool operator==(const NoSuchNode&) const = default;
};
struct CannotContainChildren {
    NodeId id = 0;
    bool operator==(const CannotContainChildren&) const = default;
};
struct WouldCreateCycle {
    NodeId moved = 0;
    NodeId target = 0;
    bool operator==(const WouldCreateCycle&) const = default;
};
struct DocMessage {
    std::string text;
    bool operator==(const DocMessage&) const = default;
};
using DocErrorKind = std::variant<NoSuchNode, CannotContainChildren, WouldCreateCycle, DocMessage>;

struct DocError {
    DocErrorKind kind;
    // "no such node 4", "4 can't contain children", "moving 4 into 9 would create a cycle", or the message.
    std::string text() const;
    bool operator==(const DocError&) const = default;
};

template <class T>
using DocResult = tl::expected<T, DocError>;

// Walk limits; they also end walks on cyclic or damaged data.
inline constexpr std::size_t kMaxUpSteps = 10000;         // parent steps of most upward walks
inline constexpr std::size_t kMaxAncestors = 10001;       // ids an upward walk lists or looks at
inline constexpr std::size_t kMaxSubtreeIds = 5'000'000;  // a subtree walk stops past this many ids
inline constexpr int kMaxSectionDepth = 64;               // nested sections
inline constexpr std::size_t kMaxSnapshotNodes = kDevSnapshotMaxNodes;  // nodes of a dev snapshot

// Old id -> new id of a copied subtree.
using IdMap = std::map<NodeId, NodeId>;

// ---- Access

NodeRecord node_by_id(const Document& doc, NodeId id);
DocResult<NodeRecord> node_or_error(const Document& doc, NodeId id);
bool contains_node(const Document& doc, NodeId id);
// A deep copy of the node, or none.
std::optional<Node> copy_of_node(const Document& doc, NodeId id);

// The node made private to this document for writing, with the id recorded in `touched` and the lazy
// values reset; nullptr (nothing recorded) for a missing id. The pointer is good until the node map
// next changes.
Node* node_mut(Document& doc, NodeId id);
DocResult<Node*> node_mut_or_error(Document& doc, NodeId id);
// The node made private to this document for writing, copied first when shared; nothing recorded.
Node* make_node_unique(Document& doc, NodeId id);
// Puts back a shared record equal to (or the same as) the stored one, restoring sharing; when
// was_touched is false the id leaves `touched`. False (nothing changed) otherwise.
bool replace_node(Document& doc, NodeRecord record, bool was_touched);

// ---- Insertion

DocResult<NodeId> insert_node(Document& doc, Node node, NodeId parent, std::optional<std::size_t> index = {});
DocResult<NodeId> add_new_node(Document& doc, NodeId parent, NodeKind kind, std::string name, double x,
                               double y, double width, double height);
DocResult<NodeId> insert_page(Document& doc, Node node);
// Inserts copies of `nodes` (carrying their old ids) under the new ids of `ids`, the one of old_root
// going under parent; references inside the copy are mapped to the copies.
DocResult<NodeId> insert_subtree(Document& doc, std::vector<Node> nodes, const IdMap& ids, NodeId old_root,
                                 NodeId parent, std::optional<std::size_t> index = {});
DocResult<NodeId> copy_subtree_into(Document& doc, NodeId source, NodeId parent,
                                    std::optional<std::size_t> index = {});
// Copies with one shared id map, so references between the copied subtrees point to the copies.
DocResult<std::vector<NodeId>> copy_subtrees_into(Document& doc, const std::vector<NodeId>& sources,
                                                  NodeId parent);

// ---- Removal and moves

DocResult<void> delete_node(Document& doc, NodeId id);
// A user's move: the layer keeps its place on the page.
DocResult<void> move_node(Document& doc, NodeId id, NodeId new_parent, std::optional<std::size_t> index = {});
// A move received as a change: the node's own transform stays.
DocResult<void> move_node_for_op(Document& doc, NodeId id, NodeId new_parent, std::size_t index);
DocResult<void> reorder_in_parent(Document& doc, NodeId id, std::size_t index);

// ---- Walks and queries

// Pre-order in child order; missing ids skipped; at most kMaxSubtreeIds + 1 ids.
std::vector<NodeId> node_and_descendants(const Document& doc, NodeId id);
// Nearest first; a missing ancestor is listed and ends the walk.
std::vector<NodeId> ancestor_ids(const Document& doc, NodeId id);
std::optional<std::size_t> index_in_parent(const Document& doc, NodeId id);
bool is_same_or_ancestor(const Document& doc, NodeId a, NodeId b);
std::optional<NodeId> page_of_node(const Document& doc, NodeId id);
std::vector<NodeId> nested_sections(const Document& doc, NodeId id);
std::vector<NodeId> nodes_matching_name(const Document& doc, std::string_view query,
                                        std::optional<NodeId> page = {});
// Ids whose records differ between the two node maps, in id order; none past `limit` entries.
std::optional<std::vector<NodeId>> diff_node_ids(const Document& doc, const Document& other,
                                                 std::size_t limit);
std::string next_numbered_name(const Document& doc, std::string_view base);
ChosenModes inherited_modes(const Document& doc, NodeId id);
ChosenModes modes_at_node(const Document& doc, NodeId id);
std::optional<std::vector<NodeRecord>> subtree_snapshot(const Document& doc, NodeId id);
std::optional<Document> doc_with_dev_snapshot(const Document& doc, NodeId id);

}  // namespace brendosta::model
