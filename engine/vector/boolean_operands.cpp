/*
 * Answers two read-only questions about boolean groups by looking layers up in the document,
 * without changing it; a layer that can't be found is passed over or gives no answer.
 */
#include "engine/vector/boolean_operands.h"

#include <set>

#include "model/tree.h"

namespace brendosta::engine {

std::optional<model::BoolOp> shown_operand_operation(const model::Document& doc, model::NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n || !n->parent) return std::nullopt;
    auto group = model::node_by_id(doc, *n->parent);
    if (!group) return std::nullopt;
    auto* boolean = std::get_if<model::BooleanOp>(&group->kind);
    if (!boolean || !n->bool_op || *n->bool_op == boolean->op) return std::nullopt;
    // The first child is what the later operands are applied to, so its own operation has no
    // effect and is not shown.
    if (!group->children.empty() && group->children.front() == layer) return std::nullopt;
    return n->bool_op;
}

std::vector<model::NodeId> boolean_group_operands(const model::Document& doc,
                                                  const std::vector<model::NodeId>& layers,
                                                  std::optional<model::NodeId> extra) {
    std::vector<model::NodeId> all = layers;
    if (extra) all.push_back(*extra);
    std::vector<model::NodeId> out;
    // Shared by all the layers, so two selected operands of one group list its children once.
    std::set<model::NodeId> seen;
    for (model::NodeId id : all) {
        for (model::NodeId up : model::ancestor_ids(doc, id)) {
            auto g = model::node_by_id(doc, up);
            if (!g || !model::is_kind<model::BooleanOp>(g->kind)) continue;
            for (model::NodeId child : g->children) {
                auto c = model::node_by_id(doc, child);
                if (c && c->visible && seen.insert(child).second) out.push_back(child);
            }
            // Stops at the first boolean group found, so groups further out add nothing.
            break;
        }
    }
    return out;
}

}  // namespace brendosta::engine
