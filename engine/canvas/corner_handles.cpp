/*
 * Turns one selected shape into draggable handles, and a drag of a handle back into a property
 * change. corner_records describes the corners in layer coordinates and shape_handles places
 * handles on the page from them; hit testing and the position lookups search that list, so they
 * agree on which handles exist. Dragging and reading a value go back to the records and need no
 * zoom. No state is kept between calls: a kind and corner index link one call to the next, so the
 * order of the records must stay fixed.
 */
#include "engine/canvas/corner_handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geom/shapes.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// These kinds get four separate corners in corner_records and may take a per-corner key in
// drag_corner_handle. A kind added here needs both to hold for it.
bool is_rect_like(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Rectangle>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

// A kind let through here also needs a branch in corner_records, or it ends up with no radius
// handles.
bool has_radius_handles(const model::NodeKind& k) {
    return is_rect_like(k) || model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k);
}

// 12.34 becomes 123.4, then 123, then 12.3.
double round_tenth(double v) {
    return std::round(v * 10) / 10;  // halves away from zero
}

}  // namespace

// Measures the angle between the two edges that leave p0, towards p1 and towards the last point,
// so the outline must not repeat p0 at its end. Their unit vectors add up to the bisector.
std::optional<CornerRecord> first_vertex_corner(std::span<const geom::Point> p, double radius) {
    if (p.size() < 2) return std::nullopt;
    const geom::Point p0 = p[0], p1 = p[1], pn = p[p.size() - 1];
    const double l1 = std::hypot(p1.x - p0.x, p1.y - p0.y), l2 = std::hypot(pn.x - p0.x, pn.y - p0.y);
    // Written as negated comparisons so that a NaN length is rejected too, before it is divided
    // by.
    if (!(l1 >= 1e-9) || !(l2 >= 1e-9)) return std::nullopt;
    const geom::Vec2 u1{(p1.x - p0.x) / l1, (p1.y - p0.y) / l1}, u2{(pn.x - p0.x) / l2, (pn.y - p0.y) / l2};
    // Rounding can push the dot product just past 1 or -1, where acos would give NaN.
    const double angle = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
    const geom::Vec2 s{u1.x + u2.x, u1.y + u2.y};
    const double ls = std::hypot(s.x, s.y);
    // Opposite edges of a flat corner cancel out and leave no bisector; a needle-thin corner has a
    // half angle near 0.
    if (!(ls > 1e-9) || !(angle / 2 > 1e-6)) return std::nullopt;
    // A rounding of radius r touches each edge r / tan(half angle) from the corner. Letting that
    // reach the middle of the shorter edge gives the greatest radius: edges of 100 and 60 at a
    // right angle give 60 * 0.5 * tan(45°) = 30.
    return CornerRecord{
        p0, {s.x / ls, s.y / ls}, angle / 2, std::min(l1, l2) * 0.5 * std::tan(angle / 2), radius};
}

// The rectangle corners run clockwise from the top left, the order of the radii and of the keys in
// drag_corner_handle. Their greatest radius is half the shorter side, which is what
// first_vertex_corner would give for a right angle.
std::vector<CornerRecord> corner_records(const model::Node& n) {
    const double w = n.width, h = n.height;
    const auto& r = n.corners.radii;
    if (is_rect_like(n.kind)) {
        const double s = 1 / std::sqrt(2.0), m = std::min(w, h) / 2, q = std::numbers::pi / 4;
        return {{{0, 0}, {s, s}, q, m, r[0]},
                {{w, 0}, {-s, s}, q, m, r[1]},
                {{w, h}, {-s, -s}, q, m, r[2]},
                {{0, h}, {s, -s}, q, m, r[3]}};
    }
    std::vector<geom::Point> outline;
    if (const auto* polygon = std::get_if<model::Polygon>(&n.kind))
        outline = geom::polygon_points(w, h, polygon->count);
    else if (const auto* star = std::get_if<model::Star>(&n.kind))
        outline = geom::star_points(w, h, star->count, star->inner_ratio);
    else
        return {};
    // One radius serves the whole polygon or star, so its first vertex stands for all of them.
    if (auto c = first_vertex_corner(outline, r[0])) return {*c};
    return {};
}

