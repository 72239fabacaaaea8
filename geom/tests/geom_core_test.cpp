/*
 * Pins down the edge rules of rectangles and affine maps with small values that can be worked out
 * by hand. Each test builds its own values, so the tests share no state and run in any order.
 * Exact comparison is used where the arithmetic is exact, a tolerance where rounding enters.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/geom.h"

namespace brendosta::geom {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GeomRect, NanNeverReplacesAHeldBound) {
    Rect r = Rect::from_points({0, 0}, {2, 3});
    EXPECT_EQ(r.union_with(Point{kNaN, 5}), (Rect{0, 0, 2, 5}));
    EXPECT_EQ(r.union_with(Point{-1, kNaN}), (Rect{-1, 0, 2, 3}));
    // Each bound is judged alone: the three NaN bounds change nothing, while the 9 still raises y1
    // from 3.
    EXPECT_EQ(r.union_with(Rect{kNaN, kNaN, kNaN, 9}), (Rect{0, 0, 2, 9}));
    EXPECT_EQ(Rect::from_points({3, kNaN}, {1, 4}), (Rect{1, 4, 3, 4}));
}

TEST(GeomRect, IntersectAndContain) {
    Rect a{0, 0, 10, 10};
    EXPECT_EQ(a.intersect(Rect{5, -5, 20, 5}), (Rect{5, 0, 10, 5}));
    Rect apart = a.intersect(Rect{20, 20, 30, 30});
    // Disjoint boxes give a size of exactly zero, never a negative one.
    EXPECT_EQ(apart.width(), 0);
    EXPECT_EQ(apart.height(), 0);
    EXPECT_FALSE(a.intersects(Rect{11, 0, 12, 1}));
    // Bounds are closed, so sharing just the corner (10, 10) counts as intersecting.
    EXPECT_TRUE(a.intersects(Rect{10, 10, 12, 12}));
    EXPECT_TRUE(a.contains({10, 0}));
    EXPECT_FALSE(a.contains({10.5, 0}));
    EXPECT_EQ(a.inflate(1, 2), (Rect{-1, -2, 11, 12}));
}

TEST(GeomAffine, CompositionAppliesRightOperandFirst) {
    Affine t = Affine::translate(10, 0);
    Affine s = Affine::scale(2, 3);
    Point p{1, 1};
    EXPECT_EQ((t * s).apply(p), (Point{12, 3}));
    // Translating first gives (11, 1), which scaling turns into (22, 3); the other order gives
    // (12, 3).
    EXPECT_EQ((s * t).apply(p), (Point{22, 3}));
    Affine r = Affine::rotate(std::numbers::pi / 2);
    Point q = r.apply(Point{1, 0});
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.y, 1, 1e-15);  // +x turns toward +y
    EXPECT_EQ(s.apply(Vec2{1, 1}), (Vec2{2, 3}));
}

TEST(GeomAffine, InverseUndoesTheMap) {
    // The determinant is 2*3 - 1*(-1) = 7, so the inverse holds rounded sevenths.
    Affine m{2, 1, -1, 3, 5, -7};
    ASSERT_TRUE(m.invertible());
    Affine id = m * m.inverse();
    Affine expect = Affine::identity();
    EXPECT_NEAR(id.a, expect.a, 1e-12);
    EXPECT_NEAR(id.b, expect.b, 1e-12);
    EXPECT_NEAR(id.c, expect.c, 1e-12);
    EXPECT_NEAR(id.d, expect.d, 1e-12);
    EXPECT_NEAR(id.e, expect.e, 1e-12);
    EXPECT_NEAR(id.f, expect.f, 1e-12);
    Point p = m.inverse().apply(m.apply(Point{3, 4}));
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, 4, 1e-12);
}

TEST(GeomAffine, SingularHasNoInverse) {
    for (Affine m : {Affine::scale(0, 1), Affine{1, 2, 2, 4, 0, 0}, Affine{kNaN, 0, 0, 1, 0, 0}}) {
        EXPECT_FALSE(m.invertible());
        // Identity is also a valid inverse, so only invertible() tells the two cases apart.
        EXPECT_EQ(m.inverse(), Affine::identity());
    }
}

}  // namespace
}  // namespace brendosta::geom
