/*
 * Carries paths onto Clipper's integer grid and brings its result contours back as paths with
 * curves. One GridScale is chosen for all operands together; flattening each operand then fills a
 * shared CurveIndex that maps inner curve points to their curve and step. When a result contour is
 * rebuilt, its vertices are looked up there, and runs along one curve become a piece of that curve
 * while other edges become lines. The same grid and index must therefore serve the whole round
 * trip, with every operand entered before the first contour is rebuilt.
 */
#include "pathops/clipper_bridge.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "geom/bezier.h"
#include "pathops/flatten.h"

namespace brendosta::pathops::detail {

namespace {

using ClipperLib::IntPoint;

// Shifting by 2^31 makes both halves non-negative, so different points get different keys as long
// as each coordinate lies in [-2^31, 2^31). The scale from grid_scale_for keeps them within 2^30.
std::uint64_t key_of(IntPoint p) {
    return (static_cast<std::uint64_t>(p.X + (std::int64_t{1} << 31)) << 32) |
           static_cast<std::uint32_t>(p.Y + (std::int64_t{1} << 31));
}

IntPoint to_int(geom::Point p, const GridScale& g) {
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * g.scale)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * g.scale))};
}

// Rounding to the grid can push a point slightly past the input's box; the clamp brings it back.
geom::Point to_point(IntPoint p, const GridScale& g) {
    return {std::clamp(static_cast<double>(p.X) * g.inverse, g.bounds.x0, g.bounds.x1),
            std::clamp(static_cast<double>(p.Y) * g.inverse, g.bounds.y0, g.bounds.y1)};
}

struct Extent {
    bool any = false;
    geom::Rect box{};
};

// Control points count too. A curve stays inside the hull of its points, so the box holds the
// whole curve without solving for its extremes.
void see_path(const geom::Path& path, Extent& ext) {
    auto see = [&](geom::Point p) {
        // The first point replaces the zero box; otherwise the origin would always be part of the
        // extent.
        if (!ext.any) {
            ext.box = {p.x, p.y, p.x, p.y};
            ext.any = true;
            return;
        }
        ext.box = {std::min(ext.box.x0, p.x), std::min(ext.box.y0, p.y), std::max(ext.box.x1, p.x),
                   std::max(ext.box.y1, p.y)};
    };
    for (const geom::PathEl& el : path.els) {
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, geom::QuadTo>) {
                    see(e.c);
                    see(e.p);
                } else if constexpr (std::is_same_v<T, geom::CubicTo>) {
                    see(e.c1);
                    see(e.c2);
                    see(e.p);
                } else if constexpr (!std::is_same_v<T, geom::ClosePath>) {
                    see(e.p);
                }
            },
            el);
    }
}

}  // namespace

// The scale follows the largest absolute coordinate, not the size of the shape, and is a power of
// two, so scaling adds no rounding of its own. For m = 100, k is 7 and the scale 2^23, which puts
// 100 at 838860800, below 2^30. The tolerance is then 100 / 2^14, about 0.006; from m = 164 or so
// it stays at 0.01.
GridScale grid_scale_for(std::span<const geom::Path* const> paths) {
    Extent ext;
    for (const geom::Path* p : paths)
        see_path(*p, ext);
    GridScale g;
    g.bounds = ext.box;
    const double m = std::max(
        {std::fabs(ext.box.x0), std::fabs(ext.box.y0), std::fabs(ext.box.x1), std::fabs(ext.box.y1)});
    // With all points at the origin, or no points, there is nothing to scale by, so only the
    // bounds are set.
    if (!(m > 0) || !std::isfinite(m)) return g;
    int k = 0;
    std::frexp(m, &k);  // m < 2^k
    // m * 2^(30 - k) < 2^30.
    const int e = std::min(30 - k, 200);
    g.scale = std::ldexp(1.0, e);
    g.inverse = std::ldexp(1.0, -e);
    // Fine enough that cut points land within the model's outline accuracy, coarse enough to stay a few
    // grid units above the rounding.
    g.tolerance = std::max(std::min(0.01, m * 0x1p-14), 4 * g.inverse);
    return g;
}