std::vector<ShapeHandle> shape_handles(const model::Document& doc, std::span<const model::NodeId> sel,
                                       double zoom) {
    // Several selected layers get no handles, which is why callers can take the first id as the
    // owner of each handle.
    if (sel.size() != 1) return {};
    const model::NodeRecord n = model::node_by_id(doc, sel[0]);
    if (!n || n->locked || !n->visible || !(zoom > 0) || !std::isfinite(zoom)) return {};
    if (!has_radius_handles(n->kind)) return {};
    const geom::Affine m = model::node_transform_to_page(doc, sel[0]);
    // The square root of the determinant is one average scale for both axes: a layer scaled by 2
    // and 8 gives 4. It is later divided by, so a collapsed or non-finite transform ends here.
    const double k = std::sqrt(std::abs(m.determinant()));
    if (!std::isfinite(k) || !(k > 1e-9)) return {};
    // The shorter side counts, in screen pixels: a 40 by 100 layer at scale 1 has no handles at
    // zoom 1 (40) but has them at zoom 2 (80).
    if (!(std::min(n->width, n->height) * k * zoom >= 48)) return {};
    // Ten screen pixels expressed in layer units, so the inset looks the same at each zoom: at
    // zoom 2 and scale 1 it is 5 units.
    const double inset = 10 / (zoom * k);
    std::vector<ShapeHandle> out;
    const auto records = corner_records(*n);
    for (std::size_t i = 0; i < records.size(); ++i)
        out.push_back({kCornerRadiusHandle, i, corner_handle_position(i, records[i], m, inset).second});
    if (const auto* star = std::get_if<model::Star>(&n->kind)) {
        // Point 1 is the first inner vertex, the same one drag_corner_handle projects on, so the
        // handle follows the pointer's direction.
        const auto points = geom::star_points(n->width, n->height, star->count, star->inner_ratio);
        if (points.size() >= 2) out.push_back({kStarRatioHandle, 0, m.apply(points[1])});
    }
    return out;
}

std::optional<CornerHandleHit> corner_handle_at(const model::Document& doc,
                                                std::span<const model::NodeId> sel, geom::Point p,
                                                double zoom) {
    if (sel.empty()) return std::nullopt;
    // A zoom of 0 makes this infinite, but shape_handles then returns no handles to compare with
    // it.
    const double reach = 6 / zoom;
    std::optional<CornerHandleHit> best;
    double best_d = 0;
    for (const ShapeHandle& h : shape_handles(doc, sel, zoom)) {
        const double d = std::hypot(h.position.x - p.x, h.position.y - p.y);
        // The strict comparison between distances keeps the earlier handle when two are equally
        // near.
        if (d <= reach && (!best || d < best_d)) {
            best = CornerHandleHit{sel[0], h.kind, h.corner};
            best_d = d;
        }
    }
    return best;
}

std::optional<geom::Point> shape_handle_position(const model::Document& doc, model::NodeId layer,
                                                 std::uint8_t kind, std::size_t corner, double zoom) {
    const model::NodeId ids[] = {layer};
    // The corner index matters for radius handles alone; a star has one ratio handle.
    for (const ShapeHandle& h : shape_handles(doc, ids, zoom))
        if (h.kind == kind && (kind != kCornerRadiusHandle || h.corner == corner)) return h.position;
    return std::nullopt;
}

