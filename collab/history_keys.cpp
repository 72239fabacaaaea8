/*
 * Turns change operations into keys and back, and looks up a key's present value in a document.
 * For the keyed operations key_of_op and op_for_key mirror each other, with current_value_of_key
 * supplying the value to put back. Both comparisons order by variant alternative first and by
 * content second, so the declaration order of the alternatives is part of the sort order. The
 * switches at the end tie order properties to their lists and to kind numbers.
 */
#include "collab/history_keys.h"

#include "base/overloaded.h"
#include "collab/doc_diff.h"
#include "collab/node_props.h"
#include "json/value.h"

namespace brendosta::collab {

namespace {

template <class T>
int three_way(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

const std::string& entry_text(const StyleEntry& e) {
    return e.id;
}
const std::string& entry_text(const CollectionEntry& e) {
    return e.id;
}
const std::string& entry_text(const VariableEntry& e) {
    return e.id;
}
// An image has no separate id; its content hash takes that role in the order.
const std::string& entry_text(const ImageEntry& e) {
    return e.hash;
}
// Numbers are returned as numbers, so comment 9 sorts before comment 10, which text would reverse.
std::uint64_t entry_text(const CommentEntry& e) {
    return e.number;
}
std::uint64_t entry_text(const DevSnapshotEntry& e) {
    return e.layer;
}

}  // namespace

int compare_entry_keys(const EntryKey& a, const EntryKey& b) {
    // The kinds must be equal before the visit below, because std::get<T>(b) throws when b holds
    // another alternative than a.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return three_way(entry_text(x), entry_text(std::get<T>(b)));
        },
        a);
}

bool HistoryKeyLess::operator()(const HistoryKey& a, const HistoryKey& b) const {
    if (a.index() != b.index()) return a.index() < b.index();
    if (const auto* x = std::get_if<NodePropKey>(&a)) {
        const auto& y = std::get<NodePropKey>(b);
        if (x->node != y.node) return x->node < y.node;
        return x->prop < y.prop;
    }
    if (const auto* x = std::get_if<DocPropKey>(&a)) return x->prop < std::get<DocPropKey>(b).prop;
    return compare_entry_keys(std::get<EntryHistoryKey>(a).entry, std::get<EntryHistoryKey>(b).entry) < 0;
}

// Create and Delete concern a layer as a whole, so no single key could stand for them.
std::optional<HistoryKey> key_of_op(const ChangeOp& op) {
    return std::visit(
        base::Overloaded{
            [](const CreateOp&) -> std::optional<HistoryKey> { return std::nullopt; },
            [](const DeleteOp&) -> std::optional<HistoryKey> { return std::nullopt; },
            [](const SetOp& s) -> std::optional<HistoryKey> {
                return NodePropKey{s.id, s.prop};
            },
            [](const SetDocOp& s) -> std::optional<HistoryKey> { return DocPropKey{s.prop}; },
            [](const PutOp& p) -> std::optional<HistoryKey> { return EntryHistoryKey{p.entry}; },
            [](const RemoveOp& r) -> std::optional<HistoryKey> { return EntryHistoryKey{r.entry}; },
        },
        op);
}

std::optional<ChangeOp> op_for_key(const HistoryKey& key, const std::optional<Json>& value) {
    if (const auto* n = std::get_if<NodePropKey>(&key)) {
        // A property can be set but not removed, so a missing value leaves nothing to express. For
        // an entry it means absence, which Remove does express.
        if (!value) return std::nullopt;
        return SetOp{n->node, n->prop, *value};
    }
    if (const auto* d = std::get_if<DocPropKey>(&key)) {
        if (!value) return std::nullopt;
        return SetDocOp{d->prop, *value};
    }
    const auto& e = std::get<EntryHistoryKey>(key);
    if (!value) return RemoveOp{e.entry};
    return PutOp{e.entry, *value};
}

CollabResult<std::optional<Json>> current_value_of_key(const KeyedDocument& keyed, const HistoryKey& key) {
    if (const auto* n = std::get_if<NodePropKey>(&key)) {
        const model::Node* node = keyed.doc.nodes.find(n->node);
        if (node == nullptr) return std::nullopt;
        // Parent and position are answered here and don't reach node_prop_value; the position
        // comes from the keys held beside the document, not from the node.
        if (n->prop == NodeProp::parent) return node->parent ? json::json_uint(*node->parent) : Json();
        if (n->prop == NodeProp::position) {
            const PositionKey* k = keyed.key_of(n->node);
            return Json(k ? *k : std::string());
        }
        auto v = node_prop_value(n->prop, *node);
        if (!v) return tl::unexpected(std::move(v.error()));
        return std::move(*v);
    }
    if (const auto* d = std::get_if<DocPropKey>(&key)) {
        auto v = doc_prop_value(keyed.doc, d->prop);
        if (!v) return tl::unexpected(std::move(v.error()));
        return std::move(*v);
    }
    return entry_value(keyed.doc, std::get<EntryHistoryKey>(key).entry);
}

// Maps in one direction only: styleOrder gives styles, while styles itself gives none.
std::optional<DocProp> list_prop_of_order(DocProp order) {
    switch (order) {
        case DocProp::styleOrder:
            return DocProp::styles;
        case DocProp::commentOrder:
            return DocProp::comments;
        case DocProp::collectionOrder:
            return DocProp::collections;
        case DocProp::variableOrder:
            return DocProp::variables;
        default:
            return std::nullopt;
    }
}

// entry_keys_of_kind in host_checks.cpp switches on the same numbers, so the two must change
// together.
std::optional<std::size_t> list_kind_of(DocProp prop) {
    switch (prop) {
        case DocProp::styles:
            return 0;
        case DocProp::comments:
            return 1;
        case DocProp::collections:
            return 2;
        case DocProp::variables:
            return 3;
        default:
            return std::nullopt;
    }
}

std::optional<std::size_t> order_kind_of(DocProp prop) {
    // Going through the list property keeps the numbers in one place: variableOrder becomes
    // variables, and that becomes 3.
    if (auto list = list_prop_of_order(prop)) return list_kind_of(*list);
    return std::nullopt;
}

}  // namespace brendosta::collab
