#include "engine/vector/snap_targets.h"

#include "engine/canvas/snapping.h"
#include "engine/vector/vector_anchors.h"

namespace brendosta::engine {

SnapContext measure_layer_shapes(const model::Document& doc, model::NodeId page, bool editing,
                                 model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                 std::span<const geom::Point> points,
                                 std::span<const VertexExclusion> exclusions) {
    std::vector<model::NodeId> moving;
    if (editing) moving.push_back(edited);
    SnapContext c = build_snap_context(doc, page, moving, geom::Affine::identity());
    const std::span<const geom::Point> given = points.first(std::min(points.size(), kMaxSnapTargetPoints));
    for (const geom::Point& p : given) {
        c.xs.push_back({p.x, p.y, p.y});
        c.ys.push_back({p.y, p.x, p.x});
        c.points.push_back(p);
    }
    std::size_t budget = points.size() >= kMaxSnapTargetPoints ? 0 : kMaxSnapTargetPoints - points.size();
    if (editing) vector_anchor_points(doc, edited, edited_excluded, c.xs, c.ys, c.points, budget);

    // Layers are walked in the order their targets go in, so the walk ends once the budget is spent:
    // later layers would add nothing.
    static const std::set<std::uint64_t> kNone;
    std::vector<model::NodeId> stack;
    if (const model::Node* p = doc.nodes.find(page)) stack.assign(p->children.begin(), p->children.end());
    for (std::size_t steps = 0; !stack.empty() && steps < kMaxSnapTargetVisits && budget > 0; ++steps) {
        const model::NodeId id = stack.back();
        stack.pop_back();
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr || !n->visible) continue;
        if (model::is_kind<model::Vector>(n->kind) && !(editing && id == edited)) {
            const std::set<std::uint64_t>* excluded = &kNone;
            for (const VertexExclusion& e : exclusions)
                if (e.layer == id) {
                    excluded = &e.vertices;
                    break;
                }
            vector_anchor_points(doc, id, *excluded, c.xs, c.ys, c.points, budget);
        }
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
    return c;
}

SnapContext measure_layer_shapes_simple(const model::Document& doc, model::NodeId page, bool editing,
                                        model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                        std::span<const geom::Point> points) {
    return measure_layer_shapes(doc, page, editing, edited, edited_excluded, points, {});
}

}  // namespace brendosta::engine