std::optional<json::Json> drag_corner_handle(const model::Document& doc, model::NodeId layer,
                                             std::uint8_t kind, std::size_t corner, geom::Point p,
                                             bool independent) {
    const model::NodeRecord n = model::node_by_id(doc, layer);
    if (!n) return std::nullopt;
    // Working in layer coordinates makes the drag independent of the layer's rotation and place on
    // the page.
    const geom::Point q = model::node_transform_to_page(doc, layer).inverse().apply(p);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    json::Json o = json::Json::object();
    if (kind == kCornerRadiusHandle) {
        const auto records = corner_records(*n);
        if (corner >= records.size()) return std::nullopt;
        const CornerRecord& c = records[corner];
        // The centre of a rounding of radius r lies r / sin(half angle) along the bisector, so the
        // pointer's projection times that sine is the radius. At a rectangle's top left, a pointer
        // at (20, 20) projects to 28.28 and gives 20; a pointer behind the corner gives a negative
        // value, held at 0.
        const double along = (q.x - c.corner.x) * c.direction.x + (q.y - c.corner.y) * c.direction.y;
        const double radius = std::clamp(along * std::sin(c.angle), 0.0, c.max_radius);
        static constexpr std::array<const char*, 4> kKeys = {"topLeftRadius", "topRightRadius",
                                                             "bottomRightRadius", "bottomLeftRadius"};
        // Polygons and stars ignore `independent`, since they have a single radius.
        if (independent && is_rect_like(n->kind)) {
            if (corner >= kKeys.size()) return std::nullopt;
            o[kKeys[corner]] = json::json_f64(radius);
        } else {
            o["cornerRadius"] = json::json_f64(radius);
        }
        return o;
    }
    if (kind != kStarRatioHandle) return std::nullopt;
    const auto* star = std::get_if<model::Star>(&n->kind);
    if (!star) return std::nullopt;
    // The first inner vertex of a star with ratio 1 lies on the outline: the ratio is the pointer's
    // projection on its direction, in the layer's normalised space.
    const auto outer = geom::star_points(n->width, n->height, star->count, 1);
    if (outer.size() < 2) return std::nullopt;
    const double hx = n->width / 2, hy = n->height / 2;
    // Dividing by half the size and subtracting 1 puts the centre at 0 and the outline at distance
    // 1, so a stretched star behaves like a round one.
    const geom::Vec2 d{outer[1].x / hx - 1, outer[1].y / hy - 1};
    const geom::Vec2 f{(q.x / hx - 1) * d.x, (q.y / hy - 1) * d.y};
    // The dot product over the squared length of d is the fraction of the way to the outline: a
    // pointer offset of half d gives 0.5.
    const double ratio = std::clamp((f.x + f.y) / std::max(d.x * d.x + d.y * d.y, 1e-12), 0.001, 1.0);
    // std::clamp lets NaN through, such as from 0 / 0 in a layer without width, so the check has
    // to follow it.
    if (!std::isfinite(ratio)) return std::nullopt;
    o["innerRadius"] = json::json_f64(ratio);
    return o;
}

std::optional<double> corner_handle_value(const model::Document& doc, model::NodeId layer, std::uint8_t kind,
                                          std::size_t corner) {
    const model::NodeRecord n = model::node_by_id(doc, layer);
    if (!n) return std::nullopt;
    if (kind == kStarRatioHandle) {
        const auto* star = std::get_if<model::Star>(&n->kind);
        if (!star) return std::nullopt;
        // A ratio of 0.3819 is shown as 38.2.
        return round_tenth(star->inner_ratio * 100);
    }
    if (kind != kCornerRadiusHandle) return std::nullopt;
    const auto records = corner_records(*n);
    if (corner >= records.size()) return std::nullopt;
    const CornerRecord& c = records[corner];
    // The stored radius may exceed what fits: 80 in a 100 by 100 square is shown as 50.
    return round_tenth(std::min(c.max_radius, std::max(c.radius, 0.0)));
}

// ---- By key

std::vector<RadiusHandle> radius_handles(const model::Document& doc, std::span<const model::NodeId> ids,
                                         double zoom) {
    std::vector<RadiusHandle> out;
    for (const ShapeHandle& h : shape_handles(doc, ids, zoom))
        out.push_back({{h.kind, h.kind == kCornerRadiusHandle ? h.corner : 0}, h.position});
    return out;
}

std::optional<double> radius_handle_value(const model::Document& doc, model::NodeId layer,
                                          RadiusHandleKey key) {
    // The kind is checked at its full 64 bits before the cast, because 256 cut to 8 bits would
    // pass for kind 0.
    if (key.kind != kCornerRadiusHandle && key.kind != kStarRatioHandle) return std::nullopt;
    return corner_handle_value(doc, layer, static_cast<std::uint8_t>(key.kind),
                               static_cast<std::size_t>(key.index));
}

// Needs both a value and a handle that is shown now: a layer that is hidden, locked or too small
// at this zoom still has a value but gives none here. The caller's key is returned unchanged.
std::optional<GrabbedRadiusHandle> grab_radius_handle(const model::Document& doc, model::NodeId layer,
                                                      RadiusHandleKey key, double zoom) {
    const auto value = radius_handle_value(doc, layer, key);
    if (!value) return std::nullopt;
    const model::NodeId ids[] = {layer};
    for (const RadiusHandle& h : radius_handles(doc, ids, zoom))
        if (h.key.kind == key.kind && (key.kind != 0 || h.key.index == key.index))
            return GrabbedRadiusHandle{key, *value, h.position};
    return std::nullopt;
}

}  // namespace brendosta::engine
