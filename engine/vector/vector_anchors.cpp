/*
 * Collects a vector layer's vertices and segment midpoints as page points, each also entered as a
 * vertical and a horizontal snap line. One helper, emit, does the transform, the checks and the
 * budget count for both loops, and its false result ends the whole walk.
 */
#include "engine/vector/vector_anchors.h"

#include <cmath>

#include "model/node_geometry.h"

namespace brendosta::engine {

void vector_anchor_points(const model::Document& doc, model::NodeId id,
                          const std::set<std::uint64_t>& excluded, std::vector<SnapCandidate>& xs,
                          std::vector<SnapCandidate>& ys, std::vector<geom::Point>& points,
                          std::size_t& budget) {
    const model::Node* n = doc.nodes.find(id);
    const auto* vector = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (vector == nullptr) return;
    const geom::Affine to_page = model::node_transform_to_page(doc, id);
    // False once the budget is spent.
    auto emit = [&](geom::Point local) {
        if (budget == 0) return false;
        const geom::Point p = to_page.apply(local);
        // Such a point is skipped without being charged to the budget, and true lets the walk go
        // on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
        xs.push_back({p.x, p.y, p.y});
        ys.push_back({p.y, p.x, p.x});
        points.push_back(p);
        --budget;
        return true;
    };
    const model::VectorNetwork& net = vector->network;
    for (std::uint64_t i = 0; i < net.vertices.size(); ++i)
        if (!excluded.contains(i) && !emit(net.vertices[i].position())) return;
    for (const model::Segment& s : net.segments) {
        // The validity checks must come before the indexing below, since a segment can name a
        // vertex that does not exist.
        if (excluded.contains(s.a) || excluded.contains(s.b) || !net.valid_vertex(s.a) ||
            !net.valid_vertex(s.b))
            continue;
        const geom::Point p0 = net.vertices[s.a].position();
        const geom::Point p1 = net.vertices[s.b].position();
        // Handles are stored relative to their own end, so the control points are sums.
        const geom::Point c0{p0.x + s.ta.x, p0.y + s.ta.y};
        const geom::Point c1{p1.x + s.tb.x, p1.y + s.tb.y};
        // The cubic at t = 0.5, with weights 1/8, 3/8, 3/8 and 1/8. For a straight side from x = 0
        // to 10 with zero handles this is 3.75 + 1.25 = 5.
        const geom::Point mid{0.125 * p0.x + 0.375 * c0.x + 0.375 * c1.x + 0.125 * p1.x,
                              0.125 * p0.y + 0.375 * c0.y + 0.375 * c1.y + 0.125 * p1.y};
        if (!emit(mid)) return;
    }
}

}  // namespace brendosta::engine
