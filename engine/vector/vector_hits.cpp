/*
 * Answers pointer and selection questions about the networks being edited, and moves their points
 * from page space. Picking brings the page point into the layer's own coordinates with the inverse
 * transform and scales the tolerance to match, so distances are measured where the network is
 * stored; the overlay, the marquee and the lasso go the other way and map vertices to the page.
 * Which handles can be hit and which are drawn both come from visible_handles, so the two agree.
 * The selection box is measured in local units and carries its axes in page space. Moving points
 * writes to the document and ends with a rebase.
 */
#include "engine/vector/vector_hits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/vector/vector_edit.h"
#include "engine/vector_edit_state.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_edit.h"
#include "model/vector_network_faces.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;

// Callers test the result of page_point_to_local with this, since a singular layer transform gives
// coordinates that are not finite and no distance could be compared with them.
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

const model::VectorNetwork* active_network(const model::Document& doc, const VectorEditState& state) {
    return vector_network_of(doc, state.layer);
}

// Keeps the network's order and length: entry i is vertex i, which lets the rect query return
// positions in this list as vertex indexes.
std::vector<Point> page_vertices(const model::Document& doc, NodeId layer, const model::VectorNetwork& net) {
    const geom::Affine m = model::node_transform_to_page(doc, layer);
    std::vector<Point> out;
    out.reserve(net.vertices.size());
    for (const model::Vertex& v : net.vertices)
        out.push_back(m.apply(v.position()));
    return out;
}

}  // namespace

// Handles come out in segment order, start before end, and hit_test_layer depends on that order
// when two tips overlap. For a segment from vertex 0 to vertex 1 with both tangents set, selecting
// only vertex 1 gives just its end handle, while selecting the segment gives both.
std::vector<model::HandleRef> visible_handles(const model::VectorNetwork& network,
                                              const VectorEditState& state) {
    // Both lists are copies, sorted here because the binary search below needs order; the
    // selection in the state stays as it was.
    std::vector<std::size_t> plain = plain_selected_vertices(state);
    std::sort(plain.begin(), plain.end());
    std::vector<std::size_t> segs = state.selected_segments;
    std::sort(segs.begin(), segs.end());
    auto has = [](const std::vector<std::size_t>& l, std::size_t v) {
        return std::binary_search(l.begin(), l.end(), v);
    };
    std::vector<model::HandleRef> out;
    if (plain.empty() && segs.empty()) return out;
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const model::Segment& s = network.segments[i];
        const bool seg = has(segs, i);
        // A zero tangent would put its handle exactly on the vertex, so it is left out.
        if ((s.ta.x != 0 || s.ta.y != 0) && (seg || has(plain, s.a))) out.push_back({i, true});
        if ((s.tb.x != 0 || s.tb.y != 0) && (seg || has(plain, s.b))) out.push_back({i, false});
    }
    return out;
}

// Tries handles, then vertices, then segments, and returns at the first kind that hits. A vertex
// therefore wins over the curve passing through it, even when the curve is nearer to the pointer.
std::optional<VectorHit> hit_test_layer(const model::Document& doc, const VectorEditState& state, Point page,
                                        double radius) {
    const model::VectorNetwork* net = active_network(doc, state);
    if (!net) return std::nullopt;
    const geom::Affine m = model::node_transform_to_page(doc, state.layer);
    const Point p = page_point_to_local(m, page);
    if (!finite(p)) return std::nullopt;
    // The radius is in page units, and the root of the determinant is the layer's mean scale. With
    // a scale of 2 on both axes the determinant is 4, so a radius of 6 becomes 3 local units. The
    // floor of 1e-9 keeps the division away from zero.
    const double tol = radius / std::max(std::sqrt(std::abs(m.determinant())), 1e-9);
    for (const model::HandleRef& h : visible_handles(*net, state)) {
        const model::Segment& s = net->segments[h.segment];
        const std::uint64_t v = h.start ? s.a : s.b;
        if (!net->valid_vertex(v)) continue;
        const Point tip = net->point(v) + (h.start ? s.ta : s.tb);
        // The first tip within tolerance is taken, not the nearest one as for vertices and
        // segments.
        if ((tip - p).length() <= tol) return VectorHitHandle{h.segment, h.start};
    }
    std::optional<std::uint64_t> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < net->vertices.size(); ++i) {
        const double d = (net->point(i) - p).length();
        // The strict comparison leaves the lowest index in place when vertices coincide.
        if (d <= tol && d < best_d) {
            best = i;
            best_d = d;
        }
    }
    if (best) return VectorHitVertex{*best};
    std::optional<VectorHitSegment> seg;
    best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < net->segments.size(); ++i) {
        auto c = model::segment_cubic(*net, i);
        if (!c) continue;
        const geom::Nearest n = geom::nearest(*c, p, 0.01);
        const double d = std::sqrt(n.distance_sq);
        // The curve parameter of the nearest point is kept with the index, so the hit also tells
        // where along the segment the pointer is.
        if (d <= tol && d < best_d) {
            best_d = d;
            seg = VectorHitSegment{i, n.t};
        }
    }
    if (seg) return *seg;
    return std::nullopt;
}

