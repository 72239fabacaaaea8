#pragma once
// Small routines the change model runs over ids and operations: the layers of a set that sit directly
// under no other layer of it, the parentless layers of a document, dropping set operations that a set of
// (layer, property) pairs shadows, and the refusal reason of a session out of client ids.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/json/change_keys.h"

namespace brendosta::model::json {

// The reason a host gives a new client once its client-id counter stands at its largest value.
inline constexpr std::string_view kNoClientIdsLeft = "no client ids left in this session";

// True when `id` names a layer of the document whose parent is absent or not in `excluded`; an id
// without a layer is false.
bool has_parent_outside(const Document& doc, const std::set<NodeId>& excluded, NodeId id);

// Lazily the ids of [first, last) that pass has_parent_outside, in input order. Holds the document and
// the set for its whole life; neither may change meanwhile. Allocates nothing.
template <class It>
class IdsWithParentOutside {
  public:
    IdsWithParentOutside(It first, It last, const Document& doc, const std::set<NodeId>& excluded)
        : it_(first), last_(last), doc_(doc), excluded_(excluded) {}

    std::optional<NodeId> next() {
        while (it_ != last_) {
            NodeId id = *it_;
            ++it_;
            if (has_parent_outside(doc_, excluded_, id)) return id;
        }
        return std::nullopt;
    }

  private:
    It it_;
    It last_;
    const Document& doc_;
    const std::set<NodeId>& excluded_;
};

template <class Range>
auto ids_with_parent_outside(const Range& ids, const Document& doc, const std::set<NodeId>& excluded) {
    return IdsWithParentOutside<decltype(std::begin(ids))>(std::begin(ids), std::end(ids), doc, excluded);
}

// Adds the id of every layer without a parent.
void add_parentless_nodes(const NodeMap& nodes, std::set<NodeId>& ids);

using ShadowSet = std::set<std::pair<NodeId, NodeProp>>;

// Removes, in place and in one pass, every operation whose `set_key(op)` (the layer and property of a set
// operation, none for the other kinds) is in `shadow`; the others keep their order.
template <class Op, class SetKey>
void drop_shadowed_sets(std::vector<Op>& ops, const ShadowSet& shadow, SetKey&& set_key) {
    if (shadow.empty()) return;
    std::erase_if(ops, [&](const Op& op) {
        std::optional<std::pair<NodeId, NodeProp>> key = set_key(op);
        return key && shadow.contains(*key);
    });
}

}  // namespace brendosta::model::json
