/*
 * Applies one of four boolean operations to the target layers. A single boolean layer gets a new
 * operation, layers that all sit directly in boolean layers get operations of their own, and other
 * selections are wrapped in a new layer. A child's own operation overrides its parent's, and an
 * empty one means it inherits. The query for the operation shared by a selection resolves children
 * by the same rule.
 */
#include "engine/cmd/vector/boolean_commands.h"

#include <algorithm>
#include <array>

#include "engine/cmd/structure/grouping.h"
#include "engine/params/params.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Indexed by the value of BoolOp, so the order here must follow the enum.
constexpr std::array<std::string_view, 4> kDefaultNames = {"Union", "Subtract", "Intersect", "Exclude"};

std::string_view op_text(model::BoolOp op) {
    return model::kBoolOpNames[static_cast<std::size_t>(op)];
}

const model::BooleanOp* boolean_of(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n ? std::get_if<model::BooleanOp>(&n->kind) : nullptr;
}

// Looks one level up only: a layer in a plain group inside a boolean layer gives null.
const model::BooleanOp* boolean_parent(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    if (!n || !n->parent) return nullptr;
    return boolean_of(doc, *n->parent);
}

// The caller must have checked that the id is a boolean layer, since std::get throws on any other
// kind.
CommandResult change_boolean_layer(Session& s, NodeId id, model::BoolOp op) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    model::Node* n = model::node_mut(doc, id);
    if (!n) return fail(NoSuchNode{id});
    std::get<model::BooleanOp>(n->kind).op = op;
    n->name = boolean_layer_name(n->name, op);
    const std::vector<NodeId> kids = n->children;
    // Clearing the children's own operations makes the whole layer follow the new one. In a union
    // where one child subtracts, choosing intersect leaves every child intersecting.
    for (NodeId child : kids) {
        auto c = model::node_by_id(doc, child);
        if (!c) return fail(NoSuchNode{child});
        if (!c->bool_op) continue;
        model::node_mut(doc, child)->bool_op.reset();
    }
    return Json{{"id", id}, {"operation", op_text(op)}};
}

// Each id is compared with its own parent, so the layers may sit in different boolean layers.
// Under a union, choosing subtract stores subtract on the child, and choosing union clears what it
// had.
CommandResult change_operands(Session& s, const std::vector<NodeId>& ids, model::BoolOp op) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    Json out = Json::array();
    for (NodeId id : ids) {
        const model::BooleanOp* parent = boolean_parent(doc, id);
        model::Node* n = model::node_mut(doc, id);
        if (!n || !parent) return fail(NoSuchNode{id});
        // A child never stores the operation it would inherit.
        if (op == parent->op)
            n->bool_op.reset();
        else
            n->bool_op = op;
        out.push_back(id);
    }
    return Json{{"ids", std::move(out)}, {"operation", op_text(op)}};
}

// Accepts a non-negative integer, signed or unsigned, or text that parses as a node id; -1 or a
// fraction gives none.
std::optional<NodeId> id_of(const Json& v) {
    if (v.is_number_unsigned()) return v.get<NodeId>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<NodeId>(v.get<std::int64_t>());
    if (v.is_string())
        if (auto id = model::parse_node_id(v.get<std::string>())) return *id;
    return std::nullopt;
}

CommandResult wrap(Session& s, std::string_view command, const Json& params, model::BoolOp op) {
    // The cast needs the boolean entries of WrapKind to have the same values as BoolOp.
    auto r = wrap_layers(s, params, command, static_cast<WrapKind>(op));
    // The wrapping is already done from here on, so when the new layer can't be found its result
    // is returned as it is and only the clearing below is skipped.
    if (!r || !r->is_object()) return r;
    const Json* idv = param_value(*r, "id");
    if (!idv) return r;
    const std::optional<NodeId> id = id_of(*idv);
    if (!id) return r;
    auto tab = current_tab(s);
    if (!tab) return r;
    auto made = model::node_by_id(*(*tab)->document, *id);
    if (!made) return r;
    model::Document& doc = document_make_mut((*tab)->document);
    // A wrapped layer may still carry an operation from a former boolean parent; without this it
    // would override the new layer's.
    for (NodeId child : made->children)
        if (auto c = model::node_by_id(doc, child); c && c->bool_op)
            model::node_mut(doc, child)->bool_op.reset();
    return r;
}

// Gives each operation a plain function with the handler signature. kIds is indexed by BoolOp and
// must match the ids in the command table.
template <model::BoolOp Op>
CommandResult run_op(Session& s, const Json& params) {
    static constexpr std::array<std::string_view, 4> kIds = {"bool.union", "bool.subtract", "bool.intersect",
                                                             "bool.exclude"};
    return apply_boolean_operation(s, kIds[static_cast<std::size_t>(Op)], params, Op);
}

}  // namespace

// Only an exact default name follows the operation: "Union" becomes "Subtract", while "Union 2" or
// "Logo" stays.
std::string boolean_layer_name(std::string_view current, model::BoolOp op) {
    for (std::string_view name : kDefaultNames)
        if (current == name) return std::string(kDefaultNames[static_cast<std::size_t>(op)]);
    return std::string(current);
}

CommandResult apply_boolean_operation(Session& s, std::string_view command, const Json& params,
                                      model::BoolOp op) {
    auto ids = target_ids_param(command, s, params);
    if (!ids) return fail(ids.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // Tested before the operand case, so a lone boolean layer nested in another changes its own
    // operation, not its role in the parent.
    if (ids->size() == 1 && boolean_of(doc, ids->front())) return change_boolean_layer(s, ids->front(), op);
    // all_of is true for an empty list, hence the separate test. One layer outside a boolean
    // parent sends the whole selection to wrap.
    const bool all_operands = !ids->empty() && std::all_of(ids->begin(), ids->end(), [&](NodeId id) {
        return boolean_parent(doc, id) != nullptr;
    });
    if (all_operands) return change_operands(s, *ids, op);
    return wrap(s, command, params, op);
}

// None for an empty selection, for a layer that is neither a lone boolean nor an operand, or when
// operations differ. In a union, a child that inherits and one set to subtract give none.
std::optional<model::BoolOp> selected_boolean_operation(const model::Document& doc,
                                                        std::span<const NodeId> ids) {
    if (ids.empty()) return std::nullopt;
    if (ids.size() == 1)
        if (const model::BooleanOp* b = boolean_of(doc, ids.front())) return b->op;
    std::optional<model::BoolOp> shown;
    for (NodeId id : ids) {
        const model::BooleanOp* parent = boolean_parent(doc, id);
        if (!parent) return std::nullopt;
        const model::BoolOp effective = model::node_by_id(doc, id)->bool_op.value_or(parent->op);
        if (shown && *shown != effective) return std::nullopt;
        shown = effective;
    }
    return shown;
}

std::vector<CommandRecord> boolean_commands() {
    return {
        {"bool.union", "Union selection", "", run_op<model::BoolOp::union_>, true},
        {"bool.subtract", "Subtract selection", "", run_op<model::BoolOp::subtract>, true},
        {"bool.intersect", "Intersect selection", "", run_op<model::BoolOp::intersect>, true},
        {"bool.exclude", "Exclude selection", "", run_op<model::BoolOp::exclude>, true},
    };
}

}  // namespace brendosta::engine
