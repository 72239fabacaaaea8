/*
 * Turns a path into polylines that carry running lengths, then answers questions about them by
 * distance along the line: the point at a given fraction, or the fraction nearest to a given
 * point. The walk refuses paths with too many elements or out-of-range coordinates before it
 * starts, and returns nothing once its step count passes the limit. Its subpaths hold one running
 * length per point, starting at 0, and both queries build on that.
 */
#include "geom/path_walk.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/overloaded.h"
#include "geom/path_ops.h"

namespace brendosta::geom {

namespace {

bool coord_ok(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kMaxPathCoordinate &&
           std::fabs(p.y) < kMaxPathCoordinate;
}

// Collects one subpath at a time: append grows it, finish files it and starts afresh, and take
// moves the list out, so it belongs at the very end. The step count runs over the whole path, not
// per subpath.
class Walker {
  public:
    // False once the step limit is passed.
    bool step() { return ++steps_ <= kMaxWalkSteps; }

    void append(Point p) {
        if (building_.points.empty()) {
            building_.points.push_back(p);
            building_.lengths.push_back(0);
            return;
        }
        const double d = std::hypot(p.x - building_.points.back().x, p.y - building_.points.back().y);
        // The distance is to the last point kept, and dropping near-duplicates avoids pieces too
        // short to have a usable direction.
        if (!(d > 1e-9)) return;
        building_.lengths.push_back(building_.lengths.back() + d);
        building_.points.push_back(p);
    }
    bool building_empty() const { return building_.points.empty(); }
    std::size_t building_size() const { return building_.points.size(); }

    void finish(bool closed) {
        // A single point has no length to walk along, so it is discarded.
        if (building_.points.size() >= 2) {
            building_.closed = closed;
            done_.push_back(std::move(building_));
        }
        building_ = FlatSubpath{};
    }
    std::vector<FlatSubpath> take() { return std::move(done_); }

