#include "engine/canvas/handles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/layers/layer_lists.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

double px(double pixels, double zoom) {
    return pixels / std::max(zoom, 0.000001);
}
double dist(geom::Point a, geom::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
double cross(geom::Point a, geom::Point b, geom::Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
bool inside_quad(const std::array<geom::Point, 4>& q, geom::Point p) {
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const double c = cross(q[i], q[(i + 1) % 4], p);
        if (!std::isfinite(c)) return false;
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    return !(pos && neg) && (pos || neg);
}

// Layers turned alike (the same angle modulo a half turn, not a multiple of a quarter turn) share a box
// turned with them: their boxes' union in the frame turned by that angle.
std::optional<OrientedBox> shared_rotation_box(const model::Document& doc,
                                               std::span<const model::NodeId> top) {
    constexpr double kTolerance = 1e-4;
    std::optional<double> theta;
    std::vector<std::pair<geom::Affine, model::NodeRecord>> layers;
    for (model::NodeId id : top) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n) continue;
        const geom::Affine m = model::node_transform_to_page(doc, id);
        const double angle = std::atan2(m.b, m.a);
        if (!theta) {
            if (!std::isfinite(angle) || std::abs(std::remainder(angle, std::numbers::pi / 2)) <= kTolerance)
                return std::nullopt;
            theta = angle;
        } else if (!(std::abs(std::remainder(angle - *theta, std::numbers::pi)) <= kTolerance)) {
            return std::nullopt;
        }
        layers.emplace_back(m, n);
    }
    if (!theta) return std::nullopt;
    const geom::Affine unturn = geom::Affine::rotate(-*theta);
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& [m, n] : layers) {
        const geom::Affine to_frame = unturn * m;
        for (geom::Point corner : {geom::Point{0, 0}, geom::Point{n->width, 0},
                                   geom::Point{n->width, n->height}, geom::Point{0, n->height}}) {
            const geom::Point q = to_frame.apply(corner);
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::nullopt;
    const double c = std::cos(*theta), s = std::sin(*theta);
    return OrientedBox{geom::Affine{c, s, -s, c, c * x0 - s * y0, s * x0 + c * y0}, x1 - x0, y1 - y0};
}

}  // namespace

std::array<geom::Point, 4> box_corners(const OrientedBox& b) {
    const geom::Affine& m = b.frame;
    return {m.apply(geom::Point{0, 0}), m.apply(geom::Point{b.width, 0}),
            m.apply(geom::Point{b.width, b.height}), m.apply(geom::Point{0, b.height})};
}

std::optional<OrientedBox> selection_box(const model::Document& doc, std::span<const model::NodeId> ids) {
    const std::vector<model::NodeId> top = topmost_layers(doc, ids);
    if (top.empty()) return std::nullopt;
    if (top.size() == 1) {
        const model::NodeRecord n = model::node_by_id(doc, top[0]);
        if (!n) return std::nullopt;
        return OrientedBox{model::node_transform_to_page(doc, top[0]), n->width, n->height};
    }
    if (auto turned = shared_rotation_box(doc, top)) return turned;
    const auto bounds = model::nodes_page_bounds(doc, top);
    if (!bounds) return std::nullopt;
    return OrientedBox{geom::Affine::translate(bounds->x0, bounds->y0), bounds->width(), bounds->height()};
}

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
        if (auto h = nearest_corner(2, 1.6 * r)) return h;
    } else {
        double quarter = std::numeric_limits<double>::infinity();
        if (inside_quad(q, p)) {
            const double z = std::max(zoom, 1e-6);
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
            if (!(len2 > 0)) continue;
            const double t = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / len2, 0.0, 1.0);
            const double d = dist({a.x + t * lx, a.y + t * ly}, p);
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
        if (d > r && d <= px(18, zoom) && dot > 0) return Handle{2, static_cast<std::uint8_t>(i)};
    }
    return std::nullopt;
}

Cursor handle_angle(const std::array<geom::Point, 4>& q, Handle h) {
    constexpr double kDegrees = 57.29577951308232;
    const std::size_t i = h.index % 4;
    if (h.kind == 0) {
        const geom::Point c = q[i], next = q[(i + 1) % 4], prev = q[(i + 3) % 4];
        const double ln = dist(c, next), lp = dist(c, prev);
        geom::Vec2 d{q[(i + 2) % 4].x - c.x, q[(i + 2) % 4].y - c.y};
        if (ln >= 1e-9 && lp >= 1e-9 && std::isfinite(ln) && std::isfinite(lp))
            d = {(next.x - c.x) / ln + (prev.x - c.x) / lp, (next.y - c.y) / ln + (prev.y - c.y) / lp};
        return {CursorKind::Resize, std::atan2(d.y, d.x) * kDegrees};
    }
    if (h.kind == 1) {
        const geom::Point a = q[i], b = q[(i + 1) % 4];
        return {CursorKind::Resize, std::atan2(b.y - a.y, b.x - a.x) * kDegrees + 90};
    }
    const geom::Point centre{(q[0].x + q[1].x + q[2].x + q[3].x) / 4,
                             (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
    const geom::Point corner = h.index < 4 ? q[h.index] : geom::Point{0, 0};
    return {CursorKind::Rotate, std::atan2(corner.y - centre.y, corner.x - centre.x) * kDegrees};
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
    if (centre) {
        if (left) r.x1 = w - p.x;
        if (right) r.x0 = w - p.x;
        if (top) r.y1 = hgt - p.y;
        if (bottom) r.y0 = hgt - p.y;
    }
    if (keep && w > 1e-9 && hgt > 1e-9) {
        const double sx = (r.x1 - r.x0) / w, sy = (r.y1 - r.y0) / hgt;
        double s = sy;
        if (h.kind == 1)
            s = (left || right) ? sx : sy;
        else
            s = std::abs(sx) > std::abs(sy) ? sx : sy;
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

double ruler_step(double zoom) {
    for (double s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (zoom * s >= 50) return s;
    return 10000;
}

}  // namespace brendosta::engine