// The id returned is the curve's position in curves_. Its grid ends are stored here because they
// never enter the point table.
std::uint32_t CurveIndex::add_curve(const geom::PathSeg& seg, std::uint32_t steps, IntPoint start,
                                    IntPoint end) {
    curves_.push_back(Curve{seg, steps, start, end});
    return static_cast<std::uint32_t>(curves_.size() - 1);
}

void CurveIndex::add_point(IntPoint p, std::uint32_t curve, std::uint32_t step) {
    // The first curve through a grid point keeps it.
    points_.try_emplace(key_of(p), (static_cast<std::uint64_t>(curve) << 32) | step);
}

// No hit is the normal answer for line corners, curve ends and most intersection points.
std::optional<CurveIndex::Hit> CurveIndex::find(IntPoint p) const {
    if (points_.empty()) return std::nullopt;
    auto it = points_.find(key_of(p));
    if (it == points_.end()) return std::nullopt;
    return Hit{static_cast<std::uint32_t>(it->second >> 32), static_cast<std::uint32_t>(it->second)};
}

// Counts with the tolerance to_grid_into flattens with, so a limit checked beforehand matches the
// points made later.
std::size_t count_grid_points(const geom::Path& path, const GridScale& grid) {
    return count_flat_points(path, grid.tolerance);
}

// Reuses the storage in `out`: only the first `count` contours are valid afterwards, and later
// entries are leftovers. The index is added to, not cleared, so that several operands can share
// it.
void to_grid_into(const geom::Path& path, const GridScale& grid, CurveIndex& index, GridContours& out) {
    out.count = 0;
    geom::Point start;
    geom::Point current;
    // The contour under way is the one after the finished ones.
    auto building = [&]() -> ClipperLib::Path& {
        // May move the contours, so the current one is fetched again through this lambda rather
        // than kept by reference across finish().
        if (out.count == out.contours.size()) out.contours.emplace_back();
        return out.contours[out.count];
    };
    building().clear();
    auto finish = [&] {
        // A contour with fewer than 3 points has no area; its slot is cleared and used for the
        // next one.
        if (building().size() >= 3) ++out.count;
        building().clear();
    };
    // After a close, drawing may go on without a move. The new contour then begins at `current`,
    // which the close set back to the subpath's start.
    auto begin_if_empty = [&] {
        ClipperLib::Path& b = building();
        if (b.empty()) b.push_back(to_int(current, grid));
    };
    auto add_curve = [&](const geom::PathSeg& seg, std::size_t n, auto&& eval_at) {
        begin_if_empty();
        ClipperLib::Path& b = building();
        const IntPoint s = b.back();
        const IntPoint e = to_int(geom::end_point(seg), grid);
        const auto steps = static_cast<std::uint32_t>(n);
        const std::uint32_t id = index.add_curve(seg, steps, s, e);
        // Only inner points are indexed, because a curve's ends are shared with its neighbours.
        // With 4 steps, the points at t = 0.25, 0.5 and 0.75 are entered as steps 1, 2 and 3; a
        // curve of one step enters none and comes back as a line.
        for (std::uint32_t i = 1; i < steps; ++i) {
            const IntPoint p = to_int(eval_at(static_cast<double>(i) / steps), grid);
            index.add_point(p, id, i);
            b.push_back(p);
        }
        b.push_back(e);
    };
    for (const geom::PathEl& el : path.els) {
        // The case numbers are positions in the PathEl variant: move, line, quad, cubic, then
        // close as the default. Reordering the variant breaks this switch.
        switch (el.index()) {
            case 0:
                finish();
                start = current = std::get<geom::MoveTo>(el).p;
                building().push_back(to_int(current, grid));
                break;
            case 1:
                begin_if_empty();
                current = std::get<geom::LineTo>(el).p;
                building().push_back(to_int(current, grid));
                break;
            case 2: {
                const auto& e = std::get<geom::QuadTo>(el);
                const geom::QuadBez q{current, e.c, e.p};
                add_curve(q, curve_steps(q, grid.tolerance), [&](double t) { return geom::eval(q, t); });
                current = e.p;
                break;
            }
            case 3: {
                const auto& e = std::get<geom::CubicTo>(el);
                const geom::CubicBez c{current, e.c1, e.c2, e.p};
                add_curve(c, curve_steps(c, grid.tolerance), [&](double t) { return geom::eval(c, t); });
                current = e.p;
                break;
            }
            default:
                finish();
                current = start;
                break;
        }
    }
    // Keeps a last subpath that has no close; contours count as closed on the grid.
    finish();
}

