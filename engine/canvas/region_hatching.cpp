/*
 * Turns chosen regions of the edited vector into clipped stripe segments in screen space.
 * region_hatch_lines drives the work: it picks a spacing from the zoom, maps and flattens a
 * region's path, asks hatch_lines for parallel lines over the visible part of its box, and hands
 * those lines, lengthened past the region, to clip_line_to_polygons. Stripes are counted from the
 * layer's origin, so panning or a different clip does not shift the pattern against the layer.
 * Degenerate input gives an empty list, not an error.
 */
#include "engine/canvas/region_hatching.h"

#include <algorithm>
#include <cmath>

#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Splits a path into rings whose closing edge is implied, so open subpaths are treated as closed
// too. Runs of fewer than three points enclose nothing and are dropped. Curve elements are passed
// over, so the path has to be flattened first.
std::vector<std::vector<Point>> closed_polylines(const geom::Path& path) {
    std::vector<std::vector<Point>> out;
    std::vector<Point> current;
    auto finish = [&] {
        if (current.size() >= 3) out.push_back(std::move(current));
        // A moved-from vector has no promised contents, so it is cleared before the next ring;
        // this also discards runs that were too short.
        current.clear();
    };
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            finish();
            current.push_back(m->p);
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            current.push_back(l->p);
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            finish();
        }
    }
    finish();
    return out;
}

}  // namespace

std::vector<std::size_t> regions_to_hatch(const VectorEditState& state, bool leave_out_hover) {
    std::vector<std::size_t> out = state.regions;
    if (state.region_hover && !leave_out_hover) out.push_back(*state.region_hover);
    std::sort(out.begin(), out.end());
    // unique removes neighbours only, hence the sort; a region both selected and hovered would
    // otherwise be striped twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::pair<geom::Line, std::int64_t>> hatch_lines(const geom::Rect& rect, Point anchor,
                                                             Vec2 direction, double spacing) {
    std::vector<std::pair<geom::Line, std::int64_t>> out;
    const double len = direction.length();
    if (!finite({rect.x0, rect.y0}) || !finite({rect.x1, rect.y1}) || !finite(anchor) ||
        !std::isfinite(len) || !std::isfinite(spacing) || !(spacing > 0) || len <= 1e-12 ||
        rect.width() < 0 || rect.height() < 0)
        return out;
    const Vec2 d = direction * (1 / len);
    const Vec2 n{-d.y, d.x};
    double lo = INFINITY;
    double hi = -INFINITY;
    for (Point c : {Point{rect.x0, rect.y0}, Point{rect.x1, rect.y0}, Point{rect.x1, rect.y1},
                    Point{rect.x0, rect.y1}}) {
        // Signed distance of a corner from the anchor across the stripes. For a box from (0,0) to
        // (10,10), anchor (0,0), direction (1,0) and spacing 4, q runs from 0 to 10, so k runs
        // from 0 to 3.
        const double q = n.dot(c - anchor);
        lo = std::min(lo, q);
        hi = std::max(hi, q);
    }
    const double first = std::floor(lo / spacing);
    const double last = std::ceil(hi / spacing);
    // The range is checked before the loop, so a tiny spacing cannot produce an endless list; the
    // negated comparison also refuses a NaN difference.
    if (!(last - first <= static_cast<double>(kMaxHatchLines))) return out;
    const Point centre{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    const double reach = std::max(std::hypot(rect.width(), rect.height()), spacing);
    for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
        // Slides the box's centre along the normal until its distance from the anchor is
        // k·spacing. With the numbers above and k = 2, the centre (5,5) moves to (5,8).
        const Point on = centre - n * (n.dot(centre - anchor) - static_cast<double>(k) * spacing);
        out.push_back({geom::Line{on - d * reach, on + d * reach}, k});
    }
    return out;
}