  private:
    std::size_t steps_ = 0;
    FlatSubpath building_;
    std::vector<FlatSubpath> done_;
};

}  // namespace

bool path_coords_valid(const Path& path) {
    for (const PathEl& el : path.els) {
        const bool ok = std::visit(
            base::Overloaded{
                [](const MoveTo& e) { return coord_ok(e.p); }, [](const LineTo& e) { return coord_ok(e.p); },
                [](const QuadTo& e) { return coord_ok(e.c) && coord_ok(e.p); },
                [](const CubicTo& e) { return coord_ok(e.c1) && coord_ok(e.c2) && coord_ok(e.p); },
                [](const ClosePath&) { return true; }},
            el);
        if (!ok) return false;
    }
    return true;
}

std::optional<std::vector<FlatSubpath>> walk_path_elements(const Path& path) {
    if (path.els.size() > kMaxWalkElements || !path_coords_valid(path)) return std::nullopt;
    Walker w;
    Point current;
    Point start;
    for (const PathEl& el : path.els) {
        switch (el.index()) {
            case 0:  // move
                if (!w.step()) return std::nullopt;
                w.finish(false);
                start = current = std::get<MoveTo>(el).p;
                w.append(start);
                break;
            case 1:  // line
                if (!w.step()) return std::nullopt;
                // The subpath is empty only before the first move or right after a close, and in
                // both cases start is the current point.
                if (w.building_empty()) w.append(start);
                current = std::get<LineTo>(el).p;
                w.append(current);
                break;
            case 2:
            case 3: {
                // The curve alone, from the current point, through the library's flattening.
                Path one;
                one.move_to(current);
                one.els.push_back(el);
                // The callback cannot stop the flattening, so past the limit it ignores the
                // remaining lines and the walk fails afterwards.
                bool over = false;
                flatten(one, kWalkTolerance, [&](const PathEl& flat) {
                    const auto* line = std::get_if<LineTo>(&flat);
                    if (line == nullptr || over) return;
                    if (!w.step()) {
                        over = true;
                        return;
                    }
                    if (w.building_empty()) w.append(current);
                    w.append(line->p);
                });
                if (over) return std::nullopt;
                current = el.index() == 2 ? std::get<QuadTo>(el).p : std::get<CubicTo>(el).p;
                break;
            }
            default: {  // close
                if (!w.step()) return std::nullopt;
                // Adds the closing edge, or nothing when the subpath already ends at its start. A,
                // B, close is stored as A, B, A and counts as closed; a lone point stays at size 1
                // and finish drops it.
                w.append(start);
                w.finish(w.building_size() > 2);
                current = start;
                break;
            }
        }
    }
    w.finish(false);
    return w.take();
}

std::optional<PolylineSample> sample_polyline_at(const FlatSubpath& sp, double t) {
    if (sp.lengths.empty() || !std::isfinite(t)) return std::nullopt;
    const double total = sp.lengths.back();
    if (!(total > 1e-9)) return std::nullopt;
    const double s = std::clamp(t, 0.0, 1.0) * total;
    // The first running length above s ends the piece that holds it. With lengths 0, 3, 7 and t =
    // 0.5, s is 3.5, k is 2 and u is 0.5 / 4 = 0.125. At t = 1 no length is above s, so k is
    // clamped to the last point and u becomes 1.
    const auto k = static_cast<std::size_t>(std::upper_bound(sp.lengths.begin(), sp.lengths.end(), s) -
                                            sp.lengths.begin());
    // At least 1, so the clamp below has ordered bounds; the size check after it then rejects a
    // subpath with too few points.
    const std::size_t last = std::max<std::size_t>(sp.points.size() == 0 ? 0 : sp.points.size() - 1, 1);
    const std::size_t i = std::clamp<std::size_t>(k, 1, last);
    if (i >= sp.points.size() || i >= sp.lengths.size()) return std::nullopt;
    const Point p0 = sp.points[i - 1];
    const Point p1 = sp.points[i];
    const double l0 = sp.lengths[i - 1];
    const double l1 = sp.lengths[i];
    const Vec2 d = p1 - p0;
    const double u = l1 - l0 > 1e-12 ? std::clamp((s - l0) / (l1 - l0), 0.0, 1.0) : 0.0;
    const double len = std::max(d.length(), 1e-12);
    // The vector is the unit direction of the piece turned a quarter: travel along (1, 0) gives
    // (0, 1), which points down as y grows downward.
    return PolylineSample{p0 + d * u, Vec2{-d.y / len, d.x / len}};
}

std::optional<PolylineNearest> nearest_on_polyline(const FlatSubpath& sp, Point q) {
    if (sp.lengths.empty() || sp.points.size() < 2) return std::nullopt;
    const double total = sp.lengths.back();
    if (!(total > 1e-9)) return std::nullopt;
    std::optional<PolylineNearest> best;
    for (std::size_t i = 0; i + 1 < sp.points.size(); ++i) {
        const Point p = sp.points[i];
        const Vec2 d = sp.points[i + 1] - p;
        const double len2 = d.dot(d);
        // Clamping keeps the projection of q on the piece itself; a piece too short to divide by
        // is represented by its start.
        const double u = len2 > 1e-18 ? std::clamp((q - p).dot(d) / len2, 0.0, 1.0) : 0.0;
        const Point closest = p + d * u;
        const double dist = std::hypot(q.x - closest.x, q.y - closest.y);
        const double at = i < sp.lengths.size() ? sp.lengths[i] : 0.0;
        // The strict comparison keeps the earliest piece on a tie. For (0, 0), (4, 0), (4, 6) and
        // q = (5, 3) the second piece wins at distance 1 with u = 0.5, giving (6 * 0.5 + 4) / 10 =
        // 0.7, which sample_polyline_at takes as t.
        if (!best || dist < best->distance) best = PolylineNearest{(d.length() * u + at) / total, dist};
    }
    return best;
}

}  // namespace brendosta::geom
