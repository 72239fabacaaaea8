/*
 * Flattens a layer's outline into polylines, places the width handles along them in page
 * coordinates and decides what a page point hits. The existing handles and the preview share one
 * construction, so both follow the same side order and minimum reach. Hit testing builds the
 * handles anew for the given zoom and tries side ends first, then centres, then the stroke itself.
 * Path positions are fractions of each subpath's length, so one profile point appears on several
 * subpaths under the same index.
 */
#include "engine/vector/width_handles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/vector/vector_edit.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;

// Only the direction is kept, since the caller applies the length itself. A normal the transform
// collapses to nothing falls back to (0, 1), which avoids dividing by zero.
Vec2 page_direction(const geom::Affine& m, Vec2 normal) {
    const Vec2 d = m.apply(normal);
    const double l = d.length();
    return l <= 1e-12 ? Vec2{0, 1} : d * (1 / l);
}

// One handle at a point of the path with its unit normal, for side factors (left, right).
WidthPointHandle handle_at(const geom::Affine& m, Point centre, Vec2 normal, model::SideWidths f,
                           double weight, double zoom) {
    const Point c = m.apply(centre);
    const Vec2 dir = page_direction(m, normal);
    // The minimum reach is in page units: 8 screen pixels are 4 units at zoom 2. It exceeds the 6
    // pixel hit radius, so a press exactly on a centre is not taken by its own side ends.
    const double least = 8 / std::max(zoom, 1e-6);
    // The half width goes through the transform as a vector, so layer scaling counts: factor 1.5
    // at weight 4 is 3 local units, or 6 on the page at scale 2.
    const double right = std::max(m.apply(normal * (f.right * weight / 2)).length(), least);
    const double left = std::max(m.apply(normal * (f.left * weight / 2)).length(), least);
    WidthPointHandle h;
    h.at = c;
    // The right end comes first and the left second; the hit test relies on this order.
    h.sides = {c + dir * right, c - dir * left};
    // The width stays in the layer's own units and ignores the minimum reach: factors 1 and 1 at
    // weight 4 give 4.
    h.width = (f.left + f.right) * weight / 2;
    h.one_sided = std::abs(f.left - f.right) > 1e-9;
    return h;
}

// The point and unit normal at the position along the polyline.
std::optional<std::pair<Point, Vec2>> along(const geom::FlatSubpath& line, double position) {
    const double total = line.total_length();
    if (total <= 1e-9 || line.points.size() < 2) return std::nullopt;
    const double target = std::clamp(position, 0.0, 1.0) * total;
    // Finds the segment holding the target length. With lengths 0, 3, 10 and position 0.5 the
    // target is 5, so the segment is 3 to 10 and the fraction 2/7. At position 1 the search runs
    // past the end, and the clamp brings it back to the last segment.
    auto it = std::upper_bound(line.lengths.begin(), line.lengths.end(), target);
    std::size_t i = static_cast<std::size_t>(it - line.lengths.begin());
    i = std::clamp<std::size_t>(i, 1, line.points.size() - 1);
    const double seg = line.lengths[i] - line.lengths[i - 1];
    const double f = seg <= 1e-12 ? 0 : std::clamp((target - line.lengths[i - 1]) / seg, 0.0, 1.0);
    const Point a = line.points[i - 1];
    const Point b = line.points[i];
    const Vec2 d = b - a;
    const double l = std::max(d.length(), 1e-12);
    // The normal is the segment's direction turned a quarter, so direction (1, 0) gives (0, 1).
    return std::pair{geom::lerp(a, b, f), Vec2{-d.y / l, d.x / l}};
}

}  // namespace

std::optional<WidthStrokeGeometry> width_stroke_geometry(const model::Document& doc, NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n) return std::nullopt;
    std::optional<geom::Path> path;
    if (const auto* v = std::get_if<model::Vector>(&n->kind)) {
        geom::Path p = model::vector_network_path(v->network);
        // A network that yields no path leaves the result empty, so callers treat the layer as
        // having no stroke geometry.
        if (!p.empty()) path = std::move(p);
    } else {
        path = model::node_shape_path(*n);
    }
    if (!path) return std::nullopt;
    auto lines = geom::walk_path_elements(*path);
    if (!lines) return std::nullopt;
    return WidthStrokeGeometry{std::move(*lines), n->stroke->width_profile, n->stroke->weight};
}

