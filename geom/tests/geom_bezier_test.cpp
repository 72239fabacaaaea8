#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geom/bezier.h"
#include "geom/roots.h"

namespace brendosta::geom {
namespace {

double dist(Point a, Point b) {
    return (a - b).length();
}

const CubicBez kS{{0, 0}, {100, -80}, {-20, 120}, {90, 40}};     // S-shaped
const CubicBez kLoop{{0, 0}, {120, 100}, {-20, 100}, {100, 0}};  // self-crossing
const CubicBez kCusp{{0, 0}, {100, 100}, {0, 100}, {100, 0}};    // cusp in the middle
const CubicBez kKnee{{0, 0}, {0, 0}, {50, 50}, {50, 0}};         // zero tangent at the start
const CubicBez kFlat{{0, 0}, {10, 0}, {40, 0}, {50, 0}};         // straight, uneven speed

TEST(GeomBezier, DerivativeMatchesDifferences) {
    for (const CubicBez& c : {kS, kLoop, kKnee}) {
        for (double t : {0.1, 0.5, 0.77}) {
            double h = 1e-6;
            Vec2 num = (eval(c, t + h) - eval(c, t - h)) * (1 / (2 * h));
            Vec2 d = deriv(c, t);
            EXPECT_NEAR(d.x, num.x, 1e-5);
            EXPECT_NEAR(d.y, num.y, 1e-5);
        }
    }
    EXPECT_EQ(eval(kS, 0), kS.p0);
    EXPECT_EQ(eval(kS, 1), kS.p3);
}

TEST(GeomBezier, ArcLengthKnownValues) {
    // y = x^2 on [0, 1] as a quadratic; the length has a closed form.
    QuadBez parabola{{0, 0}, {0.5, 0}, {1, 1}};
    double exact = (2 * std::sqrt(5.0) + std::asinh(2.0)) / 4;
    EXPECT_NEAR(arc_length(parabola), exact, 1e-6);
    EXPECT_NEAR(arc_length(kFlat), 50, 1e-6);
    EXPECT_EQ(arc_length(Line{{0, 0}, {3, 4}}), 5);
    // Scaled up, the accuracy stays absolute.
    QuadBez big{{0, 0}, {500, 0}, {1000, 1000}};
    EXPECT_NEAR(arc_length(big), exact * 1000, 1e-6);
}

TEST(GeomBezier, ArcLengthAgreesWithFineFlattening) {
    for (const CubicBez& c : {kS, kLoop, kCusp, kKnee}) {
        double sum = 0;
        const int n = 200000;
        for (int i = 0; i < n; ++i)
            sum += dist(eval(c, double(i) / n), eval(c, double(i + 1) / n));
        EXPECT_NEAR(arc_length(c), sum, 1e-5);
    }
}

TEST(GeomBezier, InverseArcLengthAgreesTo1e6) {
    for (const CubicBez& c : {kS, kLoop, kCusp, kKnee, kFlat}) {
        double total = arc_length(c);
        for (double frac : {0.001, 0.1, 0.25, 0.5, 0.6180339, 0.9, 0.999}) {
            double s = total * frac;
            double t = inv_arc_length(c, s);
            EXPECT_NEAR(arc_length(subsegment(c, 0, t)), s, 1e-6) << "fraction " << frac;
        }
    }
}

TEST(GeomBezier, InverseArcLengthEnds) {
    EXPECT_EQ(inv_arc_length(kS, 0), 0);
    EXPECT_EQ(inv_arc_length(kS, -3), 0);
    EXPECT_EQ(inv_arc_length(kS, std::nan("")), 0);
    EXPECT_EQ(inv_arc_length(kS, 1e9), 1);
    EXPECT_EQ(inv_arc_length(kS, arc_length(kS)), 1);
    EXPECT_DOUBLE_EQ(inv_arc_length(PathSeg{Line{{0, 0}, {10, 0}}}, 2.5), 0.25);
}

TEST(GeomBezier, SubsegmentTracesTheSameCurve) {
    CubicBez part = subsegment(kS, 0.2, 0.7);
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        EXPECT_LT(dist(eval(part, u), eval(kS, 0.2 + 0.5 * u)), 1e-9);
    }
    CubicBez back = subsegment(kS, 0.7, 0.2);
    EXPECT_LT(dist(eval(back, 0), eval(kS, 0.7)), 1e-9);
    EXPECT_LT(dist(eval(back, 0.25), eval(kS, 0.575)), 1e-9);
    QuadBez q{{0, 0}, {5, 10}, {10, 0}};
    QuadBez qp = subsegment(q, 0.25, 0.5);
    EXPECT_LT(dist(eval(qp, 0.5), eval(q, 0.375)), 1e-12);
    auto [a, b] = split(kS, 0.3);
    EXPECT_EQ(a.p3, b.p0);
    EXPECT_LT(dist(eval(b, 0.5), eval(kS, 0.65)), 1e-9);
}

TEST(GeomBezier, TightBoundingBox) {
    for (const CubicBez& c : {kS, kLoop, kCusp, kKnee}) {
        Rect box = bounding_box(c);
        Rect sampled = Rect::from_points(c.p0, c.p0);
        for (int i = 0; i <= 10000; ++i)
            sampled = sampled.union_with(eval(c, i / 10000.0));
        EXPECT_NEAR(box.x0, sampled.x0, 1e-6);
        EXPECT_NEAR(box.y0, sampled.y0, 1e-6);
        EXPECT_NEAR(box.x1, sampled.x1, 1e-6);
        EXPECT_NEAR(box.y1, sampled.y1, 1e-6);
    }
    // Control points do not count: the arch peaks at half its control height.
    Rect q = bounding_box(QuadBez{{0, 0}, {5, 10}, {10, 0}});
    EXPECT_EQ(q, (Rect{0, 0, 10, 5}));
}

TEST(GeomBezier, SegmentAreaMatchesAcrossDegrees) {
    QuadBez q{{1, 2}, {7, -3}, {4, 9}};
    EXPECT_NEAR(signed_area(PathSeg{q}), signed_area(PathSeg{to_cubic(q)}), 1e-12);
    Line l{{1, 2}, {4, 9}};
    EXPECT_NEAR(signed_area(PathSeg{l}), signed_area(PathSeg{to_cubic(l)}), 1e-12);
}

TEST(GeomBezier, NearestWithinAccuracy) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-60, 160);
    for (const CubicBez& c : {kS, kLoop, kCusp, kKnee}) {
        for (int k = 0; k < 40; ++k) {
            Point p{coord(rng), coord(rng)};
            double brute = 1e300;
            for (int i = 0; i <= 20000; ++i)
                brute = std::min(brute, dist(eval(c, i / 20000.0), p));
            Nearest n = nearest(c, p, 0.01);
            double got = std::sqrt(n.distance_sq);
            EXPECT_LE(got, brute + 0.01);
            EXPECT_GE(got, brute - 1e-3);  // it is a real point of the curve
            EXPECT_NEAR(dist(eval(c, n.t), p), got, 1e-9);
        }
    }
    QuadBez q{{0, 0}, {50, 100}, {100, 0}};
    Nearest top = nearest(q, Point{50, 80});
    EXPECT_NEAR(top.t, 0.5, 1e-3);
    EXPECT_NEAR(std::sqrt(top.distance_sq), 30, 0.01);
    Nearest line = nearest(Line{{0, 0}, {10, 0}}, Point{20, 5});
    EXPECT_EQ(line.t, 1);
    EXPECT_EQ(line.distance_sq, 125);
}