std::vector<geom::Line> clip_line_to_polygons(const geom::Line& segment,
                                              std::span<const std::vector<Point>> polylines, bool even_odd) {
    std::vector<geom::Line> out;
    const Point p = segment.p0;
    const Vec2 v = segment.p1 - segment.p0;
    const double vv = v.dot(v);
    if (!std::isfinite(vv) || vv <= 1e-18) return out;
    std::vector<std::pair<double, int>> crossings;
    for (const std::vector<Point>& poly : polylines)
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i];
            const Point b = poly[(i + 1) % poly.size()];
            const double sa = v.cross(a - p);
            const double sb = v.cross(b - p);
            int count = 0;
            // One end of the test is half-open, so a vertex lying exactly on the line belongs to
            // one side. An outline passing through it counts once, one merely touching it counts
            // zero or two cancelling times, and edges along the line count nothing.
            if (sa <= 0 && sb > 0) count = 1;
            if (sa > 0 && sb <= 0) count = -1;
            if (count == 0) continue;
            // The ends lie on different sides here, so sa − sb is never zero. With sa = −2 and sb
            // = 6 the crossing is a quarter of the way from a to b.
            const Point x = a + (b - a) * (sa / (sa - sb));
            const double t = (x - p).dot(v) / vv;
            if (std::isfinite(t)) crossings.emplace_back(t, count);
        }
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    int sum = 0;
    // Crossings outside the segment are kept in the list because the running sum needs those
    // before its start. Clamping comes afterwards: an inside stretch from −0.5 to 0.4 yields the
    // piece from 0 to 0.4, and one wholly outside collapses and is dropped.
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        sum += crossings[i].second;
        const bool inside = even_odd ? (sum % 2 != 0) : sum != 0;
        if (!inside) continue;
        const double t0 = std::clamp(crossings[i].first, 0.0, 1.0);
        const double t1 = std::clamp(crossings[i + 1].first, 0.0, 1.0);
        if (t1 > t0) out.push_back({p + v * t0, p + v * t1});
    }
    return out;
}

std::vector<geom::Line> region_hatch_lines(const model::Document& doc, const VectorEditState& state,
                                           std::span<const std::size_t> regions,
                                           const geom::Affine& page_to_screen,
                                           std::optional<geom::Rect> clip) {
    std::vector<geom::Line> out;
    const double s = std::sqrt(std::abs(page_to_screen.determinant()));
    if (!std::isnormal(s) || !(s > 0)) return out;
    // Rounding the exponent picks the nearest power of two to the zoom. At s = 3, log2 is about
    // 1.58, k is 2 and the spacing is 8·3/4 = 6 pixels. The clamp keeps exp2 finite and above
    // zero.
    const double k = std::clamp(std::round(std::log2(s)), -1000.0, 1000.0);
    const double spacing = 8 * s / std::exp2(k);
    if (!std::isfinite(spacing) || spacing == 0) return out;
    auto n = model::node_by_id(doc, state.layer);
    const auto* vec = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (!vec) return out;
    // `rounded` must outlive `net`, which may refer into it. The region numbers are used on
    // whichever network is chosen, so corner rounding has to keep the regions' order.
    auto rounded = model::round_vector_network_corners(vec->network);
    const model::VectorNetwork& net = rounded ? *rounded : vec->network;
    const geom::Affine m = page_to_screen * model::node_transform_to_page(doc, state.layer);
    const Point anchor = m.apply(Point{0, 0});
    std::vector<std::size_t> once(regions.begin(), regions.end());
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    for (std::size_t r : once) {
        auto path = model::region_path(net, r);
        if (!path) continue;
        // Flattening follows the transform, so the 0.25 applies in screen pixels at any zoom.
        const auto polys = closed_polylines(geom::flatten(geom::transformed(*path, m), 0.25));
        if (polys.empty()) continue;
        geom::Rect bounds{polys[0][0].x, polys[0][0].y, polys[0][0].x, polys[0][0].y};
        for (const auto& poly : polys)
            for (Point q : poly)
                bounds = bounds.union_with(q);
        geom::Rect box = bounds;
        // The clip limits which stripes are generated; `bounds` stays whole because the
        // lengthening below needs the full region.
        if (clip) {
            box = {std::max(box.x0, clip->x0), std::max(box.y0, clip->y0), std::min(box.x1, clip->x1),
                   std::min(box.y1, clip->y1)};
            if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) continue;
        }
        const Point centre{(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
        const double diag = std::hypot(bounds.width(), bounds.height());
        const bool even_odd = net.regions[r].winding == model::WindingRule::evenOdd;
        for (const auto& [line, number] :
             hatch_lines(box, anchor, {std::sqrt(0.5), -std::sqrt(0.5)}, spacing)) {
            (void)number;
            const Point o = geom::lerp(line.p0, line.p1, 0.5);
            const Vec2 d = (line.p1 - line.p0) * (1 / (line.p1 - line.p0).length());
            // Long enough to pass the whole region from any stripe's midpoint, so pieces end at
            // the region's outline and may run beyond the clip.
            const double half = (o - centre).length() + diag + spacing;
            const geom::Line long_line{o - d * half, o + d * half};
            for (const geom::Line& piece : clip_line_to_polygons(long_line, polys, even_odd))
                out.push_back(piece);
        }
    }
    return out;
}

}  // namespace brendosta::engine
