/*
 * Checks how a path is flattened into measured polylines, and how those are sampled, searched and
 * split. walk_path_elements turns a path into FlatSubpath values holding points and running
 * lengths, or gives no result when a limit is passed. sample_polyline_at and nearest_on_polyline
 * then work on one such subpath, with positions given as fractions of its total length.
 * square_open supplies a shape whose lengths are easy to follow by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/path_walk.h"
#include "geom/subpaths.h"

namespace brendosta::geom {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two sides of length 10 with a right angle between them, 20 in all, so a fraction of 0.5 falls
// exactly on the corner.
Path square_open() {
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.line_to({10, 10});
    return p;
}

TEST(PathWalk, CoordinateLimits) {
    struct Case {
        double v;
        bool ok;
    };
    // The limit of 1e9 is exclusive on both signs, and NaN and infinity are refused too.
    for (const Case& c : {Case{1e9, false}, Case{-1e9, false}, Case{999999999.9, true}, Case{kNaN, false},
                          Case{std::numeric_limits<double>::infinity(), false}}) {
        Path p;
        p.move_to({0, 0});
        // The value goes into a control point, which shows that the check covers these and not
        // just the points a curve passes through.
        p.cubic_to({0, 0}, {c.v, 0}, {1, 1});
        EXPECT_EQ(path_coords_valid(p), c.ok) << c.v;
    }
    EXPECT_TRUE(path_coords_valid(Path{}));
}

TEST(PathWalk, ClosedSquareLengths) {
    Path p = square_open();
    p.close();
    auto subs = walk_path_elements(p);
    ASSERT_TRUE(subs);
    ASSERT_EQ(subs->size(), 1u);
    const FlatSubpath& s = (*subs)[0];
    EXPECT_TRUE(s.closed);
    // The close adds the start point again as a fourth point. With two drawn sides the closing
    // side is the diagonal, so the last running length is 20 + 14.14.
    ASSERT_EQ(s.points.size(), 4u);
    EXPECT_EQ(s.lengths[0], 0);
    EXPECT_EQ(s.lengths[1], 10);
    EXPECT_EQ(s.lengths[2], 20);
    EXPECT_NEAR(s.lengths[3], 20 + std::sqrt(200.0), 1e-12);
}

TEST(PathWalk, DegenerateSubpathsAreDropped) {
    Path a;
    a.move_to({0, 0});
    a.close();
    EXPECT_EQ(walk_path_elements(a)->size(), 0u);
    Path b;
    b.move_to({5, 5});
    EXPECT_EQ(walk_path_elements(b)->size(), 0u);
    // A line to the current point adds nothing; elements before any move start at the origin.
    Path c;
    c.line_to({0, 0});
    c.line_to({3, 4});
    c.line_to({3, 4});
    auto subs = walk_path_elements(c);
    ASSERT_EQ(subs->size(), 1u);
    EXPECT_EQ((*subs)[0].points.size(), 2u);
    // Lengths are running totals, so the last one is the whole length: 5 for the step from (0,0)
    // to (3,4).
    EXPECT_EQ((*subs)[0].lengths.back(), 5);
    EXPECT_FALSE((*subs)[0].closed);
    // A close after an explicit return to the start adds no zero-length segment.
    Path d;
    d.move_to({0, 0});
    d.line_to({4, 0});
    d.line_to({0, 0});
    d.close();
    subs = walk_path_elements(d);
    ASSERT_EQ(subs->size(), 1u);
    // The points are (0,0), (4,0) and (0,0); the close sets the flag without adding a fourth.
    EXPECT_EQ((*subs)[0].points.size(), 3u);
    EXPECT_TRUE((*subs)[0].closed);
}

TEST(PathWalk, CurvesFlattenWithinToleranceAndEndExactly) {
    Path p;
    p.move_to({0, 0});
    p.cubic_to({0, 100}, {100, 100}, {100, 0});
    p.quad_to({150, -50}, {200, 0});
    auto subs = walk_path_elements(p);
    ASSERT_TRUE(subs);
    ASSERT_EQ(subs->size(), 1u);
    const FlatSubpath& s = (*subs)[0];
    EXPECT_GT(s.points.size(), 10u);
    // Compared exactly: the last flattened point must be the curve's own end, not a rounded
    // evaluation of it.
    EXPECT_EQ(s.points.back(), (Point{200, 0}));
    // Strictly increasing lengths mean no two neighbouring points coincide, including where the
    // cubic meets the quadratic.
    for (std::size_t i = 1; i < s.lengths.size(); ++i)
        EXPECT_GT(s.lengths[i], s.lengths[i - 1]);
}

TEST(PathWalk, StepAndElementLimits) {
    // Few elements, but curves that flatten into far more points than the walk may take.
    Path wild;
    wild.move_to({0, 0});
    for (int i = 0; i < 4; ++i)
        wild.cubic_to({1e8, 1e8}, {-1e8, 1e8}, {0, 0});
    EXPECT_FALSE(walk_path_elements(wild));

    Path many;
    many.move_to({0, 0});
    // Successive points differ in y, so the lines have real length, apart from the first, which
    // goes to (0,0) where the move already stands.
    for (std::size_t i = 0; i < kMaxWalkElements; ++i)
        many.line_to({double(i % 2), double(i)});
    EXPECT_FALSE(walk_path_elements(many));  // 40001 elements
    many.els.pop_back();
    EXPECT_TRUE(walk_path_elements(many));  // 40000 elements, 40000 steps
    many.line_to({7, 7});
    // Removes that first line to (0,0), so the count is back at 40000 and the close is the element
    // that passes the limit.
    many.els.erase(many.els.begin() + 1);
    many.close();
    EXPECT_FALSE(walk_path_elements(many));  // 40001 elements again
}

TEST(PathWalk, SamplingAtFractions) {
    // Copies the subpath out, since the vector holding it is a temporary that is gone after this
    // statement.
    const FlatSubpath s = (*walk_path_elements(square_open()))[0];
    // Fractions outside 0 to 1 are clamped: -1 gives the start and 2 the end.
    auto start = sample_polyline_at(s, -1);
    auto end = sample_polyline_at(s, 2);
    auto mid = sample_polyline_at(s, 0.25);
    ASSERT_TRUE(start && end && mid);
    EXPECT_EQ(start->point, (Point{0, 0}));
    EXPECT_EQ(end->point, (Point{10, 10}));
    EXPECT_EQ(mid->point, (Point{5, 0}));
    // A quarter of 20 is 5, on the first side. The normal is the direction turned from (dx,dy) to
    // (-dy,dx), so (1,0) gives (0,1), and (0,1) on the second side gives (-1,0).
    EXPECT_EQ(mid->normal, (Vec2{0, 1}));
    EXPECT_EQ(sample_polyline_at(s, 0.75)->normal, (Vec2{-1, 0}));
    EXPECT_FALSE(sample_polyline_at(s, kNaN));
    // Two equal points have no length and so no direction for a normal; the result is empty, as it
    // is for NaN and for a subpath without points.
    FlatSubpath zero{{{1, 1}, {1, 1}}, {0, 0}, false};
    EXPECT_FALSE(sample_polyline_at(zero, 0.5));
    EXPECT_FALSE(sample_polyline_at(FlatSubpath{}, 0.5));
}

TEST(PathWalk, NearestPoint) {
    const FlatSubpath s = (*walk_path_elements(square_open()))[0];
    auto beyond = nearest_on_polyline(s, {10, 20});
    ASSERT_TRUE(beyond);
    // The foot is clamped to the end point (10,10), so the distance is the plain gap of 10 and the
    // fraction is exactly 1.
    EXPECT_EQ(beyond->fraction, 1);
    EXPECT_EQ(beyond->distance, 10);
    auto side = nearest_on_polyline(s, {5, -3});
    // The foot (5,0) lies 5 along a length of 20.
    EXPECT_EQ(side->fraction, 0.25);
    EXPECT_EQ(side->distance, 3);
    // Equally near three sides of a U: the first side wins.
    Path u = square_open();
    u.line_to({0, 10});
    auto tie = nearest_on_polyline((*walk_path_elements(u))[0], {5, 5});
    // The total length is now 30 and the foot on the first side lies 5 along it. A later side
    // winning the tie would give 15/30 or 25/30.
    EXPECT_DOUBLE_EQ(tie->fraction, 5.0 / 30.0);
    EXPECT_EQ(tie->distance, 5);
    // One point makes no segment, so there is no answer even when the query is that very point.
    EXPECT_FALSE(nearest_on_polyline(FlatSubpath{{{0, 0}}, {0}, false}, {0, 0}));
}

TEST(Subpaths, SplitBeforeEveryLaterMove) {
    Path p;
    p.move_to({0, 0});
    p.line_to({1, 0});
    p.move_to({2, 0});
    p.line_to({3, 0});
    auto parts = split_subpaths(p);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].els.size(), 2u);
    EXPECT_EQ(std::get<MoveTo>(parts[1].els[0]).p, (Point{2, 0}));

    Path headless;
    headless.line_to({1, 1});
    headless.close();
    headless.move_to({5, 5});
    headless.move_to({6, 6});
    parts = split_subpaths(headless);
    // Elements before the first move form a part of their own, here the line and the close. Each
    // of the two moves then starts another, and a bare move is kept, unlike in walk_path_elements,
    // which drops it.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].els.size(), 2u);
    EXPECT_EQ(parts[1].els.size(), 1u);
    EXPECT_TRUE(split_subpaths(Path{}).empty());
}

}  // namespace
}  // namespace brendosta::geom
