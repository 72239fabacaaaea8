// Curve geometry on any numbers: bounded work (libFuzzer's time limit catches a hang), finite results for
// finite input, and each measure checked against a cheap independent one.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/path_checks.h"
#include "geom/arc.h"
#include "geom/bezier.h"
#include "geom/fit.h"
#include "geom/path_ops.h"

using namespace brendosta::geom;
using brendosta::fuzz::ByteSource;

namespace {

using brendosta::fuzz::all_finite;
using brendosta::fuzz::finite_point;

// One run picks a tolerance, then sends the rest of the input to one of three tests: a single
// cubic, arcs with ellipses and rounded rectangles, or a path of mixed elements. The cubic and the
// path may hold NaN or infinite numbers. They still go through each function there, but most value
// checks wait until all the points are finite. The arc test has no such condition on its finite
// check.
double magnitude(const CubicBez& c) {
    double m = 0;
    for (Point q : {c.p0, c.p1, c.p2, c.p3})
        m = std::max({m, std::abs(q.x), std::abs(q.y)});
    return m;
}

void curve(const CubicBez& c, Point p, double accuracy) {
    // NaN loses each comparison inside std::max and so drops out of mag. The magnitude limits
    // below can't reveal it, which is why ok is tested next to them.
    const bool ok = finite_point(c.p0) && finite_point(c.p1) && finite_point(c.p2) && finite_point(c.p3) &&
                    finite_point(p);
    const double mag = std::max({magnitude(c), std::abs(p.x), std::abs(p.y)});

    Nearest n = nearest(c, p, accuracy);
    FUZZ_CHECK(n.t >= 0 && n.t <= 1, "the nearest parameter lies on the curve");
    // Below 1e150 a squared distance stays near 1e301 at most, inside the range of double. At
    // 1e155 the square would overflow to infinity and the comparison would mean nothing.
    if (ok && mag < 1e150) {
        // No sample of the curve is nearer than the answer, give or take the accuracy.
        double sampled = INFINITY;
        for (int i = 0; i <= 32; ++i) {
            Point q = eval(c, i / 32.0);
            sampled = std::min(sampled, std::hypot(q.x - p.x, q.y - p.y));
        }
        // The accuracy has a floor, as rounding alone can exceed 1e-12. With accuracy 1e-12 and
        // mag 1000 the slack is 1e-9 + 1e-9 = 2e-9.
        const double slack = std::max(accuracy, 1e-9) + mag * 1e-12;
        FUZZ_CHECK(std::sqrt(n.distance_sq) <= sampled + slack, "no sample is nearer than the nearest point");
    }

    if (ok) {
        Rect box = bounding_box(c);
        const double pad = mag * 1e-12 + 1e-300;  // evaluation rounds, subnormals included
        for (int i = 0; i <= 16; ++i) {
            Point q = eval(c, i / 16.0);
            // No magnitude limit guards this block, so huge finite control points may overflow
            // during evaluation. Such samples say nothing about the box.
            if (!finite_point(q)) continue;
            FUZZ_CHECK(
                q.x >= box.x0 - pad && q.x <= box.x1 + pad && q.y >= box.y0 - pad && q.y <= box.y1 + pad,
                "the tight box holds the curve");
        }
    }

    const double length = arc_length(c);
    if (ok && mag < 1e150) {
        const double chord = std::hypot(c.p3.x - c.p0.x, c.p3.y - c.p0.y);
        const double poly = std::hypot(c.p1.x - c.p0.x, c.p1.y - c.p0.y) +
                            std::hypot(c.p2.x - c.p1.x, c.p2.y - c.p1.y) +
                            std::hypot(c.p3.x - c.p2.x, c.p3.y - c.p2.y);
        FUZZ_CHECK(std::isfinite(length), "a finite curve has a finite length");
        // The mag term covers digits lost far from the origin: a curve one unit long near 1e9 gets
        // about 1e-4 from it, far more than the other two terms give.
        const double slack = 1e-6 + poly * 1e-9 + mag * 1e-13;
        FUZZ_CHECK(length >= chord - slack && length <= poly + slack, "length between chord and polygon");
        const double t = inv_arc_length(c, 0.5 * length);
        FUZZ_CHECK(t >= 0 && t <= 1, "the inverse length is a parameter");
    }

    // The line runs through the curve's own start, so a crossing right at the end of the parameter
    // range is the usual case. No hits at all also passes.
    for (const LineIntersection& hit : intersect_line(c, Line{p, c.p0})) {
        FUZZ_CHECK(hit.segment_t >= 0 && hit.segment_t <= 1, "crossings lie on the curve");
    }
    (void)winding(PathSeg{c}, p);
}

void arcs(ByteSource& in, double tolerance) {
    // Braced initialisers are evaluated left to right, so the input bytes reach the fields in a
    // fixed order.
    SvgArc svg{{in.number(), in.number()}, {in.number(), in.number()},
               {in.number(), in.number()}, in.number(),
               in.byte() % 2 == 1,         in.byte() % 2 == 1};
    Path path;
    path.move_to(svg.from);
    if (auto arc = arc_from_svg(svg)) {
        append_arc(path, *arc, tolerance);
        FUZZ_CHECK(path.els.size() <= 4200, "an arc is a bounded number of cubics");
    } else {
        // With no arc to append, the path still reaches the end point by a straight line, as SVG
        // asks for a zero radius.
        path.line_to(svg.to);
    }
    FUZZ_CHECK(all_finite(path), "finite arc in, finite cubics out");

    Path e = ellipse_to_path({in.number(), in.number()}, {in.number(), in.number()}, in.number(), tolerance);
    FUZZ_CHECK(e.els.size() <= 4200, "an ellipse is a bounded number of cubics");
    Rect r{in.number(), in.number(), in.number(), in.number()};
    Path rr = rounded_rect_to_path(r, {in.number(), in.number(), in.number(), in.number()}, tolerance);
    // Four corners may each use the full arc bound, with 8 elements to spare: 16,808 in all.
    FUZZ_CHECK(rr.els.size() <= 4 * 4200 + 8, "a rounded rectangle is a bounded number of cubics");
}

void paths(ByteSource& in, double tolerance) {
    Path path;
    const std::size_t n = 1 + in.below(8);
    bool ok = true;
    // Nothing forces a move_to first, so paths that open with a line, a curve or a close are
    // tested too.
    for (std::size_t i = 0; i < n; ++i) {
        auto pt = [&] {
            Point q{in.number(true), in.number(true)};
            ok = ok && finite_point(q);
            return q;
        };
        switch (in.below(5)) {
            case 0:
                path.move_to(pt());
                break;
            case 1:
                path.line_to(pt());
                break;
            case 2: {
                // Control points go into locals first because C++ leaves the order of function
                // arguments open. Two pt() calls in one argument list could swap the points
                // between compilers.
                Point c = pt();
                path.quad_to(c, pt());
                break;
            }
            case 3: {
                Point c1 = pt();
                Point c2 = pt();
                path.cubic_to(c1, c2, pt());
                break;
            }
            default:
                path.close();
                break;
        }
    }
    auto tight = bounding_box(path);
    auto loose = control_box(path);
    FUZZ_CHECK(tight.has_value() == loose.has_value(), "both boxes exist together");
    if (ok && tight) {
        // These comparisons are exact, without the padding used for the single cubic. Rounding
        // that pushes the tight box even one bit past the control points fails here.
        FUZZ_CHECK(loose->x0 <= tight->x0 && loose->y0 <= tight->y0 && loose->x1 >= tight->x1 &&
                       loose->y1 >= tight->y1,
                   "the control box holds the tight box");
    }
    (void)signed_area(path);
    (void)perimeter(path, tolerance);
    Path simple = simplify_path(path, tolerance);
    if (ok) FUZZ_CHECK(all_finite(simple), "finite path in, finite simplified path out");
    std::size_t flat = 0;
    // The number of flattened lines grows roughly with one over the square root of the tolerance,
    // so 1e-12 would cost some 30,000 times as many as this floor of 1e-3.
    flatten(path, std::max(tolerance, 1e-3), [&](const PathEl&) { ++flat; });
    if (ok) FUZZ_CHECK(all_finite(reversed(path)), "reversing keeps points finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    // The table's order and length decide what a saved input means: adding an entry changes the
    // tolerance that old inputs select.
    static constexpr double kTolerances[] = {0.01, 1, 1e-6, 0.25, 1e-12, 100};
    const double tolerance = kTolerances[in.below(std::size(kTolerances))];
    switch (in.below(3)) {
        case 0: {
            CubicBez c{{in.number(true), in.number(true)},
                       {in.number(true), in.number(true)},
                       {in.number(true), in.number(true)},
                       {in.number(true), in.number(true)}};
            curve(c, {in.number(true), in.number(true)}, tolerance);
            break;
        }
        case 1:
            arcs(in, tolerance);
            break;
        default:
            paths(in, tolerance);
            break;
    }
    return 0;
}