ClipperLib::Paths to_grid(const geom::Path& path, const GridScale& grid, CurveIndex& index) {
    GridContours made;
    to_grid_into(path, grid, index, made);
    // Cuts off the slot for the contour under way, which finish() leaves empty behind the finished
    // ones.
    made.contours.resize(made.count);
    return std::move(made.contours);
}

namespace {

// Rebuilds curve portions along one contour.
class ContourBuilder {
  public:
    ContourBuilder(const ClipperLib::Path& contour, const GridScale& grid, const CurveIndex& index)
        : c_(contour), grid_(grid), index_(index), n_(contour.size()) {}

    // The pen stands at vertex i at the top of each turn. curve_run either draws on from there and
    // reports how far it got, or draws nothing and the edge becomes a line.
    void run(geom::Path& out) {
        if (n_ < 3) return;
        // Start where no curve passes, so that no run wraps past the start.
        if (!index_.empty()) {
            // If every vertex is an inner curve point, the start stays at vertex 0, and a curve
            // passing through it may come back in two pieces.
            for (std::size_t j = 0; j < n_; ++j) {
                if (!index_.find(c_[j])) {
                    s_ = j;
                    break;
                }
            }
        }
        out.move_to(to_point(at(0), grid_));
        std::size_t i = 0;
        while (i < n_) {
            const std::size_t used = index_.empty() ? 0 : curve_run(i, out);
            if (used > 0) {
                i += used;
                continue;
            }
            // The edge from the last vertex to the first is left to the close.
            if (i + 1 < n_) out.line_to(to_point(at(i + 1), grid_));
            ++i;
        }
        out.close();
    }

  private:
    IntPoint at(std::size_t i) const { return c_[(s_ + i) % n_]; }

    // The curve parameter of grid point x next to the flattened point at step `bound`: on the given side
    // of it (side 0: either) and within a couple of steps, so that a self-crossing curve never lends a cut
    // point its other parameter.
    std::optional<double> param_of(IntPoint x, std::uint32_t curve, std::uint32_t bound, int side) const {
        const CurveIndex::Curve& cv = index_.curve(curve);
        const double n = cv.steps;
        const double b = bound / n;
        auto on_side = [&](double t) { return side == 0 || (side < 0 ? t <= b : t >= b); };
        // A point that was flattened from this curve has its exact parameter already, so no search
        // is needed.
        if (auto h = index_.find(x); h && h->curve == curve) {
            const double t = h->step / n;
            return on_side(t) ? std::optional(t) : std::nullopt;
        }
        if (x == cv.start && on_side(0.0)) return 0.0;
        if (x == cv.end && on_side(1.0)) return 1.0;
        constexpr std::uint32_t kWindow = 2;
        // For bound 5 of 16 steps, side -1 searches 3/16 to 5/16, side 1 searches 5/16 to 7/16,
        // and side 0 covers both.
        const std::uint32_t lo_step = side > 0 ? bound : (bound > kWindow ? bound - kWindow : 0);
        const std::uint32_t hi_step = side < 0 ? bound : std::min(bound + kWindow, cv.steps);
        const double lo = lo_step / n;
        const double hi = hi_step / n;
        if (!(hi > lo)) return std::nullopt;
        // A cut point lies on a chord of the curve, so within the flattening tolerance of it.
        const geom::PathSeg part = geom::subsegment(cv.seg, lo, hi);
        const geom::Nearest near = geom::nearest(part, to_point(x, grid_), grid_.tolerance * 0.1);
        // The allowance covers flattening error and grid rounding. A point farther off belongs to
        // some other edge and must not extend this curve.
        const double limit = 2 * grid_.tolerance + 4 * grid_.inverse;
        if (!(near.distance_sq <= limit * limit)) return std::nullopt;
        // near.t runs over the searched part only, so it is mapped back to the whole curve.
        return lo + (hi - lo) * near.t;
    }