TEST(GeomBezier, CubicLineIntersection) {
    // An S-curve crossed by its middle line three times.
    CubicBez s{{0, 0}, {50, 100}, {50, -100}, {100, 0}};
    auto hits = intersect_line(s, Line{{0, 0}, {100, 0}});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].segment_t, 0, 1e-12);
    EXPECT_NEAR(hits[1].segment_t, 0.5, 1e-12);
    EXPECT_NEAR(hits[2].segment_t, 1, 1e-12);
    EXPECT_NEAR(hits[1].line_t, 0.5, 1e-12);
    // The line is infinite: parameters beyond [0, 1] are reported.
    auto far = intersect_line(s, Line{{40, -100}, {40, -90}});
    ASSERT_EQ(far.size(), 1u);
    Point at = eval(s, far[0].segment_t);
    EXPECT_NEAR(at.x, 40, 1e-9);
    EXPECT_NEAR(far[0].line_t, (at.y + 100) / 10, 1e-9);
    EXPECT_TRUE(intersect_line(s, Line{{0, 200}, {100, 200}}).empty());
    EXPECT_TRUE(intersect_line(s, Line{{5, 5}, {5, 5}}).empty());
    EXPECT_TRUE(intersect_line(kFlat, Line{{0, 0}, {1, 0}}).empty());  // lying along the line
}

TEST(GeomBezier, WindingOfSegmentsIsHalfOpen) {
    // Two lines meeting at a vertex on the ray's height count once.
    Line up1{{10, 10}, {10, 0}};
    Line up2{{10, 0}, {10, -10}};
    Point p{0, 0};
    EXPECT_EQ(winding(PathSeg{up1}, p) + winding(PathSeg{up2}, p), -1);
    EXPECT_EQ(winding(PathSeg{Line{{10, -10}, {10, 10}}}, p), 1);
    EXPECT_EQ(winding(PathSeg{Line{{-10, -10}, {-10, 10}}}, p), 0);  // left of the point
    // An arch through the ray twice cancels; a point under its peak sees one crossing.
    CubicBez arch{{0, 0}, {0, -40}, {40, -40}, {40, 0}};
    EXPECT_EQ(winding(PathSeg{arch}, Point{-10, -10}), 0);
    EXPECT_EQ(winding(PathSeg{arch}, Point{20, -10}), 1);  // the falling half runs toward +y
}