std::optional<std::pair<NodeId, VectorHit>> hit_test_edited_layers(const model::Document& doc,
                                                                   const VectorEditState& state, Point page,
                                                                   double radius) {
    // The active layer is asked first and any hit there ends the search, even if another layer has
    // something closer. The others follow in list order, each tested with a state built from its
    // own selection, because that selection decides which handles can be hit.
    if (auto hit = hit_test_layer(doc, state, page, radius)) return std::pair{state.layer, *hit};
    for (const LayerSelection& other : state.others)
        if (auto hit = hit_test_layer(doc, vector_state_with_selection(state, other), page, radius))
            return std::pair{other.layer, *hit};
    return std::nullopt;
}

std::optional<VectorEditReport> vector_edit_overlay(const model::Document& doc,
                                                    const VectorEditState& state) {
    const model::VectorNetwork* net = active_network(doc, state);
    if (!net) return std::nullopt;
    const geom::Affine m = model::node_transform_to_page(doc, state.layer);
    VectorEditReport r;
    for (const model::Segment& s : net->segments) {
        // Segments with an end outside the vertex list are skipped before their points are read.
        if (!net->valid_vertex(s.a) || !net->valid_vertex(s.b)) continue;
        const Point a = net->point(s.a);
        const Point b = net->point(s.b);
        // Tangents are offsets from their vertex, so they are added in local space before mapping:
        // a vertex at (10, 0) with tangent (5, 0) gives the control point (15, 0), which is then
        // taken to the page.
        r.segments.push_back({m.apply(a), m.apply(a + s.ta), m.apply(b + s.tb), m.apply(b)});
    }
    r.vertices = page_vertices(doc, state.layer, *net);
    for (const model::HandleRef& h : visible_handles(*net, state)) {
        const model::Segment& s = net->segments[h.segment];
        const std::uint64_t v = h.start ? s.a : s.b;
        if (!net->valid_vertex(v)) continue;
        const Point at = net->point(v);
        // Each handle carries its vertex as well as its tip, both on the page.
        r.handles.push_back({h.segment, h.start, m.apply(at), m.apply(at + (h.start ? s.ta : s.tb))});
    }
    for (std::size_t v : plain_selected_vertices(state))
        r.selected_vertices.push_back(v);
    r.selected_segments.assign(state.selected_segments.begin(), state.selected_segments.end());
    for (const model::HandleRef& h : state.selected_handles)
        r.selected_handles.emplace_back(h.segment, h.start);
    if (state.anchor) r.anchor = *state.anchor;
    return r;
}

std::vector<std::uint64_t> vertices_in_page_rect(const model::Document& doc, NodeId layer,
                                                 const geom::Rect& rect) {
    std::vector<std::uint64_t> out;
    const model::VectorNetwork* net = vector_network_of(doc, layer);
    if (!net) return out;
    const std::vector<Point> pts = page_vertices(doc, layer, *net);
    // The upper edges are exclusive: with x from 0 to 10, a vertex at 0 is in and one at 10 is
    // out, and a rect of zero width or height selects nothing.
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (rect.x0 <= pts[i].x && pts[i].x < rect.x1 && rect.y0 <= pts[i].y && pts[i].y < rect.y1)
            out.push_back(i);
    return out;
}

std::vector<std::uint64_t> vertices_in_page_polygon(const model::Document& doc, NodeId layer,
                                                    std::span<const Point> polygon) {
    const model::VectorNetwork* net = vector_network_of(doc, layer);
    // Fewer than three points enclose no area.
    if (!net || polygon.size() < 3) return {};
    return model::points_in_polygon(page_vertices(doc, layer, *net), polygon);
}

// Goes round the box from the origin along x first, so neighbouring entries share an edge. The
// axes hold the layer's scale: a width of 10 with an x axis of (2, 0) spans 20 on the page.
std::array<Point, 4> SelectionBox::corners() const {
    return {origin, origin + x_axis * width, origin + x_axis * width + y_axis * height,
            origin + y_axis * height};
}

std::optional<SelectionBox> selected_vertices_bounds(const model::Document& doc,
                                                     const VectorEditState& state) {
    const model::VectorNetwork* net = active_network(doc, state);
    if (!net) return std::nullopt;
    SelectionBox box;
    box.vertices = state_points_with_segment_ends(*net, state);
    // NaN stands for "no value yet". Each axis skips NaN coordinates on its own: x values 4, NaN,
    // 1 give x0 = 1 and x1 = 4. If nothing was measured the NaN survives to the finite check
    // below, which returns no box.
    double x0 = std::numeric_limits<double>::quiet_NaN();
    double y0 = x0;
    double x1 = x0;
    double y1 = x0;
    for (std::uint64_t v : box.vertices) {
        if (!net->valid_vertex(v)) continue;
        const Point p = net->point(v);
        if (!std::isnan(p.x)) {
            x0 = std::isnan(x0) ? p.x : std::min(x0, p.x);
            x1 = std::isnan(x1) ? p.x : std::max(x1, p.x);
        }
        if (!std::isnan(p.y)) {
            y0 = std::isnan(y0) ? p.y : std::min(y0, p.y);
            y1 = std::isnan(y1) ? p.y : std::max(y1, p.y);
        }
    }
    box.width = x1 - x0;
    box.height = y1 - y0;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(box.width) || !std::isfinite(box.height))
        return std::nullopt;
    const geom::Affine m = model::node_transform_to_page(doc, state.layer);
    // The axes are mapped as vectors and the origin as a point, so a rotated or skewed layer gets
    // a box that follows its own axes.
    box.x_axis = m.apply(Vec2{1, 0});
    box.y_axis = m.apply(Vec2{0, 1});
    box.origin = m.apply(Point{x0, y0});
    return box;
}

