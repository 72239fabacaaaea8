/*
 * Places, hits and drags the handles that edit an ellipse's arc. Functions that take a document
 * reduce the layer to a frame on the page, composed from the transforms up its parent chain; a
 * layer without a usable frame gives no result. Placing a handle maps an arc angle through the
 * frame to a page point, while dragging maps the pointer back through the inverse to an angle and
 * radius on the unit circle. Reach and snapping distances are in screen pixels, hence the zoom
 * factors. The document is only read: a drag returns new values for the caller to apply.
 */
#include "engine/canvas/arc_handles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kFullSweep = 6.283185306179586;  // 2π less 1e-9
constexpr double kStep = 0.2617993877991494;      // 15°
constexpr double kDegrees = 57.29577951308232;

// Brings `v` into the range from 0 up to `a`. fmod keeps the sign of its input, so -90 by 360
// comes out as -90 and is lifted to 270.
double reduce(double v, double a) {
    const double r = std::fmod(v, a);
    return r < 0 ? r + a : r;
}

double dist(geom::Point a, geom::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double usable_zoom(double zoom) {
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1;
}

struct EllipseGeometry {
    geom::Affine m;  // the layer's page transform
    double rx = 0, ry = 0;
    ArcValues v;
    // The point at parameter angle θ on the ellipse scaled by k about the centre.
    geom::Point at(double theta, double k) const {
        // The layer's box starts at its local origin, so the centre is (rx, ry). With both radii
        // 50, angle 0 at k = 1 is (100, 50) before the transform.
        return m.apply(geom::Point{rx * (1 + k * std::cos(theta)), ry * (1 + k * std::sin(theta))});
    }
    geom::Point centre() const { return at(0, 0); }
    // A point of the outline drawn 10 screen pixels (at most half the way) towards the centre.
    geom::Point pulled(geom::Point q, double zoom) const {
        const geom::Point c = centre();
        const double l = dist(c, q);
        if (!(l > 1e-12)) return q;
        // At zoom 2, 10 pixels are 5 page units; for a point 100 units from the centre, t is 0.05.
        const double t = std::min(10 / std::max(zoom, 0.000001), l / 2) / l;
        return {q.x + (c.x - q.x) * t, q.y + (c.y - q.y) * t};
    }
};

std::optional<EllipseGeometry> ellipse_geometry(const model::Document& doc, model::NodeId id) {
    const auto frame = ellipse_arc_frame(doc, id);
    if (!frame) return std::nullopt;
    EllipseGeometry g;
    g.m = geom::Affine{frame->x_axis.x, frame->x_axis.y, frame->y_axis.x,
                       frame->y_axis.y, frame->origin.x, frame->origin.y};
    g.rx = frame->radii.x;
    g.ry = frame->radii.y;
    g.v = frame->arc;
    return g;
}

geom::Point handle_point(const EllipseGeometry& g, ArcHandleKind kind, const ArcValues& v, double zoom) {
    switch (kind) {
        case ArcHandleKind::sweep:
            return g.pulled(g.at(v.start + v.sweep, 1), zoom);
        case ArcHandleKind::start:
            return g.pulled(g.at(v.start, 1), zoom);
        case ArcHandleKind::ratio:
            break;
    }
    // The ratio handle lies on the inner edge, halfway along the sweep, and is not pulled in.
    return g.at(v.start + v.sweep * 0.5, v.inner);
}

// One decimal, or none when whole.
std::string tenths(double v) {
    const double r = std::round(v * 10) / 10;
    if (!std::isfinite(r)) return fmt::format("{}", r);
    // Going through an integer prints -0.04 as 0 and not -0; the bound keeps the cast within
    // range.
    if (r == std::trunc(r) && std::abs(r) < 1e15) return fmt::format("{}", static_cast<long long>(r));
    return fmt::format("{:.1f}", r);
}

}  // namespace

