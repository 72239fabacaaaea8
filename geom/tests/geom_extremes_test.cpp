// Coordinates, radii and tolerances far from 1: work stays bounded, output stays finite and the measures
// match the same geometry near the origin.

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geom/arc.h"
#include "geom/bezier.h"
#include "geom/fit.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"

namespace brendosta::geom {
namespace {

bool all_finite(const Path& path) {
    auto ok = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (const PathEl& el : path.els) {
        if (const auto* m = std::get_if<MoveTo>(&el); m && !ok(m->p)) return false;
        if (const auto* l = std::get_if<LineTo>(&el); l && !ok(l->p)) return false;
        if (const auto* q = std::get_if<QuadTo>(&el); q && !(ok(q->c) && ok(q->p))) return false;
        if (const auto* c = std::get_if<CubicTo>(&el); c && !(ok(c->c1) && ok(c->c2) && ok(c->p)))
            return false;
    }
    return true;
}

Path parse(const std::string& data) {
    auto path = parse_svg_path(data);
    EXPECT_TRUE(path.has_value()) << data;
    return path ? *path : Path{};
}

CubicBez scaled(const CubicBez& c, double s) {
    return {{c.p0.x * s, c.p0.y * s},
            {c.p1.x * s, c.p1.y * s},
            {c.p2.x * s, c.p2.y * s},
            {c.p3.x * s, c.p3.y * s}};
}

CubicBez moved(const CubicBez& c, Vec2 d) {
    return {c.p0 + d, c.p1 + d, c.p2 + d, c.p3 + d};
}

// Nearest distance by dense sampling: never below the true one.
double sampled_distance(const CubicBez& c, Point p, int n) {
    double best = INFINITY;
    for (int i = 0; i <= n; ++i) {
        Point q = eval(c, static_cast<double>(i) / n);
        best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
    }
    return best;
}

TEST(GeomExtremes, NearestOfAFarCurveEnds) {
    // Every squared distance overflows: the search used to split down to its depth limit everywhere.
    const CubicBez far{{1e200, 1e200}, {2e200, 1e200}, {2e200, 2e200}, {1e200, 2e200}};
    Nearest n = nearest(far, Point{5, 1000});
    EXPECT_EQ(n.t, 0);
    EXPECT_FALSE(n.distance_sq <= 1);
    // The answer does not depend on the scale: the same curve and point at ordinary sizes.
    for (double s : {1e-190, 1e-199, 1e100 * 1e8}) {
        Nearest m = nearest(scaled(far, s), Point{5 * s, 1000 * s});
        EXPECT_NEAR(m.t, n.t, 1e-6) << s;
    }
    // Near the largest doubles, where even the differences to the point overflow: the nearest point is
    // the middle of the curve, (DBL_MAX / 2, 0).
    const CubicBez huge{{-DBL_MAX, -DBL_MAX}, {DBL_MAX, -DBL_MAX}, {DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}};
    EXPECT_NEAR(nearest(huge, Point{DBL_MAX, 0}).t, 0.5, 1e-6);
    EXPECT_EQ(nearest(huge, Point{-DBL_MAX, 1}).t, 0);
}

TEST(GeomExtremes, NearestOnAStraightCubicWithBunchedHandles) {
    // Straight, but its handles sit on its end: the chord's parameter is not the curve's, so projecting
    // on the chord alone landed 0.71 away instead of 0.6875.
    const CubicBez c{{-2.375, 0.6875}, {0.6875, 0.6875}, {0.6875, 0.6875}, {0.6875, 0.6875}};
    for (double accuracy : {1e-12, 0.01}) {
        Nearest n = nearest(c, Point{0.5, 0}, accuracy);
        EXPECT_NEAR(std::sqrt(n.distance_sq), 0.6875, accuracy + 1e-9) << accuracy;
        EXPECT_NEAR(eval(c, n.t).x, 0.5, 1e-3) << accuracy;
    }
}

TEST(GeomExtremes, NearestBelowTheSpacingOfDoubles) {
    // An accuracy of 0.01 at coordinates of 1e16 (spacing 2) cannot be met; the search gives the best it
    // can reach instead of chasing it for seconds.
    const CubicBez c{{-1e16, 0}, {-1e16, 1e16}, {1e16, 1e16}, {1e16, 0}};
    const Point p{1e15, 3e15};
    Nearest n = nearest(c, p, 0.01);
    double sampled = sampled_distance(c, p, 20000);
    EXPECT_LE(std::sqrt(n.distance_sq), sampled * (1 + 1e-12));
    EXPECT_GE(std::sqrt(n.distance_sq), sampled * (1 - 1e-6));
    Point at = eval(c, n.t);
    EXPECT_NEAR(std::hypot(at.x - p.x, at.y - p.y), std::sqrt(n.distance_sq), 1e3);
}

TEST(GeomExtremes, ArcLengthFarFromTheOrigin) {
    const CubicBez at_origin{{0, 0}, {1, 1}, {2, -1}, {3, 0}};
    const double expected = arc_length(at_origin);
    EXPECT_NEAR(expected, 3.274804, 1e-6);
    for (double offset : {1e6, 1e12, -1e12}) {
        CubicBez c = moved(at_origin, {offset, offset});
        EXPECT_NEAR(arc_length(c), expected, 1e-5) << offset;
    }
    // The inverse at 1e14 gives the parameters it gives at the origin (and used to take a second a call).
    CubicBez c14 = moved(at_origin, {1e14, 1e14});
    for (double length : {0.5, 1.5, 3.0}) {
        double t = inv_arc_length(c14, length);
        EXPECT_NEAR(t, inv_arc_length(at_origin, length), 1e-6) << length;
        EXPECT_NEAR(arc_length(subsegment(at_origin, 0, t)), length, 1e-5) << length;
    }
}

TEST(GeomExtremes, ArcsWithHugeOrTinyRadii) {
    // A radius near the largest double used to give thousands of cubics (31 bytes into 4097 elements).
    Path blown = parse("M0 0 a1.6e308 1.6e308 0 0 1 1 1");
    EXPECT_LE(blown.els.size(), 5u);
    EXPECT_TRUE(all_finite(blown));

    // A chord negligible against the radii draws as the nearly straight arc it is: no half ellipse far
    // from both points, no semicircle between points 1e-200 apart.
    struct Case {
        std::string data;
        Rect within;
        Point end;
    };
    const Case cases[] = {
        {"M0 0 A1e200 1e200 0 0 1 1 1", {0, 0, 1, 1}, {1, 1}},
        {"M0 0 a1.6e308 1.6e308 0 0 1 1 1", {0, 0, 1, 1}, {1, 1}},
        {"M0 0 A15 15 0.001 0 1 0 1e-200", {0, 0, 0, 1e-200}, {0, 1e-200}},
        // Radii scaled up to reach: a half ellipse 1e-300 wide.
        {"M0 0 A1e-300 1e300 0 0 1 1 0", {0, -1e-9, 1, 1e-9}, {1, 0}},
    };
    for (const Case& k : cases) {
        Path p = parse(k.data);
        ASSERT_TRUE(all_finite(p)) << k.data;
        std::optional<Rect> box = bounding_box(p);
        ASSERT_TRUE(box) << k.data;
        EXPECT_GE(box->x0, k.within.x0 - 1e-9) << k.data;
        EXPECT_GE(box->y0, k.within.y0 - 1e-9) << k.data;
        EXPECT_LE(box->x1, k.within.x1 + 1e-9) << k.data;
        EXPECT_LE(box->y1, k.within.y1 + 1e-9) << k.data;
        const PathEl& last = p.els.back();
        Point end =
            std::holds_alternative<CubicTo>(last) ? std::get<CubicTo>(last).p : std::get<LineTo>(last).p;
        EXPECT_EQ(end, k.end) << k.data;
    }

    // Radii and end points near the largest doubles, with every flag: never a non-finite point.
    const std::string m = "1.7976931348623157e308";
    for (const std::string& data : std::vector<std::string>{
             "M0 0 A" + m + " " + m + " 0 1 1 1 1", "M0 0 A" + m + " " + m + " 45 1 0 -1 1",
             "M-1e308 0 A" + m + " " + m + " 30 1 0 1e308 0", "M-1e308 -1e308 A1 1 0 1 1 1e308 1e308",
             "M-1e308 0 A" + m + " 1e-300 10 0 1 1e308 1e308", "M0 0 A1e-320 1e-320 0 1 1 1e-310 0"}) {
        Path p = parse(data);
        EXPECT_TRUE(all_finite(p)) << data;
        EXPECT_LE(p.els.size(), 64u) << data;
    }
}

TEST(GeomExtremes, ArcsPastTheRangeOfDoubles) {
    // A half circle of radius 1.27e308 about x = 9e307 reaches past the largest double on its way.
    const SvgArc svg{{DBL_MAX, 1e-9}, {1e-9, DBL_MAX}, {121.46875, 121.46875}, 121.46875, false, false};
    std::optional<Arc> arc = arc_from_svg(svg);
    ASSERT_TRUE(arc);
    for (double tolerance : {1e-12, 0.01, 100.0}) {
        Path path;
        path.move_to(svg.from);
        append_arc(path, *arc, tolerance);
        EXPECT_TRUE(all_finite(path)) << tolerance;
        EXPECT_LE(path.els.size(), 2u) << tolerance;
    }
    // An ellipse about the origin of radius DBL_MAX still fits: its cubics' handles must too.
    EXPECT_TRUE(all_finite(ellipse_to_path({0, 0}, {DBL_MAX, DBL_MAX}, 0.3, 0.01)));
}

TEST(GeomExtremes, HalfCircleAtAnyScale) {
    // Dimensionless centre terms: the same half circle at radii from 1e-150 to 1e150.
    for (double s : {1e-150, 1e-20, 1.0, 1e20, 1e150}) {
        std::optional<Arc> arc = arc_from_svg(SvgArc{{0, 0}, {2 * s, 0}, {s, s}, 0, false, true});
        ASSERT_TRUE(arc) << s;
        EXPECT_NEAR(arc->center.x / s, 1, 1e-12) << s;
        EXPECT_NEAR(arc->center.y / s, 0, 1e-12) << s;
        EXPECT_NEAR(std::abs(arc->sweep_angle), M_PI, 1e-12) << s;
    }
}

TEST(GeomExtremes, ReflectionsPastTheLargestDouble) {
    // The reflected control point of S and T lies twice as far out as the last one: refused like a
    // relative step past the range, never an infinite point.
    for (const char* data : {"M0 0 Q-1.7e308 0 1.7e308 0 T0 0", "M0 0 C0 0 -1.7e308 0 1.7e308 0 S0 0 1 1",
                             "M0 0 t00 1-.1 0 t006e31.6e308 1.6e308 1 0 0 13 0 0 0 10 1 0 0  10 1 0 0 1"}) {
        auto path = parse_svg_path(data);
        ASSERT_FALSE(path) << data;
        EXPECT_NE(path.error().message.find("number out of range"), std::string::npos) << data;
    }
    // Reflections within the range still read.
    EXPECT_TRUE(parse_svg_path("M0 0 Q-1e307 0 1e307 0 T0 0"));
}

TEST(GeomExtremes, TightBoxNearTheLargestDouble) {
    // The derivative's coefficients overflow unless scaled first; the extreme at t = 1/3 was missed.
    const CubicBez c{{5e-324, 5e-324}, {DBL_MAX, 5e-324}, {0, 0}, {0, 0}};
    Rect box = bounding_box(c);
    for (int i = 0; i <= 30; ++i) {
        Point q = eval(c, i / 30.0);
        EXPECT_LE(q.x, box.x1) << i;
        EXPECT_GE(q.x, box.x0) << i;
    }
    EXPECT_NEAR(box.x1 / DBL_MAX, 4.0 / 9, 1e-12);
    const QuadBez q{{-DBL_MAX, 0}, {DBL_MAX, 1}, {-DBL_MAX, 2}};
    EXPECT_NEAR(bounding_box(q).x1 / DBL_MAX, 0, 1e-12);
    EXPECT_EQ(bounding_box(q).x0, -DBL_MAX);
}

TEST(GeomExtremes, SimplifyWithASubnormalTangent) {
    Path p = simplify_path(parse("M0,0 C2,0 -0,1.7e-313 0,0"), 0);
    EXPECT_FALSE(p.els.empty());
    EXPECT_TRUE(all_finite(p));
}

TEST(GeomExtremes, SimplifyNearTheLargestDouble) {
    // The fitted handles of lines reaching the largest doubles overflow: such a subpath stays as it was.
    Path p;
    p.line_to({-1.4568159901474629e144, DBL_MAX});
    p.line_to({DBL_MAX, DBL_MAX});
    p.line_to({2e-322, 0});
    Path s = simplify_path(p, 0.25);
    EXPECT_TRUE(all_finite(s));
    EXPECT_FALSE(s.els.empty());
}

TEST(GeomExtremes, ControlBoxHoldsTheImplicitStart) {
    const Path cases[] = {
        Path{{LineTo{{-1, -0.015625}}}},
        Path{{ClosePath{}, CubicTo{{2, 3}, {4, 5}, {6, 7}}}},
        Path{{QuadTo{{-3, 4}, {5, 6}}, MoveTo{{10, 10}}, LineTo{{11, 12}}}},
    };
    for (const Path& p : cases) {
        std::optional<Rect> tight = bounding_box(p);
        std::optional<Rect> loose = control_box(p);
        ASSERT_TRUE(tight && loose);
        EXPECT_LE(loose->x0, tight->x0);
        EXPECT_LE(loose->y0, tight->y0);
        EXPECT_GE(loose->x1, tight->x1);
        EXPECT_GE(loose->y1, tight->y1);
        EXPECT_TRUE(loose->contains({0, 0}));
    }
    // A path that starts with a move has no implicit start.
    EXPECT_EQ(control_box(Path{{MoveTo{{5, 5}}, LineTo{{6, 7}}}}), (Rect{5, 5, 6, 7}));
}

}  // namespace
}  // namespace brendosta::geom

namespace brendosta::geom {
namespace {

// An arc that cannot be drawn ends in a line only when its end is a number.
TEST(GeomExtremes, UndrawableArcWithAnEndPastTheRangeAddsNothing) {
    const double m = std::numeric_limits<double>::max();
    Path path;
    path.move_to({0, 0});
    append_arc(path, Arc{{m, m}, {m, m}, 0, std::nan(""), 0}, 0.1);
    EXPECT_EQ(path.els.size(), 1u);
}

}  // namespace
}  // namespace brendosta::geom
