/*
 * Compares two states of the layer tree and writes the operations that lead from one to the other,
 * together with the keyed base for the next comparison. Changed layers are first sorted into
 * created, deleted, moved and edited, and the child lists they touch are noted. Those lists then
 * go through Rekeyer, which writes to the new base's keys and to a shared map of assigned keys,
 * from which the position operations are made. Keys must be settled before the Creates are built,
 * because a Create carries its layer's key. Document entries are appended last, by
 * diff_document_entries.
 */
#include "collab/diff_ops.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "collab/doc_diff.h"
#include "collab/node_props.h"
#include "json/value.h"
#include "model/json/node_kind_codec.h"
#include "model/tree.h"

namespace brendosta::collab {

using model::Document;
using model::Node;

namespace {

constexpr std::size_t kMaxDepthSteps = 100'000;

// Parent links followed up to a parentless layer or a missing parent (that step counted); a cycle
// ends at the step limit.
std::size_t node_depth(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    std::size_t depth = 0;
    while (n != nullptr && n->parent) {
        // A cycle gets one step more than the limit, so its layers sort after those whose chain
        // ends within it.
        if (depth == kMaxDepthSteps) return kMaxDepthSteps + 1;
        ++depth;
        n = doc.nodes.find(*n->parent);
    }
    return depth;
}

using Parent = std::optional<NodeId>;  // none: the page list; sorts first

// Gives keys to one child list at a time. Old keys are read from base and new ones written to
// keys, a separate map, so pointers to old keys stay valid while keys changes; assigned records
// just the layers whose key is new.
struct Rekeyer {
    const KeyedDocument& base;
    base::PMap<PositionKey>& keys;
    std::map<NodeId, PositionKey>& assigned;

    void give(NodeId id, PositionKey key) {
        keys.insert_or_assign(id, std::make_shared<PositionKey>(key));
        assigned.insert_or_assign(id, std::move(key));
    }