TEST(GeomRoots, Solvers) {
    Roots r = solve_cubic(-6, 11, -6, 1);  // (x-1)(x-2)(x-3)
    ASSERT_EQ(r.n, 3);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[1], 2, 1e-12);
    EXPECT_NEAR(r[2], 3, 1e-12);
    Roots deg = solve_cubic(-2, 1, 0, 0);  // falls back to linear
    ASSERT_EQ(deg.n, 1);
    EXPECT_EQ(deg[0], 2);
    Roots q = solve_quadratic(1, 0, 1);
    EXPECT_EQ(q.n, 0);
    Roots dbl = solve_quadratic(1, -2, 1);
    ASSERT_EQ(dbl.n, 1);
    EXPECT_EQ(dbl[0], 1);
    EXPECT_EQ(solve_cubic(0, 0, 0, 0).n, 0);
    Roots one = solve_cubic(-1, 0, 0, 1);
    ASSERT_EQ(one.n, 1);
    EXPECT_NEAR(one[0], 1, 1e-12);
}

TEST(GeomRoots, CubicRootsFromFactors) {
    // k (x - r0)(x - r1)(x - r2) over many scales of k and of the roots.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int trial = 0; trial < 2000; ++trial) {
        double scale = std::pow(10.0, std::uniform_int_distribution<int>(-3, 6)(rng));
        double r[3] = {unit(rng) * scale, unit(rng) * scale, unit(rng) * scale};
        std::sort(r, r + 3);
        if (r[1] - r[0] < 1e-3 * scale || r[2] - r[1] < 1e-3 * scale) continue;
        double k = std::pow(10.0, std::uniform_int_distribution<int>(-8, 8)(rng)) * (trial % 2 ? 1 : -1);
        double c3 = k;
        double c2 = -k * (r[0] + r[1] + r[2]);
        double c1 = k * (r[0] * r[1] + r[0] * r[2] + r[1] * r[2]);
        double c0 = -k * r[0] * r[1] * r[2];
        Roots got = solve_cubic(c0, c1, c2, c3);
        ASSERT_EQ(got.n, 3) << trial;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], r[i], 1e-9 * scale) << trial;
    }
}

TEST(GeomRoots, TinyLeadingCoefficientKeepsTheQuadraticRoots) {
    // x^2 - 2 plus a cubic term too small to matter near the roots, as rounding leaves on a curve that
    // is really a quadratic.
    for (double c3 : {1e-300, 1e-17, 1e-12, 1e-9, 1e-6}) {
        Roots r = solve_cubic(-2, 0, 1, c3);
        std::vector<double> small;
        for (double x : r) {
            if (std::abs(x) < 10) small.push_back(x);
        }
        ASSERT_EQ(small.size(), 2u) << c3;
        for (double x : small)
            EXPECT_NEAR(((c3 * x + 1) * x) * x - 2, 0, 1e-12) << c3;
    }
    // The touching root of (x - 1)^2 (x - 5) is found once.
    Roots touch = solve_cubic(-5, 11, -7, 1);
    ASSERT_EQ(touch.n, 2);
    EXPECT_NEAR(touch[0], 1, 1e-7);
    EXPECT_NEAR(touch[1], 5, 1e-12);
    EXPECT_EQ(solve_cubic(std::nan(""), 1, 1, 1).n, 0);
}

TEST(GeomBezier, LineCrossingsOfANearlyQuadraticCubic) {
    // A quadratic raised to a cubic, one handle nudged: the cubic coefficient is all but zero.
    CubicBez c = to_cubic(QuadBez{{0, 0}, {50, 100}, {100, 0}});
    c.p1.y += 1e-7;
    for (double y : {10.0, 25.0, 49.0}) {
        auto hits = intersect_line(c, Line{{-10, y}, {110, y}});
        ASSERT_EQ(hits.size(), 2u) << y;
        for (const LineIntersection& h : hits) {
            Point at = eval(c, h.segment_t);
            EXPECT_NEAR(at.y, y, 1e-9) << y;
            EXPECT_NEAR(h.line_t, (at.x + 10) / 120, 1e-12) << y;
        }
    }
}

TEST(GeomBezier, NonFiniteCurvesEnd) {
    // Boxes around non-finite points never prune the nearest-point search; it must stop all the same.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        CubicBez c{{0, 0}, {v, 1}, {2, 3}, {4, 5}};
        Nearest n = nearest(c, Point{1, 1});
        EXPECT_TRUE(n.t == 0 || n.t == 1);
        EXPECT_EQ(nearest(kS, Point{v, 1}).t, 0);
        EXPECT_FALSE(std::isfinite(arc_length(c)));
        double t = inv_arc_length(c, 1);
        EXPECT_TRUE(t >= 0 && t <= 1);
    }
}

}  // namespace
}  // namespace brendosta::geom
