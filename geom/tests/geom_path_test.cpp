/*
 * Checks the basic path operations: walking segments, area, winding, boxes, reversal, flattening,
 * length and affine maps. Expected values are worked out by hand for small shapes, with square and
 * ellipse_to_path supplying most closed outlines. The sign convention ties several tests together:
 * a square drawn along +x and then +y has positive area and winding 1, and reversing the direction
 * negates both. Tests that need an open outline remove the trailing close from a square.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "geom/affine.h"
#include "geom/arc.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"

namespace brendosta::geom {
namespace {

// Draws three sides and lets the close supply the fourth. Callers rely on the close being the last
// element: popping it leaves an open path of three sides. With positive set the corners run along
// +x first, otherwise along +y first.
Path square(double x0, double y0, double size, bool positive = true) {
    Path p;
    p.move_to({x0, y0});
    if (positive) {
        p.line_to({x0 + size, y0});
        p.line_to({x0 + size, y0 + size});
        p.line_to({x0, y0 + size});
    } else {
        p.line_to({x0, y0 + size});
        p.line_to({x0 + size, y0 + size});
        p.line_to({x0 + size, y0});
    }
    p.close();
    return p;
}

// Smallest distance from q to the drawn segments of a path.
double distance_to(const Path& path, Point q) {
    // Stays at this value when the path has no segments, so the tolerance check fails for an empty
    // result.
    double best = 1e300;
    for (const PathSeg& s : segments(path))
        best = std::min(best, std::sqrt(nearest(s, q, 1e-6).distance_sq));
    return best;
}

TEST(GeomPath, SegmentsIncludeClosingLines) {
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.quad_to({10, 10}, {0, 10});
    p.close();          // closing line (0,10) -> (0,0)
    p.line_to({5, 5});  // continues from the closed subpath's start
    p.move_to({20, 0});
    p.cubic_to({21, 1}, {22, 1}, {20, 0});
    p.close();  // already at its start: no closing line
    // The two iterators come from separate calls on the same path, so they must compare equal at
    // the end for this construction to stop.
    std::vector<PathSeg> got(segments(p).begin(), segments(p).end());
    std::vector<PathSeg> want = {Line{{0, 0}, {10, 0}}, QuadBez{{10, 0}, {10, 10}, {0, 10}},
                                 Line{{0, 10}, {0, 0}}, Line{{0, 0}, {5, 5}},
                                 CubicBez{{20, 0}, {21, 1}, {22, 1}, {20, 0}}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(segments(Path{}).begin(), segments(Path{}).end());
}

TEST(GeomPath, SignedAreaFollowsTheShoelaceSign) {
    EXPECT_DOUBLE_EQ(signed_area(square(0, 0, 1)), 1);
    EXPECT_DOUBLE_EQ(signed_area(square(0, 0, 1, false)), -1);
    // An open subpath counts as closed.
    Path open = square(0, 0, 2);
    // Drops the close, leaving three sides of a 2 by 2 square; the area is still 4 because the
    // missing side is implied.
    open.els.pop_back();
    EXPECT_DOUBLE_EQ(signed_area(open), 4);
    Path circle = ellipse_to_path({5, 5}, {10, 10}, 0, 1e-6);
    // An outline off by 1e-6 along a circumference of about 63 changes the area by some 6e-5, well
    // inside the bound.
    EXPECT_NEAR(signed_area(circle), std::numbers::pi * 100, 1e-3);
}

TEST(GeomPath, WindingInsideASquareIsOneAndZeroOutside) {
    struct Case {
        Point p;
        int positive;
    };
    const Case cases[] = {{{5, 5}, 1},  {{0.001, 9.999}, 1}, {{-1, 5}, 0},
                          {{11, 5}, 0}, {{5, -1}, 0},        {{5, 11}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(winding(square(0, 0, 10), c.p), c.positive) << c.p.x << "," << c.p.y;
        EXPECT_EQ(winding(square(0, 0, 10, false), c.p), -c.positive) << c.p.x << "," << c.p.y;
    }
    // On the level of a vertex the ray still counts once.
    EXPECT_EQ(winding(square(0, 0, 10), Point{-5, 0}), 0);
    // This point lies on the side y = 0 itself, and for this direction it counts as inside.
    EXPECT_EQ(winding(square(0, 0, 10), Point{5, 0}), 1);
}

TEST(GeomPath, WindingOfCurvesAndHoles) {
    Path ring = ellipse_to_path({0, 0}, {10, 10}, 0, 0.01);
    // Reversing the inner circle makes it contribute -1, so the centre gets 1 - 1 = 0, while (7,
    // 0.5), about 7.02 from the centre, is inside the outer circle alone.
    Path hole = reversed(ellipse_to_path({0, 0}, {4, 4}, 0, 0.01));
    ring.els.insert(ring.els.end(), hole.els.begin(), hole.els.end());
    EXPECT_EQ(winding(ring, Point{0, 0}), 0);
    EXPECT_EQ(winding(ring, Point{7, 0.5}), 1);
    // This point and the next sit 0.1 inside and outside the radius of 10, well clear of the 0.01
    // tolerance the circles were built with.
    EXPECT_EQ(winding(ring, Point{0, -9.9}), 1);
    EXPECT_EQ(winding(ring, Point{10.1, 0}), 0);
    Path twice = square(0, 0, 10);
    Path again = square(2, 2, 5);
    twice.els.insert(twice.els.end(), again.els.begin(), again.els.end());
    // Both squares run the same way and contain (4,4), so their windings add up instead of
    // cancelling.
    EXPECT_EQ(winding(twice, Point{4, 4}), 2);
}

TEST(GeomPath, BoundingBoxIsTight) {
    Path p;
    p.move_to({0, 0});
    p.cubic_to({0, -40}, {40, -40}, {40, 0});
    auto box = bounding_box(p);
    ASSERT_TRUE(box);
    // At the middle of the cubic y is 3/8 * -40 + 3/8 * -40 = -30, so the tight box stops there
    // while the box of the control points reaches -40.
    EXPECT_NEAR(box->y0, -30, 1e-12);
    EXPECT_EQ(box->x1, 40);
    EXPECT_EQ(control_box(p)->y0, -40);
    EXPECT_FALSE(bounding_box(Path{}));
    Path lone;
    lone.move_to({3, 4});
    // A lone move draws nothing but still yields a box of zero size at its point; only the empty
    // path above gives none.
    EXPECT_EQ(bounding_box(lone), (Rect{3, 4, 3, 4}));
}

TEST(GeomPath, ReversedTracesBackwards) {
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.cubic_to({11, 1}, {12, 2}, {10, 10});
    p.close();
    p.move_to({20, 20});
    p.quad_to({25, 30}, {30, 20});
    Path r = reversed(p);
    Path want;
    // Each subpath is reversed in place and their order stays. The first now starts at its old
    // last point (10,10), the cubic's control points swap, and the closing side remains implied by
    // the close instead of becoming a line.
    want.move_to({10, 10});
    want.cubic_to({12, 2}, {11, 1}, {10, 0});
    want.line_to({0, 0});
    want.close();
    want.move_to({30, 20});
    want.quad_to({25, 30}, {20, 20});
    EXPECT_EQ(r, want);
    EXPECT_NEAR(signed_area(r), -signed_area(p), 1e-12);
    EXPECT_EQ(reversed(r).els.size(), p.els.size());
}

TEST(GeomPath, FlattenStaysWithinTolerance) {
    Path p;
    p.move_to({0, 0});
    p.cubic_to({100, -80}, {-20, 120}, {90, 40});
    p.quad_to({200, 0}, {150, 100});
    p.close();
    for (double tol : {1.0, 0.1, 0.01}) {
        Path flat = flatten(p, tol);
        for (const PathEl& el : flat.els)
            EXPECT_TRUE(el.index() == 0 || el.index() == 1 || el.index() == 4);
        // The close must survive flattening; without it the implied last side would be lost.
        EXPECT_EQ(flat.els.back().index(), 4u);
        // Every point of the curves lies near the polyline.
        for (const PathSeg& s : segments(p)) {
            for (int i = 0; i <= 400; ++i)
                EXPECT_LE(distance_to(flat, eval(s, i / 400.0)), tol * 1.0001);
        }
    }
    // A tighter tolerance must cost more elements, which shows that the argument really steers the
    // subdivision.
    EXPECT_LT(flatten(p, 1).els.size(), flatten(p, 0.01).els.size());
    // A nonsense tolerance still terminates with a bounded result.
    EXPECT_LE(flatten(p, 0).els.size(), 3u * 65536 + 3);
}

TEST(GeomPath, PerimeterToAnAccuracy) {
    Path circle = ellipse_to_path({0, 0}, {50, 50}, 0, 1e-7);
    // The length is about 314.159. The allowed error is ten times the requested accuracy, leaving
    // room for the circle being made of cubics.
    EXPECT_NEAR(perimeter(circle, 1e-4), 2 * std::numbers::pi * 50, 1e-3);
    EXPECT_DOUBLE_EQ(perimeter(square(0, 0, 3), 1e-4), 12);
    Path open = square(0, 0, 3);
    open.els.pop_back();  // open: no closing line
    EXPECT_DOUBLE_EQ(perimeter(open, 1e-4), 9);
}

TEST(GeomPath, ApplyAffineInPlace) {
    Path p;
    p.move_to({1, 2});
    p.quad_to({3, 4}, {5, 6});
    p.cubic_to({1, 0}, {0, 1}, {2, 2});
    p.close();
    // Maps x to 2x + 10 and y to 3y + 20, so (1,2) becomes (12,26). The unequal scales and offsets
    // expose any mix-up of the axes.
    Affine m{2, 0, 0, 3, 10, 20};
    // apply_affine changes its argument, so it works on a copy and p stays available for
    // transformed below.
    Path q = p;
    apply_affine(q, m);
    Path want;
    want.move_to({12, 26});
    want.quad_to({16, 32}, {20, 38});
    want.cubic_to({12, 20}, {10, 23}, {14, 26});
    want.close();
    EXPECT_EQ(q, want);
    EXPECT_EQ(transformed(p, m), want);
    // A quarter turn sends (x,y) to (-y,x), so a box of width 1 and height 2 becomes x from -2 to
    // 0 and y from 0 to 1. The tolerances absorb the rounding of the cosine.
    Rect turned = transform_rect_bounds(Rect{0, 0, 1, 2}, Affine::rotate(std::numbers::pi / 2));
    EXPECT_NEAR(turned.x0, -2, 1e-12);
    EXPECT_NEAR(turned.x1, 0, 1e-12);
    EXPECT_NEAR(turned.y1, 1, 1e-12);
}

}  // namespace
}  // namespace brendosta::geom