    // Marks the children whose old keys can stay, then fills the gaps. For old keys a2, a0, a1 in
    // the new order, a0 and a1 form the longest increasing run and stay, and only the first child
    // gets a new key, one below a0.
    CollabResult<void> rekey(const std::vector<NodeId>& list, Parent parent) {
        const std::size_t n = list.size();
        std::vector<const PositionKey*> existing(n, nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            const Node* old = base.doc.nodes.find(list[i]);
            // An old key counts only if the layer was already under this parent. A created or
            // moved-in layer stays null and so must get a new key.
            if (old != nullptr && old->parent == parent) existing[i] = base.key_of(list[i]);
        }
        // Longest strictly increasing run of existing keys (patience method).
        std::vector<std::size_t> tails;
        // The value n means no predecessor and ends the walk back through the run.
        std::vector<std::size_t> pred(n, n);
        for (std::size_t i = 0; i < n; ++i) {
            if (existing[i] == nullptr) continue;
            const std::string& k = *existing[i];
            // tails[t] is the child with the smallest last key among the runs of length t + 1.
            // lower_bound makes an equal key replace a tail instead of extending it, so of two
            // siblings with the same key at most one is kept.
            auto pos =
                std::lower_bound(tails.begin(), tails.end(), k,
                                 [&](std::size_t t, const std::string& key) { return *existing[t] < key; });
            if (pos != tails.begin()) pred[i] = *(pos - 1);
            if (pos == tails.end()) {
                tails.push_back(i);
            } else {
                *pos = i;
            }
        }
        std::vector<bool> kept(n, false);
        if (!tails.empty()) {
            for (std::size_t i = tails.back(); i != n; i = pred[i])
                kept[i] = true;
        }
        // New keys for each stretch between kept children.
        std::vector<std::pair<std::size_t, PositionKey>> fresh;
        bool too_long = false;
        for (std::size_t i = 0; i < n;) {
            if (kept[i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < n && !kept[end])
                ++end;
            std::optional<std::string_view> lo, hi;
            // A stretch starts at 0 or right after a kept child, so existing[i - 1] is not null
            // here. A bound left unset leaves that side open.
            if (i > 0) lo = *existing[i - 1];
            if (end < n) hi = *existing[end];
            auto made = keys_between(lo, hi, end - i);
            if (!made) {
                if (made.error().kind != PositionKeyError::Kind::no_key_fits)
                    return collab_fail(made.error().message());
                // Next to a key at the edge of the key space nothing fits: the list is spread afresh.
                too_long = true;
                break;
            }
            for (std::size_t j = i; j < end; ++j) {
                PositionKey& k = (*made)[j - i];
                // New keys are held back until all stretches are done: if one is longer than 48,
                // none of them is given and the whole list is spread instead.
                too_long = too_long || k.size() > kRespreadKeyLength;
                fresh.emplace_back(j, std::move(k));
            }
            i = end;
        }
        if (too_long) {
            auto spread = keys_between(std::nullopt, std::nullopt, n);
            if (!spread) return collab_fail(spread.error().message());
            // Kept children may lose their old key here too. A key that comes out the same as
            // before is not given, so it causes no position operation.
            for (std::size_t i = 0; i < n; ++i)
                if (existing[i] == nullptr || *existing[i] != (*spread)[i])
                    give(list[i], std::move((*spread)[i]));
            return {};
        }
        for (auto& [i, k] : fresh)
            give(list[i], std::move(k));
        return {};
    }
};

}  // namespace

CollabResult<CreateOp> create_op_for_node(const Node& node, std::string_view key) {
    CreateOp op;
    op.id = node.id;
    op.kind = model::json::node_kind_to_value(node.kind);
    op.parent = node.parent;
    op.position = PositionKey(key);
    const Node fresh = model::new_node(node.id, node.kind, "", 0, 0);
    const auto add = [&](NodeProp p) -> CollabResult<void> {
        if (!node_prop_differs(p, fresh, node)) return {};
        auto v = node_prop_value(p, node);
        if (!v) return tl::unexpected(std::move(v.error()));
        op.props.emplace_back(p, std::move(*v));
        return {};
    };
    // The loop below begins at visible, so name needs its own call. Parent and position travel in
    // the Create's own fields.
    if (auto r = add(NodeProp::name); !r) return tl::unexpected(std::move(r.error()));
    for (std::size_t code = static_cast<std::size_t>(NodeProp::visible); code < kNodePropCount; ++code)
        if (auto r = add(static_cast<NodeProp>(code)); !r) return tl::unexpected(std::move(r.error()));
    return op;
}

CollabResult<DiffOutcome> diff_to_ops(const KeyedDocument& base, const Document& target) {
    const Document& old_doc = base.doc;
    auto changed = model::diff_node_ids(target, old_doc, std::numeric_limits<std::size_t>::max());
    std::vector<NodeId> ids = changed ? std::move(*changed) : std::vector<NodeId>{};

    ChangeBatch sets;
    std::vector<NodeId> created;
    std::set<NodeId> deleted;
    std::set<NodeId> moved;
    std::set<Parent> rekey;
    for (NodeId id : ids) {
        const Node* old = old_doc.nodes.find(id);
        const Node* now = target.nodes.find(id);
        if (old != nullptr && now == nullptr) {
            deleted.insert(id);
        } else if (old == nullptr && now != nullptr) {
            created.push_back(id);
            rekey.insert(now->parent);
        } else if (old != nullptr) {
            for (std::size_t code = static_cast<std::size_t>(NodeProp::name); code < kNodePropCount; ++code) {
                const auto prop = static_cast<NodeProp>(code);
                if (!node_prop_differs(prop, *old, *now)) continue;
                auto v = node_prop_value(prop, *now);
                if (!v) return tl::unexpected(std::move(v.error()));
                sets.push_back(SetOp{id, prop, std::move(*v)});
            }
            // Only the new parent is noted here, because taking a child out leaves the remaining
            // siblings' keys in the same order.
            if (old->parent != now->parent) {
                rekey.insert(now->parent);
                moved.insert(id);
            }
            if (old->children != now->children) rekey.insert(Parent(id));
        }
    }
    if (old_doc.pages != target.pages) rekey.insert(std::nullopt);

    DiffOutcome out{KeyedDocument{target, base.keys}, {}};
    std::map<NodeId, PositionKey> assigned;
    Rekeyer rekeyer{base, out.base.keys, assigned};
    for (const Parent& parent : rekey) {
        if (!parent) {
            if (auto r = rekeyer.rekey(target.pages, parent); !r) return tl::unexpected(std::move(r.error()));
            continue;
        }
        const Node* p = target.nodes.find(*parent);
        if (p == nullptr) continue;
        if (auto r = rekeyer.rekey(p->children, parent); !r) return tl::unexpected(std::move(r.error()));
    }
    // A created layer that has no parent and is not in the page list was not reached by rekeying.
    // It gets a key here so that its Create has one.
    for (NodeId id : created) {
        const Node* n = target.nodes.find(id);
        if (!assigned.contains(id) && n != nullptr && !n->parent) out.base.set_key(id, "a0");
    }
    for (NodeId id : deleted)
        out.base.keys.erase(id);

    // Parents must be created before their children. If page 7 and its child 3 are both new, their
    // depths 0 and 1 put 7 first although its id is larger; equal depths fall back to id order.
    if (created.size() >= 2) {
        std::vector<std::pair<std::size_t, NodeId>> order;
        order.reserve(created.size());
        for (NodeId id : created)
            order.emplace_back(node_depth(target, id), id);
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i)
            created[i] = order[i].second;
    }

    // The order matters: Creates come before moves, since an existing layer may move into a new
    // one, and Deletes come after moves, so that a layer taken out of a deleted parent has already
    // left it.
    ChangeBatch& ops = out.ops;
    ops = std::move(sets);
    const std::set<NodeId> created_set(created.begin(), created.end());
    for (NodeId id : created) {
        const Node* n = target.nodes.find(id);
        const PositionKey* key = out.base.key_of(id);
        auto op = create_op_for_node(*n, key ? std::string_view(*key) : std::string_view());
        if (!op) return tl::unexpected(std::move(op.error()));
        ops.push_back(std::move(*op));
    }
    // Created layers are skipped because their Create carries the key. A moved layer gets its
    // parent first and its position right after, since the key was chosen among its new siblings.
    for (const auto& [id, key] : assigned) {
        if (created_set.contains(id)) continue;
        if (moved.contains(id)) {
            const Node* n = target.nodes.find(id);
            ops.push_back(SetOp{id, NodeProp::parent, n->parent ? json::json_uint(*n->parent) : Json()});
        }
        ops.push_back(SetOp{id, NodeProp::position, Json(key)});
    }
    // Only the top of a deleted subtree is named: deleting layer 5 with its children 6 and 7 gives
    // one Delete, for 5.
    for (NodeId id : deleted) {
        const Node* old = old_doc.nodes.find(id);
        if (old->parent && deleted.contains(*old->parent)) continue;
        ops.push_back(DeleteOp{id});
    }
    if (auto r = diff_document_entries(old_doc, target, ops); !r) return tl::unexpected(std::move(r.error()));
    return out;
}

}  // namespace brendosta::collab
