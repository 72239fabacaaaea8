/*
 * Holds the steps shared by the structure commands: turning ids into JSON and back, moving a run
 * of layers into one parent, and rounding. The move has a batch path that edits the child lists
 * directly, and a path through model::move_node for the cases the batch cannot take. Both accept
 * an optional position for the first layer.
 */
#include "engine/cmd/structure/structure_steps.h"

#include <cmath>
#include <map>
#include <unordered_set>

#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/sync/variable_apply.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

json::Json ids_json(std::span<const NodeId> ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

std::optional<NodeId> answer_id(const json::Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto it = answer.find("id");
    if (it == answer.end()) return std::nullopt;
    return value_as_node_id(*it);
}

namespace {

// Layers the tree would refuse to move into `parent`; those take the one-by-one path and its errors.
bool plain_move(const model::Document& doc, NodeId id, NodeId parent, const model::Node& target) {
    auto n = model::node_by_id(doc, id);
    if (!n || model::is_kind<model::Page>(n->kind) || model::is_same_or_ancestor(doc, id, parent))
        return false;
    // A section may go only into a page or another section; other kinds have no such limit here.
    return !model::is_kind<model::Section>(n->kind) || model::is_kind<model::Page>(target.kind) ||
           model::is_kind<model::Section>(target.kind);
}

}  // namespace

EngineResult<void> move_layers_into(model::Document& doc, std::span<const NodeId> ids, NodeId parent,
                                    std::optional<std::size_t> index) {
    auto target = model::node_by_id(doc, parent);
    bool plain = target && model::is_container(target->kind);
    for (std::size_t i = 0; plain && i < ids.size(); ++i) {
        plain = plain_move(doc, ids[i], parent, *target);
        // A position among the target's children moves the way one move at a time does only when no
        // moved layer is already there.
        if (plain && index) plain = model::node_by_id(doc, ids[i])->parent != parent;
    }
    if (!plain) {
        // Adding `i` keeps the layers in a row: index 3 puts them at 3, 4 and 5.
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (auto moved =
                    model::move_node(doc, ids[i], parent, index ? std::optional(*index + i) : std::nullopt);
                !moved)
                return fail(engine_error_from_doc(moved.error()));
        return {};
    }
    // The last occurrence of a repeated id is the move that counts.
    std::vector<NodeId> order;
    // Scanning from the back and then reversing keeps the later place of a repeat: 1, 2, 1 becomes
    // 2, 1.
    std::unordered_set<NodeId> seen;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (seen.insert(*it).second) order.push_back(*it);
    std::reverse(order.begin(), order.end());
    // Page transforms are read before any layer leaves its parent, since they depend on the old
    // ancestors.
    std::vector<geom::Affine> own;
    own.reserve(order.size());
    std::map<NodeId, std::unordered_set<NodeId>> leaving;
    for (NodeId id : order) {
        own.push_back(model::node_transform_to_page(doc, id));
        if (auto n = model::node_by_id(doc, id); n->parent && model::contains_node(doc, *n->parent))
            leaving[*n->parent].insert(id);
    }
    std::size_t at = index.value_or(target->children.size());
    for (const auto& entry : leaving) {
        const std::unordered_set<NodeId>& gone = entry.second;  // a plain name: lambdas capture it
        auto& kids = model::node_mut(doc, entry.first)->children;
        kids.erase_if([&](NodeId c) { return gone.count(c) != 0; });
    }
    const geom::Affine to_parent = model::inverse_unchecked(model::node_transform_to_page(doc, parent));
    auto& kids = model::node_mut(doc, parent)->children;
    // Layers already in the parent may have just been taken out. With 5 children, 2 of them moving
    // and no index, `at` starts as 5 and drops to 3.
    at = std::min(at, kids.size());
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        model::Node* moved = model::node_mut(doc, order[i]);
        moved->parent = parent;
        // Gives the layer the same page transform under its new parent as it had before.
        moved->transform = to_parent * own[i];
    }
    return {};
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double round_half_away(double value) {
    return std::round(value);
}

}  // namespace brendosta::engine
