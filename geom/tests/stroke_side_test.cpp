/*
 * Checks the side and signed distance that stroke_side_at reports for points near one or two
 * horizontal segments, and the inputs for which it gives no result.
 */
#include "geom/stroke_side.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::geom {
namespace {

FlatSubpath flat(Point a, Point b) {
    Path p;
    p.move_to(a);
    p.line_to(b);
    return (*walk_path_elements(p))[0];
}

TEST(StrokeSide, SideAndSignedDistance) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Along +x the normal (-dy, dx) points to +y.
    const std::vector<FlatSubpath> one = {flat({0, 0}, {10, 0})};
    EXPECT_EQ(stroke_side_at(one, 0.5, {5, 3}), (StrokeSide{true, 3}));
    EXPECT_EQ(stroke_side_at(one, 0.5, {5, -2}), (StrokeSide{false, -2}));
    // A point exactly on the line counts as on the normal side.
    EXPECT_EQ(stroke_side_at(one, 0.5, {5, 0}), (StrokeSide{true, 0}));
    // A NaN point still gives a result, unlike the NaN second argument below.
    EXPECT_FALSE(stroke_side_at(one, 0.5, {kNaN, 0})->normal_side);
    EXPECT_EQ(stroke_side_at({}, 0.5, {0, 0}), std::nullopt);
    EXPECT_EQ(stroke_side_at(one, kNaN, {0, 0}), std::nullopt);
    // Equally near: the first subpath decides.
    const std::vector<FlatSubpath> two = {flat({0, 0}, {10, 0}), flat({0, 6}, {10, 6})};
    EXPECT_EQ(stroke_side_at(two, 0.5, {5, 3}), (StrokeSide{true, 3}));
    // Here the second segment is nearer, 2 against 4, so the distance is 4 - 6 = -2.
    EXPECT_EQ(stroke_side_at(two, 0.5, {5, 4}), (StrokeSide{false, -2}));
}

}  // namespace
}  // namespace brendosta::geom