std::optional<EllipseArcFrame> ellipse_arc_frame(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const auto* e = std::get_if<model::Ellipse>(&n->kind);
    if (!e) return std::nullopt;
    EllipseArcFrame f;
    // Up through the parents to the page, each layer's transform applied in turn; bounded for a broken
    // parent chain.
    model::NodeRecord at = n;
    for (std::size_t steps = 0; at && steps < 10001; ++steps) {
        if (std::holds_alternative<model::Page>(at->kind)) break;
        const geom::Affine& m = at->transform;
        // The axes are directions and skip the translation, which only the origin takes.
        f.x_axis = {m.a * f.x_axis.x + m.c * f.x_axis.y, m.b * f.x_axis.x + m.d * f.x_axis.y};
        f.y_axis = {m.a * f.y_axis.x + m.c * f.y_axis.y, m.b * f.y_axis.x + m.d * f.y_axis.y};
        f.origin = m.apply(f.origin);
        if (!at->parent) break;
        at = model::node_by_id(doc, *at->parent);
    }
    f.radii = {n->width / 2, n->height / 2};
    if (!(f.radii.x > 0 && std::isfinite(f.radii.x) && f.radii.y > 0 && std::isfinite(f.radii.y)))
        return std::nullopt;
    // The area a unit square takes on the page. Near 0 the frame cannot be inverted, which
    // drag_arc_handle needs.
    const double det = std::abs(f.x_axis.x * f.y_axis.y - f.x_axis.y * f.y_axis.x);
    if (!(std::isfinite(det) && det > 1e-12)) return std::nullopt;
    f.arc.start = std::isfinite(e->start) ? e->start : 0;
    f.arc.sweep = std::clamp(std::isfinite(e->sweep) ? e->sweep : 0.0, -kTau, kTau);
    f.arc.inner = std::clamp(std::isfinite(e->inner) ? e->inner : 0.0, 0.0, 1.0);
    return f;
}

std::optional<ArcHandles> arc_handles(const model::Document& doc, std::span<const model::NodeId> sel,
                                      double zoom) {
    if (sel.size() != 1 || !(zoom > 0) || !std::isfinite(zoom)) return std::nullopt;
    const model::NodeRecord n = model::node_by_id(doc, sel[0]);
    if (!n || n->locked || !n->visible) return std::nullopt;
    const auto g = ellipse_geometry(doc, sel[0]);
    if (!g) return std::nullopt;
    // The two diameters as they come out on the page, so scaling by parents counts. An unscaled
    // 30-unit circle has no handles at zoom 1 but has them at zoom 2.
    const double w = std::hypot(g->m.a, g->m.b) * 2 * g->rx, h = std::hypot(g->m.c, g->m.d) * 2 * g->ry;
    if (!(std::min(w, h) * zoom >= 40)) return std::nullopt;
    ArcHandles out;
    out.id = sel[0];
    out.sweep = handle_point(*g, ArcHandleKind::sweep, g->v, zoom);
    const bool full = !(std::abs(g->v.sweep) < kFullSweep);
    // On a full ellipse the start and the end of the sweep coincide, so the sweep handle serves
    // alone; if it has no hole either, the ratio handle is left out too.
    if (!full) out.start = handle_point(*g, ArcHandleKind::start, g->v, zoom);
    if (!(full && g->v.inner <= 0)) out.ratio = handle_point(*g, ArcHandleKind::ratio, g->v, zoom);
    return out;
}

std::optional<ArcHandleKind> arc_handle_at(const model::Document& doc, std::span<const model::NodeId> sel,
                                           geom::Point p, double zoom) {
    const auto handles = arc_handles(doc, sel, zoom);
    if (!handles) return std::nullopt;
    const std::array<std::pair<ArcHandleKind, std::optional<geom::Point>>, 3> candidates = {
        {{ArcHandleKind::sweep, handles->sweep},
         {ArcHandleKind::start, handles->start},
         {ArcHandleKind::ratio, handles->ratio}}};
    std::optional<ArcHandleKind> best;
    double best_d = 0;
    for (const auto& [kind, at] : candidates) {
        if (!at) continue;
        const double d = dist(*at, p);
        // At zoom 2 the reach is 3.5 page units. The zoom is above 0 here, as arc_handles gives
        // nothing otherwise.
        if (d <= 7 / zoom && (!best || d < best_d)) {
            best = kind;
            best_d = d;
        }
    }
    return best;
}

std::optional<geom::Point> arc_handle_position(const model::Document& doc, model::NodeId layer,
                                               ArcHandleKind kind, const ArcValues& values, double zoom) {
    const auto g = ellipse_geometry(doc, layer);
    if (!g) return std::nullopt;
    return handle_point(*g, kind, values, usable_zoom(zoom));
}

