#pragma once
// What one recorded value of a shared document belongs to (a layer property, a document property or a
// keyed entry), the order in which such keys are walked, and reading a key's current value. The host's
// fixes, the history of own and remote changes and the branch review all read values this one way.

#include <optional>
#include <variant>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

struct NodePropKey {
    NodeId node = 0;
    NodeProp prop = NodeProp::parent;
    bool operator==(const NodePropKey&) const = default;
};
struct DocPropKey {
    DocProp prop = DocProp::name;
    bool operator==(const DocPropKey&) const = default;
};
struct EntryHistoryKey {
    EntryKey entry;
    bool operator==(const EntryHistoryKey&) const = default;
};
using HistoryKey = std::variant<NodePropKey, DocPropKey, EntryHistoryKey>;

// Entry keys by kind code, then by id: numbers by value, texts byte by byte.
int compare_entry_keys(const EntryKey& a, const EntryKey& b);
struct EntryKeyLess {
    bool operator()(const EntryKey& a, const EntryKey& b) const { return compare_entry_keys(a, b) < 0; }
};
// Node properties (by node, then property code), then document properties, then entries.
struct HistoryKeyLess {
    bool operator()(const HistoryKey& a, const HistoryKey& b) const;
};

// Set, SetDoc, Put and Remove have a key; Create and Delete none.
std::optional<HistoryKey> key_of_op(const ChangeOp& op);
// The operation that gives the key this value; a property without a value gives none, an entry
// without a value its Remove.
std::optional<ChangeOp> op_for_key(const HistoryKey& key, const std::optional<Json>& value);

// None when the layer or entry does not exist. Parent is the parent's id (null for a page), Position
// the layer's key text (empty when the map has none).
CollabResult<std::optional<Json>> current_value_of_key(const KeyedDocument& keyed, const HistoryKey& key);

// The list property a kind's order property reorders, and back; none for other properties.
std::optional<DocProp> list_prop_of_order(DocProp order);
// The kind (0 Style, 1 Comment, 2 Collection, 3 Variable) whose whole list or order the property is.
std::optional<std::size_t> list_kind_of(DocProp prop);
std::optional<std::size_t> order_kind_of(DocProp prop);

}  // namespace brendosta::collab