std::optional<SelectionBox> transformable_selection_bounds(const model::Document& doc,
                                                           const VectorEditState& state) {
    // The box covers the active layer alone, so it is offered only with the move tool, no anchor,
    // and no vertices or segments selected in other layers.
    if (state.tool != VectorTool::move || state.anchor) return std::nullopt;
    for (const LayerSelection& o : state.others)
        if (!o.selected_vertices.empty() || !o.selected_segments.empty()) return std::nullopt;
    auto box = selected_vertices_bounds(doc, state);
    // One extent is enough: points on a horizontal line, 50 wide and 0 high, still get a box,
    // while a single point or several at the same place do not.
    if (!box || box->vertices.size() <= 1 || !(box->width > 1e-9 || box->height > 1e-9)) return std::nullopt;
    return box;
}

EngineResult<std::pair<VectorEditState, SelectionBox>> require_selected_points(const Session& s,
                                                                               std::string_view command) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A selection without finite bounds gives no box, and is answered with the same "select
    // points" error as an empty one.
    auto box = selected_vertices_bounds(*(*tab)->document, *st);
    if (!box || box->vertices.empty()) return invalid_params(command, "select points");
    return std::pair{*st, std::move(*box)};
}

EngineResult<void> transform_selected_points(model::Document& doc, NodeId layer,
                                             std::span<const std::uint64_t> vertices,
                                             const geom::Affine& page_transform) {
    const geom::Affine t = model::node_transform_to_page(doc, layer);
    auto net = vector_network_mut(doc, layer);
    if (!net) return fail(net.error());
    // Read from the right: local to page, the page transform, then back to local. For a layer
    // scaled by 2 and placed at x = 100, a page move of 10 takes local 0 to 100, then 110, then
    // back to 5.
    const geom::Affine local = model::inverse_unchecked(t) * page_transform * t;
    model::transform_vertices(**net, vertices, local);
    // Comes last because the bounds must be taken from the moved vertices.
    return rebase_vector_network(doc, layer);
}

std::optional<geom::Path> fillable_area_on_page(const model::Document& doc, NodeId layer, Point page) {
    const model::VectorNetwork* net = vector_network_of(doc, layer);
    if (!net) return std::nullopt;
    const geom::Affine t = model::node_transform_to_page(doc, layer);
    const Point p = page_point_to_local(t, page);
    if (!finite(p)) return std::nullopt;
    auto area = model::fillable_area_at(*net, p);
    if (!area) return std::nullopt;
    // The area is found in local space and its outline is mapped back with the same transform.
    return geom::transformed(area->path, t);
}

std::optional<std::uint64_t> fill_region_at_point(const model::Document& doc, const VectorEditState& state,
                                                  Point page, double zoom) {
    // Written as a negation so that NaN is refused along with zero and negative zooms.
    if (!(zoom > 0) || !std::isfinite(zoom)) return std::nullopt;
    auto n = model::node_by_id(doc, state.layer);
    const auto* v = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (!v || v->network.regions.empty()) return std::nullopt;
    if (std::none_of(n->fills.begin(), n->fills.end(), [](const model::Paint& p) { return p.visible; }))
        return std::nullopt;
    const geom::Affine t = model::node_transform_to_page(doc, state.layer);
    const Point p = page_point_to_local(t, page);
    if (!finite(p)) return std::nullopt;
    // One screen pixel in local units: at zoom 2 in a layer scaled by 4 it is 1 / 2 / 4 = 0.125,
    // so the vertex margin below is 0.4375 and the segment margin 0.25.
    const double px = 1 / zoom / std::max(std::sqrt(std::abs(t.determinant())), 1e-9);
    const model::VectorNetwork& net = v->network;
    for (const model::Vertex& vx : net.vertices)
        if ((vx.position() - p).length() <= 3.5 * px) return std::nullopt;
    for (std::size_t i = 0; i < net.segments.size(); ++i)
        if (auto c = model::segment_cubic(net, i);
            c && std::sqrt(geom::nearest(*c, p, 0.01).distance_sq) <= 2 * px)
            return std::nullopt;
    // The margins above use the network as stored, but the region test uses the one with rounded
    // corners when rounding yields one.
    auto rounded = model::round_vector_network_corners(net);
    return model::region_at_point(rounded ? *rounded : net, p.x, p.y);
}

}  // namespace brendosta::engine