std::optional<ArcValues> drag_arc_handle(const model::Document& doc, model::NodeId layer, ArcHandleKind kind,
                                         const ArcValues& current, geom::Point p, bool steps, double zoom) {
    zoom = usable_zoom(zoom);
    const auto g = ellipse_geometry(doc, layer);
    if (!g) return std::nullopt;
    // The pointer in the unit space of the ellipse: the outline is the unit circle about (0, 0).
    const geom::Point local = g->m.inverse().apply(p);
    const geom::Vec2 n{local.x / g->rx - 1, local.y / g->ry - 1};
    if (!std::isfinite(n.x) || !std::isfinite(n.y)) return std::nullopt;
    const double t = std::atan2(n.y, n.x);
    const double s = current.start, v = current.sweep;
    ArcValues out = current;
    switch (kind) {
        case ArcHandleKind::start:
            // The sweep is kept, so the whole arc turns. In steps, a pointer at -28° rounds to
            // -30° and is stored as 330°.
            out.start = reduce(steps ? std::round(t / kStep) * kStep : t, kTau);
            break;
        case ArcHandleKind::sweep: {
            // The same end reached either way round: the one nearer the sweep so far, so a drag past the
            // start keeps its direction.
            const double ccw = reduce(t - s, kTau), cw = ccw - kTau;
            // Distance on a circle of two turns, where 360° and -360° meet: 350° and -350° are 20°
            // apart.
            auto distance = [&](double c) {
                const double f = reduce(c - v, 2 * kTau);
                const double d = std::min(f, 2 * kTau - f);
                return std::isnan(d) ? f : d;
            };
            double sweep = distance(cw) < distance(ccw) ? cw : ccw;
            if (steps) sweep = std::round(sweep / kStep) * kStep;
            // A large sweep whose end comes within 6 pixels of its start closes to a full turn;
            // the half-turn test keeps a tiny sweep from doing so. On an untransformed circle of
            // radius 100 at zoom 1, 358° leaves a gap of about 3.5 and closes, while 350° leaves
            // 17.4 and stays.
            if (std::abs(sweep) > std::numbers::pi && dist(g->at(s + sweep, 1), g->at(s, 1)) * zoom <= 6)
                sweep = std::copysign(kTau, sweep);
            else
                sweep = std::clamp(sweep, -kTau, kTau);
            out.sweep = sweep;
            break;
        }
        case ArcHandleKind::ratio: {
            double k = std::hypot(n.x, n.y);
            if (steps) k = std::round(k / 0.05) * 0.05;
            // A drag stops at 0.99, leaving a sliver of ring, though a stored ratio may be 1.
            out.inner = std::min(k, 0.99);
            // Pulled beside the drawn part, the ratio handle takes the other part of the ellipse.
            if (dist(p, g->centre()) * zoom > 7 && std::abs(v) < kFullSweep) {
                // The angle from the start in the direction of the sweep; beyond the sweep, the
                // pointer is outside the drawn part. Start 0°, sweep 90° and a pointer at 200°
                // give start 90° and sweep 270°. Within 7 pixels of the centre this is skipped, as
                // a tiny move there swings the angle widely.
                const double e = reduce(v >= 0 ? t - s : s - t, kTau);
                if (std::abs(v) < e) {
                    out.start = reduce(s + v, kTau);
                    out.sweep = std::copysign(kTau - std::abs(v), v);
                }
            }
            break;
        }
    }
    if (!std::isfinite(out.start) || !std::isfinite(out.sweep) || !std::isfinite(out.inner))
        return std::nullopt;
    return out;
}

std::optional<ArcValues> arc_values_of(const model::Document& doc, model::NodeId layer) {
    const auto g = ellipse_geometry(doc, layer);
    if (!g) return std::nullopt;
    return g->v;
}

json::Json arc_props(const ArcValues& v) {
    json::Json o = json::Json::object();
    o["arcInner"] = json::json_f64(v.inner);
    o["arcStart"] = json::json_f64(v.start * kDegrees);
    o["arcSweep"] = json::json_f64(v.sweep * kDegrees);
    return o;
}

std::string arc_handle_label(const ArcValues& v, ArcHandleKind kind) {
    switch (kind) {
        case ArcHandleKind::sweep:
            // The sign is kept, so a sweep of -90° reads "Sweep -25%".
            return fmt::format("Sweep {}%", tenths(v.sweep / kTau * 100));
        case ArcHandleKind::start:
            return fmt::format("Start {}°", tenths(reduce(v.start * kDegrees, 360)));
        case ArcHandleKind::ratio:
            break;
    }
    return fmt::format("Ratio {}%", tenths(v.inner * 100));
}

}  // namespace brendosta::engine
