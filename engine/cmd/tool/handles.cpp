/*
 * Works out where the handles of a selection lie, which box handle a page point hits, and what a
 * drag makes of a box or a corner radius. It keeps no state and edits nothing: drags return a
 * rectangle or properties for the caller to apply. Handles are placed in the layer's own axes and
 * carried to the page by its transform, and a corner drag goes back through the inverse. Screen
 * distances are divided by the zoom so that reach looks the same at any scale. Corner indices run
 * clockwise from the top-left throughout, an order the box corners, radii and property keys must
 * share.
 */
#include "engine/cmd/tool/handles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/support/layer_lists.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kFullSweep = 6.283185306179586;

// Turns screen pixels into page units: 10 pixels at zoom 2 are 5 units. The floor keeps a zero or
// negative zoom from dividing by zero or flipping the sign.
double px(double pixels, double zoom) {
    return pixels / std::max(zoom, 0.000001);
}
double dist(geom::Point a, geom::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
double cross(geom::Point a, geom::Point b, geom::Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
// The point is inside when it lies on the same side of all four edges. Either winding works, so a
// mirrored box is handled too.
bool inside_quad(const std::array<geom::Point, 4>& q, geom::Point p) {
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const double c = cross(q[i], q[(i + 1) % 4], p);
        if (!std::isfinite(c)) return false;
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    // A point on an edge gives a zero, which counts for neither side and so passes. If every
    // product is zero the quad has collapsed, and nothing is inside it.
    return !(pos && neg) && (pos || neg);
}

bool is_rect_like(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Rectangle>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

struct Corner {
    geom::Point vertex;
    geom::Vec2 bisector;
    double half_angle = 0;
    double max_radius = 0;
    double radius = 0;
};
// Corner data in the layer's axes: unit bisectors pointing inwards, and a largest radius of half
// the shorter side so that neighbouring arcs cannot overlap. Layers without rectangular corners
// give an empty list, which callers treat as having no handles.
std::vector<Corner> corner_records(const model::Node& n) {
    if (!is_rect_like(n.kind)) return {};
    const double w = n.width, h = n.height, s = 1 / std::sqrt(2.0);
    const double m = std::min(w, h) / 2, q = std::numbers::pi / 4;
    const auto& r = n.corners.radii;
    return {{{0, 0}, {s, s}, q, m, r[0]},
            {{w, 0}, {-s, s}, q, m, r[1]},
            {{w, h}, {-s, -s}, q, m, r[2]},
            {{0, h}, {s, -s}, q, m, r[3]}};
}

}  // namespace

std::array<geom::Point, 4> box_corners(const OrientedBox& b) {
    const geom::Affine& m = b.frame;
    return {m.apply(geom::Point{0, 0}), m.apply(geom::Point{b.width, 0}),
            m.apply(geom::Point{b.width, b.height}), m.apply(geom::Point{0, b.height})};
}

// One topmost layer keeps its own transform, so its box turns with it. Several share an upright
// box around their page bounds, with the frame being a plain translation.
std::optional<OrientedBox> selection_box(const model::Document& doc, std::span<const model::NodeId> ids) {
    const std::vector<model::NodeId> top = topmost_layers(doc, ids);
    if (top.empty()) return std::nullopt;
    if (top.size() == 1) {
        const model::NodeRecord n = model::node_by_id(doc, top[0]);
        if (!n) return std::nullopt;
        return OrientedBox{model::node_transform_to_page(doc, top[0]), n->width, n->height};
    }
    const auto bounds = model::nodes_page_bounds(doc, top);
    if (!bounds) return std::nullopt;
    return OrientedBox{geom::Affine::translate(bounds->x0, bounds->y0), bounds->width(), bounds->height()};
}

// Tries the corners, then the edges, then a ring outside the corners, so the more precise target
// wins where they overlap. Kind 0 is a corner, 1 an edge and 2 the outer ring. Edge i runs from
// corner i to the next, so 0 is the top and 3 the left.
std::optional<Handle> handle_at_point(const std::array<geom::Point, 4>& q, geom::Point p, double zoom,
                                      bool text_mode) {
    const double r = px(5, zoom);
    auto nearest_corner = [&](std::size_t count, double radius) -> std::optional<Handle> {
        std::optional<Handle> best;
        double best_d = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double d = dist(q[i], p);
            if (d <= radius && (!best || d < best_d)) {
                best = Handle{0, static_cast<std::uint8_t>(i)};
                best_d = d;
            }
        }
        return best;
    };
    if (text_mode) {
        // Text offers only its two top corners and no edges; the outer ring still applies.
        if (auto h = nearest_corner(2, 1.6 * r)) return h;
    } else {
        double quarter = std::numeric_limits<double>::infinity();
        if (inside_quad(q, p)) {
            const double z = std::max(zoom, 1e-6);
            // Inside the box the reach is capped at a quarter of the shorter side, which leaves
            // the middle of a small layer free for other presses. A 12 by 12 box at zoom 1 has a
            // corner reach of 3 instead of 8. Outside the box there is no cap.
            quarter = 0.25 * std::min(dist(q[0], q[1]) * z, dist(q[3], q[0]) * z) / z;
        }
        double radius = std::min(1.6 * r, quarter);
        if (std::isnan(radius)) radius = 1.6 * r;
        if (auto h = nearest_corner(4, radius)) return h;
        double tolerance = std::min(r, quarter);
        if (std::isnan(tolerance)) tolerance = r;
        std::optional<Handle> best;
        double best_d = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const geom::Point a = q[i], b = q[(i + 1) % 4];
            const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
            // A side of zero length has no direction to project on, and dividing by its squared
            // length would fail.
            if (!(len2 > 0)) continue;
            const double t = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / len2, 0.0, 1.0);
            const double d = dist({a.x + t * lx, a.y + t * ly}, p);
            // The outer twentieth at each end is left out, so an edge does not answer right beside
            // a corner.
            if (t > 0.05 && t < 0.95 && d <= tolerance && (!best || d < best_d)) {
                best = Handle{1, static_cast<std::uint8_t>(i)};
                best_d = d;
            }
        }
        if (best) return best;
    }
    const geom::Point centre{(q[0].x + q[1].x + q[2].x + q[3].x) / 4,
                             (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
    for (std::size_t i = 0; i < 4; ++i) {
        const double d = dist(q[i], p);
        const double dot = (q[i].x - centre.x) * (p.x - q[i].x) + (q[i].y - centre.y) * (p.y - q[i].y);
        // The ring spans 5 to 18 screen pixels from a corner, and the positive dot product keeps
        // only the side facing away from the centre. The first matching corner is taken, not the
        // nearest.
        if (d > r && d <= px(18, zoom) && dot > 0) return Handle{2, static_cast<std::uint8_t>(i)};
    }
    return std::nullopt;
}

bool locked_or_in_locked(const model::Document& doc, model::NodeId id) {
    if (const model::NodeRecord n = model::node_by_id(doc, id); n && n->locked) return true;
    for (model::NodeId a : model::ancestor_ids(doc, id)) {
        if (const model::NodeRecord n = model::node_by_id(doc, a); n && n->locked) return true;
    }
    return false;
}

std::optional<Handle> selection_handle_at(const model::Document& doc, std::span<const model::NodeId> ids,
                                          geom::Point p, double zoom) {
    if (ids.empty()) return std::nullopt;
    // One locked layer, or one inside a locked ancestor, withholds the handles of the whole
    // selection.
    for (model::NodeId id : ids)
        if (locked_or_in_locked(doc, id)) return std::nullopt;
    const auto box = selection_box(doc, ids);
    if (!box) return std::nullopt;
    bool text = false;
    if (ids.size() == 1) {
        const model::NodeRecord n = model::node_by_id(doc, ids[0]);
        text = n && model::is_kind<model::Text>(n->kind);
    }
    return handle_at_point(box_corners(*box), p, zoom, text);
}

// The point is in the box's own axes, with the box from (0, 0) to (w, hgt). A side dragged past
// its opposite gives an inverted rectangle with x0 above x1 or y0 above y1; it is returned that
// way, not reordered.
geom::Rect handle_drag_delta(Handle h, geom::Point p, double w, double hgt, bool keep, bool centre) {
    geom::Rect r{0, 0, w, hgt};
    bool left = false, right = false, top = false, bottom = false;
    if (h.kind == 0) {
        left = h.index == 0 || h.index == 3;
        right = h.index == 1 || h.index == 2;
        top = h.index == 0 || h.index == 1;
        bottom = h.index == 2 || h.index == 3;
    } else if (h.kind == 1) {
        top = h.index == 0;
        right = h.index == 1;
        bottom = h.index == 2;
        left = h.index == 3;
    } else {
        return r;
    }
    if (left) r.x0 = p.x;
    if (right) r.x1 = p.x;
    if (top) r.y0 = p.y;
    if (bottom) r.y1 = p.y;
    // The opposite side mirrors the dragged one: with w = 100 and the right side at 120, the left
    // goes to -20 and the middle stays at 50.
    if (centre) {
        if (left) r.x1 = w - p.x;
        if (right) r.x0 = w - p.x;
        if (top) r.y1 = hgt - p.y;
        if (bottom) r.y0 = hgt - p.y;
    }
    // Proportions can be kept only when both sides have a real length, since each scale is divided
    // by one of them.
    if (keep && w > 1e-9 && hgt > 1e-9) {
        const double sx = (r.x1 - r.x0) / w, sy = (r.y1 - r.y0) / hgt;
        double s = sy;
        if (h.kind == 1)
            s = (left || right) ? sx : sy;
        else
            s = std::abs(sx) > std::abs(sy) ? sx : sy;
        // The point that stays put is the centre, or else the corner or side opposite the handle.
        // On an edge the other axis stays centred, so widening from the right grows the height
        // equally up and down.
        double ax = w / 2, ay = hgt / 2;
        if (!centre) {
            if (h.kind == 0) {
                ax = left ? w : 0;
                ay = top ? hgt : 0;
            } else {
                ax = left ? w : right ? 0 : w / 2;
                ay = top ? hgt : bottom ? 0 : hgt / 2;
            }
        }
        r = {(1 - s) * ax, (1 - s) * ay, ax + s * (w - ax), ay + s * (hgt - ay)};
    }
    return r;
}

// Picks the smallest listed step that covers at least 50 screen pixels: 50 at zoom 1, and 200 at
// zoom 0.3 because 100 would cover only 30.
double ruler_step(double zoom) {
    for (double s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (zoom * s >= 50) return s;
    return 10000;
}

// ---- Arcs

namespace {
struct EllipseGeometry {
    geom::Affine m;
    double rx = 0, ry = 0;
    ArcValues v;
    // The angle is in radians and k is a fraction of the radius: 0 gives the centre and 1 the
    // outline. The transform comes last, so rotation and skew are included.
    geom::Point at(double theta, double k) const {
        return m.apply(geom::Point{rx * (1 + k * std::cos(theta)), ry * (1 + k * std::sin(theta))});
    }
};
std::optional<EllipseGeometry> ellipse_geometry(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const auto* e = std::get_if<model::Ellipse>(&n->kind);
    if (!e) return std::nullopt;
    EllipseGeometry g;
    g.m = model::node_transform_to_page(doc, id);
    // A collapsed transform flattens the ellipse, leaving no usable handle positions.
    if (!(std::abs(g.m.determinant()) > 1e-12)) return std::nullopt;
    g.rx = n->width / 2;
    g.ry = n->height / 2;
    if (!(g.rx > 0 && std::isfinite(g.rx) && g.ry > 0 && std::isfinite(g.ry))) return std::nullopt;
    g.v.start = std::isfinite(e->start) ? e->start : 0;
    g.v.sweep = std::clamp(std::isfinite(e->sweep) ? e->sweep : 0.0, -kTau, kTau);
    g.v.inner = std::clamp(std::isfinite(e->inner) ? e->inner : 0.0, 0.0, 1.0);
    return g;
}
}  // namespace

std::optional<ArcHandles> arc_handles(const model::Document& doc, std::span<const model::NodeId> sel,
                                      double zoom) {
    if (sel.size() != 1 || !(zoom > 0) || !std::isfinite(zoom)) return std::nullopt;
    const model::NodeRecord n = model::node_by_id(doc, sel[0]);
    if (!n || n->locked || !n->visible) return std::nullopt;
    const auto g = ellipse_geometry(doc, sel[0]);
    if (!g) return std::nullopt;
    const double w = std::hypot(g->m.a, g->m.b) * 2 * g->rx, h = std::hypot(g->m.c, g->m.d) * 2 * g->ry;
    // The shorter side, measured through the transform, must reach 40 screen pixels, or the
    // handles would crowd together.
    if (!(std::min(w, h) * zoom >= 40)) return std::nullopt;
    const geom::Point centre = g->at(0, 0);
    const double pull = px(10, zoom);
    auto pulled = [&](geom::Point q) {
        const double l = dist(centre, q);
        if (!(l > 1e-12)) return q;
        // Moves a handle 10 screen pixels towards the centre, but never more than halfway, so it
        // cannot cross to the other side.
        const double t = std::min(pull, l / 2) / l;
        return geom::Point{q.x + (centre.x - q.x) * t, q.y + (centre.y - q.y) * t};
    };
    ArcHandles out;
    out.id = sel[0];
    out.sweep = pulled(g->at(g->v.start + g->v.sweep, 1));
    // A full turn has its start and end at the same place, so only the sweep handle is offered
    // there. The ratio handle also goes when a full ellipse has no hole.
    const bool full = !(std::abs(g->v.sweep) < kFullSweep);
    if (!full) out.start = pulled(g->at(g->v.start, 1));
    if (!(full && g->v.inner <= 0)) out.ratio = g->at(g->v.start + g->v.sweep / 2, g->v.inner);
    return out;
}

json::Json arc_props(const ArcValues& v) {
    constexpr double kDeg = 57.29577951308232;
    json::Json o = json::Json::object();
    o["arcInner"] = json::json_f64(v.inner);
    o["arcStart"] = json::json_f64(v.start * kDeg);
    o["arcSweep"] = json::json_f64(v.sweep * kDeg);
    return o;
}

// ---- Corners

std::vector<ShapeHandle> shape_handles(const model::Document& doc, std::span<const model::NodeId> sel,
                                       double zoom) {
    if (sel.size() != 1) return {};
    const model::NodeRecord n = model::node_by_id(doc, sel[0]);
    if (!n || n->locked || !n->visible || !(zoom > 0) || !std::isfinite(zoom)) return {};
    const geom::Affine m = model::node_transform_to_page(doc, sel[0]);
    // The transform's average scale, taken from its area factor, converts between layer units and
    // screen pixels.
    const double k = std::sqrt(std::abs(m.determinant()));
    if (!std::isfinite(k) || !(k > 1e-9)) return {};
    if (!(std::min(n->width, n->height) * k * zoom >= 48)) return {};
    const double inset = 10 / (zoom * k);
    std::vector<ShapeHandle> out;
    const auto records = corner_records(*n);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Corner& c = records[i];
        // Places the handle at the centre of the corner's arc: radius 20 gives a distance of 28.28
        // along the bisector, which is (20, 20). The inset keeps a small or zero radius from
        // putting the handle on the vertex itself.
        const double d =
            std::max(std::min(std::max(c.radius, 0.0), c.max_radius) / std::sin(c.half_angle), inset);
        out.push_back(
            {0, i, m.apply(geom::Point{c.vertex.x + c.bisector.x * d, c.vertex.y + c.bisector.y * d})});
    }
    return out;
}

std::optional<json::Json> drag_corner_handle(const model::Document& doc, model::NodeId layer,
                                             std::size_t corner, geom::Point p, bool independent) {
    const model::NodeRecord n = model::node_by_id(doc, layer);
    if (!n) return std::nullopt;
    // Working in the layer's axes makes rotation and scale drop out. A transform that cannot be
    // inverted shows up as coordinates that are not finite, and the drag then yields nothing.
    const geom::Point q = model::node_transform_to_page(doc, layer).inverse().apply(p);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    const auto records = corner_records(*n);
    if (corner >= records.size()) return std::nullopt;
    const Corner& c = records[corner];
    const double proj = (q.x - c.vertex.x) * c.bisector.x + (q.y - c.vertex.y) * c.bisector.y;
    // Reverses the placement in shape_handles: a pointer at (20, 20) projects to 28.28 and gives
    // radius 20. Movement across the bisector has no effect, and dragging out past the vertex
    // stops at 0.
    const double radius = std::clamp(proj * std::sin(c.half_angle), 0.0, c.max_radius);
    static constexpr std::array<const char*, 4> kKeys = {"topLeftRadius", "topRightRadius",
                                                         "bottomRightRadius", "bottomLeftRadius"};
    json::Json o = json::Json::object();
    o[independent && is_rect_like(n->kind) ? kKeys[corner] : "cornerRadius"] = json::json_f64(radius);
    return o;
}

}  // namespace brendosta::engine
