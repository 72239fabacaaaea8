/*
 * Supplies the outlines used for picking and filters out excluded layers. A boolean operation has
 * its outline computed from its children, recursively for nested operations, while other layers
 * take theirs from the model. Exclusion is tested first, so no outline is built for a layer that
 * is left out.
 */
#include "engine/canvas/pick_outlines.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {

namespace {

std::optional<geom::Path> boolean_outline_at(const model::Document& doc, const model::Node& op,
                                             std::size_t depth) {
    const auto* kind = std::get_if<model::BooleanOp>(&op.kind);
    // The depth limit bounds the recursion. An operation beyond it yields nothing and is skipped
    // as an operand, while its parent still combines the rest.
    if (!kind || depth >= kMaxBooleanNesting) return std::nullopt;
    std::vector<geom::Path> operands;
    for (NodeId child : op.children) {
        const model::Node* c = doc.nodes.find(child);
        if (!c || !c->visible) continue;
        std::optional<geom::Path> path = model::is_kind<model::BooleanOp>(c->kind)
                                             ? boolean_outline_at(doc, *c, depth + 1)
                                             : model::node_shape_path(*c);
        // Each operand is moved from its own space into the operation's, so that all of them are
        // combined in one space.
        if (path) operands.push_back(geom::transformed(*path, c->transform));
    }
    if (operands.empty()) return std::nullopt;
    return pathops::apply_bool_op_many(operands, kind->op);
}

}  // namespace

bool excluded_from_pick(std::span<const NodeId> excluded, const model::Document& doc, NodeId candidate) {
    for (NodeId id : excluded) {
        if (id == candidate) return true;
        NodeId cur = id;
        // Walks up from the excluded layer, not down from the candidate: with a layer excluded
        // inside a frame, the frame is excluded too, but the layer's siblings and children are
        // not. The step limit ends the walk even if the parents form a loop.
        for (std::size_t step = 0; step < model::kMaxUpSteps; ++step) {
            const model::Node* n = doc.nodes.find(cur);
            if (!n || !n->parent) break;
            if (*n->parent == candidate) return true;
            cur = *n->parent;
        }
    }
    return false;
}

std::optional<geom::Path> boolean_result_outline(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    return boolean_outline_at(doc, *n, 0);
}

std::optional<geom::Path> layer_outline_unless_excluded(std::span<const NodeId> excluded,
                                                        const model::Document& doc, NodeId candidate) {
    if (excluded_from_pick(excluded, doc, candidate)) return std::nullopt;
    const model::Node* n = doc.nodes.find(candidate);
    if (!n) return std::nullopt;
    if (model::is_kind<model::BooleanOp>(n->kind)) return boolean_outline_at(doc, *n, 0);
    return model::node_outline_path(*n);
}

}  // namespace brendosta::engine