    // Emits the curve portion starting at vertex i when the vertices after it step along one curve;
    // returns how many vertices it advanced (0: none).
    std::size_t curve_run(std::size_t i, geom::Path& out) const {
        // Looks at vertex i + 1 rather than i, since a run usually begins at a curve end or a cut
        // point, which has no entry of its own.
        if (i + 1 >= n_) return 0;
        const auto first = index_.find(at(i + 1));
        if (!first) return 0;
        const std::uint32_t curve = first->curve;
        const CurveIndex::Curve& cv = index_.curve(curve);
        const double steps = cv.steps;
        std::uint32_t last_step = first->step;
        int dir = 0;
        std::size_t r = 1;
        while (i + r + 1 < n_) {
            const auto h = index_.find(at(i + r + 1));
            // The run ends at a vertex of another curve, without an entry, or where the steps turn
            // back. The sweep may follow a curve either way, so falling steps are as good as
            // rising ones.
            if (!h || h->curve != curve || h->step == last_step) break;
            const int d = h->step > last_step ? 1 : -1;
            if (dir != 0 && d != dir) break;
            dir = d;
            last_step = h->step;
            ++r;
        }
        const double first_t = first->step / steps;
        const double last_t = last_step / steps;
        // The start has to lie behind the first step as seen along the run, hence the opposite
        // side.
        std::optional<double> t0 = param_of(at(i), curve, first->step, -dir);
        if (!t0) return 0;
        // A single inner point shows no direction, so the start decides: 0.25 before a point at
        // 0.5 means forward.
        if (dir == 0) dir = *t0 <= first_t ? 1 : -1;
        double t1 = last_t;
        std::size_t used = r;
        // Tries to take in the vertex after the run as well, which may be the curve's end or a
        // cut. With 4 steps and the vertices start, step 1, step 2, cut at 0.6, r is 2 and the
        // piece covers 0 to 0.6, using 3 vertices. at() wraps, so this vertex may be the contour's
        // first.
        if (auto te = param_of(at(i + r + 1), curve, last_step, dir)) {
            t1 = *te;
            used = r + 1;
        }
        // A piece of no length is refused, and the caller draws a line instead.
        if (std::fabs(t1 - *t0) < 1e-12) return 0;
        geom::PathSeg piece = geom::subsegment(cv.seg, *t0, t1);
        // The end comes from the grid vertex, not from the computed piece, so the curve meets
        // whatever continues from that vertex without a gap.
        const geom::Point p1 = to_point(at(i + used), grid_);
        if (const auto* q = std::get_if<geom::QuadBez>(&piece)) {
            out.quad_to(q->p1, p1);
        } else if (const auto* c = std::get_if<geom::CubicBez>(&piece)) {
            out.cubic_to(c->p1, c->p2, p1);
        } else {
            out.line_to(p1);
        }
        return used;
    }

    const ClipperLib::Path& c_;
    const GridScale& grid_;
    const CurveIndex& index_;
    std::size_t n_;
    std::size_t s_ = 0;
};

}  // namespace

void append_contour(const ClipperLib::Path& contour, const GridScale& grid, const CurveIndex& index,
                    geom::Path& out) {
    ContourBuilder(contour, grid, index).run(out);
}

}  // namespace brendosta::pathops::detail