std::vector<WidthPointHandle> width_point_handles(const model::Document& doc, const VectorEditState& state,
                                                  double zoom) {
    std::vector<WidthPointHandle> out;
    auto g = width_stroke_geometry(doc, state.layer);
    if (!g || !g->profile || g->polylines.empty() || g->profile->points.empty()) return out;
    const geom::Affine m = model::node_transform_to_page(doc, state.layer);
    for (const geom::FlatSubpath& line : g->polylines)
        for (std::size_t i = 0; i < g->profile->points.size(); ++i) {
            const model::WidthPoint& p = g->profile->points[i];
            // A NaN position would pass through the clamp unchanged, so such points get no handle.
            if (!std::isfinite(p.t)) continue;
            auto at = along(line, p.t);
            if (!at) continue;
            // The bias moves width from one side to the other while the sum stays twice the scale:
            // scale 1 with bias 0.5 gives 0.5 left and 1.5 right.
            const model::SideWidths f{p.scale * (1 - p.bias), p.scale * (1 + p.bias)};
            WidthPointHandle h = handle_at(m, at->first, at->second, f, g->weight, zoom);
            h.index = i;
            out.push_back(h);
        }
    return out;
}

std::vector<WidthPointHandle> width_preview_handles(const model::Document& doc, const VectorEditState& state,
                                                    double t, double zoom) {
    std::vector<WidthPointHandle> out;
    auto g = width_stroke_geometry(doc, state.layer);
    if (!g) return out;
    const geom::Affine m = model::node_transform_to_page(doc, state.layer);
    // Without a profile the stroke is uniform, which is factor 1 on both sides.
    const model::SideWidths f =
        g->profile ? model::width_profile_at(*g->profile, t) : model::SideWidths{1, 1};
    for (const geom::FlatSubpath& line : g->polylines) {
        auto s = geom::sample_polyline_at(line, t);
        if (!s) continue;
        WidthPointHandle h = handle_at(m, s->point, s->normal, f, g->weight, zoom);
        h.index = std::numeric_limits<std::uint64_t>::max();  // not a point of the profile yet
        out.push_back(h);
    }
    return out;
}

WidthPointHit width_point_at(const model::Document& doc, const VectorEditState& state, Point page,
                             double zoom) {
    const double r = 6 / std::max(zoom, 1e-6);
    const std::vector<WidthPointHandle> handles = width_point_handles(doc, state, zoom);
    std::optional<std::size_t> chosen;
    double chosen_d = 0;
    // Side ends are tried before centres, so an end within reach wins even if a centre is closer.
    for (const WidthPointHandle& h : handles) {
        const double d = std::min((h.sides[0] - page).length(), (h.sides[1] - page).length());
        if (d <= r && (!chosen || d < chosen_d)) {
            chosen = h.index;
            chosen_d = d;
        }
    }
    if (chosen) {
        // The chosen point may have handles on several subpaths, so each side takes its smallest
        // distance among them; a tie goes to the right.
        double right = std::numeric_limits<double>::infinity();
        double left = right;
        for (const WidthPointHandle& h : handles)
            if (h.index == *chosen) {
                right = std::min(right, (h.sides[0] - page).length());
                left = std::min(left, (h.sides[1] - page).length());
            }
        return WidthEdgeHit{*chosen, right <= left ? model::StrokeSide::right : model::StrokeSide::left};
    }
    chosen.reset();
    for (const WidthPointHandle& h : handles) {
        const double d = (h.at - page).length();
        if (d <= r && (!chosen || d < chosen_d)) {
            chosen = h.index;
            chosen_d = d;
        }
    }
    if (chosen) return WidthCentreHit{*chosen};
    auto g = width_stroke_geometry(doc, state.layer);
    if (!g) return std::monostate{};
    const geom::Affine t = model::node_transform_to_page(doc, state.layer);
    const Point local = page_point_to_local(t, page);
    std::optional<std::pair<std::size_t, geom::PolylineNearest>> best;
    for (std::size_t i = 0; i < g->polylines.size(); ++i)
        if (auto n = geom::nearest_on_polyline(g->polylines[i], local);
            n && (!best || n->distance < best->second.distance))
            best = {i, *n};
    if (!best) return std::monostate{};
    auto s = geom::sample_polyline_at(g->polylines[best->first], best->second.fraction);
    if (!s) return std::monostate{};
    // A point exactly on the path has a dot product of 0 and counts as right.
    const model::StrokeSide side =
        (local - s->point).dot(s->normal) >= 0 ? model::StrokeSide::right : model::StrokeSide::left;
    double factor = 1;
    if (g->profile) {
        const model::SideWidths f = model::width_profile_at(*g->profile, best->second.fraction);
        factor = side == model::StrokeSide::right ? f.right : f.left;
    }
    // The root of the determinant is the transform's mean scale: scales 2 and 8 give 4, so weight
    // 10 at factor 1 reaches 20 page units.
    const double half = std::sqrt(std::abs(t.determinant())) * g->weight / 2 * factor;
    // The search ran in local units, but this comparison is made on the page. The larger of the
    // two limits applies, so a thin stroke can still be hit within 6 screen pixels.
    if ((t.apply(s->point) - page).length() <= std::max(r, half))
        return WidthStrokeHit{best->second.fraction, side};
    return std::monostate{};
}

}  // namespace brendosta::engine
