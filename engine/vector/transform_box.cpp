/*
 * Works out the box around the selected points for drawing and for hit testing. Both functions
 * start from transformable_selection_bounds, except during a rotation, when the drawn corners come
 * from the box stored in the gesture. Neither changes the session.
 */
#include "engine/vector/transform_box.h"

#include <cmath>

#include "engine/vector/vector_hits.h"

namespace brendosta::engine {

std::optional<std::array<geom::Point, 4>> transform_box_corners(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    // Comes before the selection is looked at: bounds taken from the moving points would change
    // size during the turn, while the stored box keeps its shape.
    if (const auto* g = std::get_if<VectorGestureState>(&s.tools.interaction);
        g && g->kind == VectorGestureState::Kind::RotatePoints) {
        std::array<geom::Point, 4> q = box_corners(g->box);
        // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the turn.
        const geom::Point c{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
        const double a = g->angle * 0.017453292519943295;
        const double cs = std::cos(a), sn = std::sin(a);
        // Both coordinates are computed from the old point, as the braced value is complete before
        // it is assigned.
        for (geom::Point& p : q)
            p = {c.x + cs * (p.x - c.x) - sn * (p.y - c.y), c.y + sn * (p.x - c.x) + cs * (p.y - c.y)};
        return q;
    }
    if (!(*tab)->vector_edit) return std::nullopt;
    const VectorEditState& st = *(*tab)->vector_edit;
    if (st.anchor || st.tool != VectorTool::move) return std::nullopt;
    for (const LayerSelection& other : st.others)
        if (!other.selected_vertices.empty() || !other.selected_segments.empty()) return std::nullopt;
    auto box = transformable_selection_bounds(*(*tab)->document, st);
    // One point or a box without any extent has nothing to transform. A flat box passes, for
    // example 10 wide and 0 high.
    if (!box || box->vertices.size() < 2 || !(box->width > 1e-9 || box->height > 1e-9)) return std::nullopt;
    return box->corners();
}

// Handles win over the inside. An empty result means a miss, while a TransformBoxHit without a
// handle means the inside was hit, so callers must tell the two apart.
std::optional<TransformBoxHit> transform_box_hit(const model::Document& doc, const VectorEditState& state,
                                                 BoxHandleFilter filter, geom::Point p, double zoom) {
    const auto box = transformable_selection_bounds(doc, state);
    if (!box) return std::nullopt;
    const std::array<geom::Point, 4> q = box->corners();
    const std::optional<Handle> h = handle_at_point(q, p, zoom, false);
    if (!h) {
        if (filter != BoxHandleFilter::any) return std::nullopt;
        // Maps box coordinates to the page; its inverse brings the pointer into the box's own
        // axes, where a turned box is a plain range check with its borders included.
        const geom::Affine frame{box->x_axis.x, box->x_axis.y, box->y_axis.x,
                                 box->y_axis.y, box->origin.x, box->origin.y};
        if (!frame.invertible()) return std::nullopt;
        const geom::Point u = frame.inverse().apply(p);
        if (u.x >= 0 && u.x <= box->width && u.y >= 0 && u.y <= box->height) return TransformBoxHit{};
        return std::nullopt;
    }
    if (filter == BoxHandleFilter::none) return std::nullopt;
    // Odd edge handles need width and even ones height: a box 0 wide and 20 high loses its odd
    // edge handles and keeps the even ones. Corner handles are not affected.
    const bool degenerate = h->kind == 1 && (h->index % 2 == 1 ? box->width : box->height) <= 1e-9;
    switch (filter) {
        case BoxHandleFilter::any:
            if (degenerate) return std::nullopt;
            return TransformBoxHit{h};
        case BoxHandleFilter::corners:
            if (h->kind != 0) return std::nullopt;
            return TransformBoxHit{h};
        case BoxHandleFilter::corners_and_edges:
            if (h->kind == 2 || degenerate) return std::nullopt;
            return TransformBoxHit{h};
        case BoxHandleFilter::none:
            break;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
