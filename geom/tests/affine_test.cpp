#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

#include "geom/affine.h"
#include "geom/shapes.h"

namespace brendosta::geom {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AffineBounds, IdentityBoxAndRotatedBox) {
    EXPECT_EQ(box_bounds(Affine{}, 100, 50), (Rect{0, 0, 100, 50}));
    EXPECT_EQ(transform_rect_bounds(Rect{0, 0, 100, 50}, Affine{}), (Rect{0, 0, 100, 50}));
    // A quarter turn of the 100 x 50 box about its origin lies left of the y axis.
    const Affine quarter{0, 1, -1, 0, 0, 0};
    const Rect r = box_bounds(quarter, 100, 50);
    EXPECT_DOUBLE_EQ(r.x0, -50);
    EXPECT_DOUBLE_EQ(r.x1, 0);
    EXPECT_DOUBLE_EQ(r.y1, 100);
}

// A box's bounds are the point bounds of its corners, bit for bit: over transforms and sizes with
// zeros of both signs, infinities, NaNs and ordinary numbers.
TEST(AffineBounds, BoxBoundsAreThePointBoundsOfItsCorners) {
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.75, -3.25, 1e300, kInf, -kInf, kNaN};
    // A NaN's sign is the compiler's: folded at build time it is positive, made by the processor negative.
    auto bits = [](const Rect& r) {
        const auto b = [](double v) {
            return std::isnan(v) ? ~std::uint64_t{0} : std::bit_cast<std::uint64_t>(v);
        };
        return std::array<std::uint64_t, 4>{b(r.x0), b(r.y0), b(r.x1), b(r.y1)};
    };
    std::mt19937_64 rng(11);
    auto pick = [&] { return values[rng() % std::size(values)]; };
    for (int i = 0; i < 20000; ++i) {
        const Affine m{pick(), pick(), pick(), pick(), pick(), pick()};
        const double w = pick();
        const double h = pick();
        const std::array<Point, 3> rest = {Point{w, 0}, Point{w, h}, Point{0, h}};
        const Point first = m.apply(Point{0, 0});
        const Rect expected =
            bounds_of_transformed_points(m, rest, 0, rest.size(), Rect{first.x, first.y, first.x, first.y});
        ASSERT_EQ(bits(box_bounds(m, w, h)), bits(expected)) << i;
    }
}

TEST(AffineBounds, NaNImagesAreSkippedAndANaNSeedTakesTheNextNumber) {
    const std::array<Point, 2> rest = {Point{kNaN, kNaN}, Point{3, 0}};
    EXPECT_EQ(bounds_of_transformed_points(Affine{}, rest, 0, 2, Rect{1, 1, 1, 1}), (Rect{1, 0, 3, 1}));
    const std::array<Point, 1> one = {Point{4, 5}};
    EXPECT_EQ(bounds_of_transformed_points(Affine{}, one, 0, 1, Rect{kNaN, kNaN, kNaN, kNaN}),
              (Rect{4, 5, 4, 5}));
    // A NaN corner of the rectangle drops out; the others still bound it.
    const Rect r = transform_rect_bounds(Rect{0, 0, kNaN, 10}, Affine{});
    EXPECT_EQ(r, (Rect{0, 0, 0, 10}));
}

TEST(AffineRotation, RotateAboutPoint) {
    const Affine r = rotate_about_point(Affine{}, 50, 50, 90);
    const Point p = r.apply(Point{100, 50});
    EXPECT_NEAR(p.x, 50, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    // The rotation comes after the given transform.
    const Affine moved = rotate_about_point(Affine::translate(10, 0), 0, 0, 90);
    const Point q = moved.apply(Point{0, 0});
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, -10, 1e-12);
}

TEST(AffineRotation, AxisAngleRange) {
    struct Case {
        Vec2 v;
        double deg;
    };
    for (const Case& c : {Case{{1, 1e-12}, 0}, Case{{-1, 0}, 180}, Case{{-1, -0.0}, 180}, Case{{0, 1}, -90},
                          Case{{0, -1}, 90}, Case{{1, 0}, 0}}) {
        EXPECT_EQ(axis_angle_degrees(c.v), c.deg) << c.v.x << "," << c.v.y;
    }
    EXPECT_EQ(std::signbit(axis_angle_degrees({1, 1e-12})), false);
}

TEST(AffineRotation, AbsoluteRotationDropsScaleKeepsMirrorAndCentre) {
    const Affine scaled{2, 0, 0, 2, 5, 7};
    const Affine r = with_absolute_rotation(scaled, 10, 20, 30);
    EXPECT_NEAR(std::hypot(r.a, r.b), 1, 1e-12);
    EXPECT_NEAR(std::hypot(r.c, r.d), 1, 1e-12);
    EXPECT_NEAR(axis_angle_degrees({r.a, r.b}), 30, 1e-9);
    const Point c0 = scaled.apply(Point{5, 10});
    const Point c1 = r.apply(Point{5, 10});
    EXPECT_NEAR(c0.x, c1.x, 1e-9);
    EXPECT_NEAR(c0.y, c1.y, 1e-9);

    const Affine mirrored{-1, 0, 0, 1, 0, 0};
    const Affine m = with_absolute_rotation(mirrored, 10, 10, 0);
    EXPECT_LT(m.a * m.d - m.b * m.c, 0);
}

TEST(AffineScale, ScaledAxisLengths) {
    EXPECT_EQ(scaled_axis_lengths(Affine{}, 2, 3), (AxisFactors{2, 3}));
    // A quarter turn swaps which parent factor reaches which own axis.
    const AxisFactors q = scaled_axis_lengths(Affine{0, 1, -1, 0, 0, 0}, 2, 3);
    EXPECT_DOUBLE_EQ(q.kx, 3);
    EXPECT_DOUBLE_EQ(q.ky, 2);
    // A zero-length axis takes the parent factor; so does a non-finite quotient.
    EXPECT_EQ(scaled_axis_lengths(Affine{0, 0, 0, 1, 0, 0}, 4, 5).kx, 4);
    EXPECT_EQ(scaled_axis_lengths(Affine{1, 0, 0, 1, 0, 0}, kInf, 5).kx, kInf);
    EXPECT_EQ(scaled_axis_lengths(Affine{1, 1, 0, 1, 0, 0}, kInf, 5).kx, kInf);
    // Negative factors lost their sign in the hypot and came back as growth.
    EXPECT_EQ(scaled_axis_lengths(Affine{}, -0.75, -0.5), (AxisFactors{0, 0}));
    EXPECT_EQ(scaled_axis_lengths(Affine{0, 1, -1, 0, 0, 0}, -2, 3), (AxisFactors{3, 0}));
}

TEST(AffineRect, ClampAndSanitize) {
    EXPECT_EQ(clamp_rect_coords(Rect{-5, kNaN, 50, kInf}, 20), (Rect{0, 0, 20, 0}));
    EXPECT_EQ(clamp_rect_coords(Rect{1, 2, 3, 4}, kNaN), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(clamp_rect_coords(Rect{1, 2, 3, 4}, -1), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(sanitize_rect_coords(Rect{-1, kNaN, 7, -kInf}), (Rect{0, 0, 7, 0}));
}

}  // namespace
}  // namespace brendosta::geom
