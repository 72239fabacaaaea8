/*
 * Checks the outlines drawn for strokes whose width varies along the path, together with the dash
 * filtering and nearest-point search that go with them. Most tests run a simple line, corner or
 * circle through variable_width_outline and compare the area, bounding box, subpath count or
 * winding at chosen points with values worked out by hand. An absent result and an empty path mean
 * different things here: the first is a refusal, the second a stroke that draws nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <variant>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "pathops/width.h"

namespace brendosta::pathops {
namespace {

using model::StrokeCap;
using model::StrokeJoin;

geom::Path line(geom::Point a, geom::Point b) {
    geom::Path p;
    p.move_to(a);
    p.line_to(b);
    return p;
}

// Width factor 1 and bias 0 at both ends, so the outline has the nominal weight all along, half on
// each side. Tests use it where the profile itself is not the point.
model::WidthProfile uniform() {
    return model::WidthProfile{{{0, 1, 0}, {1, 1, 0}}};
}

std::size_t moves(const geom::Path& p) {
    std::size_t n = 0;
    for (const auto& el : p.els)
        n += std::holds_alternative<geom::MoveTo>(el) ? 1 : 0;
    return n;
}

// The plain band is 100 x 10 = 1000. Square caps add 5 x 10 at each end, and two round caps make
// one full circle of radius 5. The area tolerance is relative and loose, but the box must be
// exact, so a round cap has to reach its full radius.
TEST(VariableWidth, StraightBandAndCaps) {
    model::StrokeProps s;
    struct Case {
        StrokeCap cap;
        double area;
        double x0, x1;
    };
    for (const Case& c : {Case{StrokeCap::none, 1000, 0, 100}, Case{StrokeCap::square, 1100, -5, 105},
                          Case{StrokeCap::round, 1000 + std::numbers::pi * 25, -5, 105}}) {
        s.cap_start = s.cap_end = c.cap;
        auto out = variable_width_outline(line({0, 0}, {100, 0}), 10, s, uniform());
        ASSERT_TRUE(out);
        ASSERT_EQ(moves(*out), 1u);
        EXPECT_NEAR(std::fabs(geom::signed_area(*out)), c.area, c.area * 2e-3) << static_cast<int>(c.cap);
        auto box = geom::bounding_box(*out);
        EXPECT_NEAR(box->x0, c.x0, 1e-9);
        EXPECT_NEAR(box->x1, c.x1, 1e-9);
        EXPECT_NEAR(box->y0, -5, 1e-9);
        EXPECT_NEAR(box->y1, 5, 1e-9);
    }
}

TEST(VariableWidth, ResamplingIsAFractionOfTheLength) {
    model::StrokeProps s;
    for (double len : {1.0, 100.0, 5000.0}) {
        auto out = variable_width_outline(line({0, 0}, {len, 0}), 2, s, uniform());
        ASSERT_TRUE(out);
        // 127 inserted points, each giving the one point where the offsets of its two pieces meet, and
        // the two ends, on each side; then a close.
        EXPECT_EQ(out->els.size(), 2u * (2 + 127) + 1) << len;
    }
}

TEST(VariableWidth, OneSidedProfileLiesOnTheNormalSide) {
    model::StrokeProps s;
    // bias 1: nothing on the left side, twice the width on the right; for travel along +x the normal is +y.
    auto out = variable_width_outline(line({0, 0}, {100, 0}), 10, s, model::WidthProfile{{{0, 1, 1}}});
    ASSERT_TRUE(out);
    auto box = geom::bounding_box(*out);
    EXPECT_NEAR(box->y0, 0, 1e-9);
    EXPECT_NEAR(box->y1, 10, 1e-9);
}

TEST(VariableWidth, PointBudgetGivesNone) {
    model::StrokeProps s;
    auto many = [](int n) {
        geom::Path p;
        for (int i = 0; i < n; ++i) {
            p.move_to({0, 3.0 * i});
            p.line_to({50, 3.0 * i});
        }
        return p;
    };
    EXPECT_TRUE(variable_width_outline(many(300), 1, s, uniform()));   // 300 x 129 points
    EXPECT_FALSE(variable_width_outline(many(320), 1, s, uniform()));  // 320 x 129 > 40000
    // Few elements, but curves that flatten into more than 40000 points: none, and the outliner strokes
    // it plain instead.
    geom::Path wild;
    wild.move_to({0, 0});
    for (int i = 0; i < 40; ++i)
        wild.cubic_to({2e5, 1e5}, {-2e5, 1e5}, {static_cast<double>(i + 1), 0});
    EXPECT_FALSE(variable_width_outline(wild, 1, s, uniform()));
    geom::Path bad = line({0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0});
    EXPECT_FALSE(variable_width_outline(bad, 1, s, uniform()));
    // Zero weight is a valid request that draws nothing, so the result is present but empty,
    // unlike the refusals above.
    auto zero = variable_width_outline(line({0, 0}, {1, 0}), 0, s, uniform());
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->empty());
}

// Zero-length dashes must survive as dots when the caps give them a shape. Each is a circle of
// radius 1 and area pi, and the last one, centred at 90, reaches x = 91.
TEST(VariableWidth, ZeroDashesWithRoundCapsAreDots) {
    model::StrokeProps s;
    s.dashes = {0, 10};
    s.cap_start = s.cap_end = StrokeCap::round;
    auto out = variable_width_outline(line({0, 0}, {95, 0}), 2, s, uniform());
    ASSERT_TRUE(out);
    EXPECT_EQ(moves(*out), 10u);  // at 0, 10, ..., 90
    EXPECT_NEAR(std::fabs(geom::signed_area(*out)), 10 * std::numbers::pi, 0.01);
    EXPECT_NEAR(geom::bounding_box(*out)->x1, 91, 1e-6);
}

TEST(VariableWidth, ZeroDashesWithSquareCapsAreSquaresTurnedAlongTheLine) {
    model::StrokeProps s;
    s.dashes = {0, 10};
    s.cap_start = s.cap_end = StrokeCap::square;
    // A line of length 95 at a slant: ten squares of side 2 at 0, 10, ..., 90 along it.
    auto out = variable_width_outline(line({0, 0}, {57, 76}), 2, s, uniform());
    ASSERT_TRUE(out);
    EXPECT_EQ(moves(*out), 10u);
    EXPECT_NEAR(std::fabs(geom::signed_area(*out)), 10 * 4, 0.01);
    // A corner of the first square, turned with the line: (-0.6, -0.8) back and (0.8, -0.6) aside.
    EXPECT_NE(geom::winding(*out, {-0.6 * 0.9 + 0.8 * 0.9, -0.8 * 0.9 - 0.6 * 0.9}), 0);
    // Measured across the line this point lies 0.95 x 0.8 + 0.95 x 0.6 = 1.33 from the centre,
    // beyond the half side of 1.
    EXPECT_EQ(geom::winding(*out, {0.95, -0.95}), 0);  // inside an upright square, outside this one
}

// The pattern repeats every 15 units, so six full periods end at 90 and a seventh dash just fits.
// That makes 70 units of dash at width 2.
TEST(VariableWidth, DashesCutThePolyline) {
    model::StrokeProps s;
    s.dashes = {10, 5};
    auto out = variable_width_outline(line({0, 0}, {100, 0}), 2, s, uniform());
    ASSERT_TRUE(out);
    EXPECT_EQ(moves(*out), 7u);  // 0-10, 15-25, ..., 90-100
    EXPECT_NEAR(std::fabs(geom::signed_area(*out)), 2 * 70, 1e-6);
}

TEST(VariableWidth, ClosedCircleGivesTwoOppositeRings) {
    model::StrokeProps s;
    s.cap_start = s.cap_end = StrokeCap::square;  // ignored on closed subpaths
    const geom::Path c = geom::ellipse_to_path({0, 0}, {20, 20}, 0, 0.01);
    // The half width is 2 at the start and 4 halfway round, so the band spans radius 18 to 22 at
    // (20, 0) and 16 to 24 on the far side. That is why 23.5 is covered at the left but not at the
    // right. Equal factors at 0 and 1 let the ends of the profile meet.
    auto out = variable_width_outline(c, 4, s, model::WidthProfile{{{0, 1, 0}, {0.5, 2, 0}, {1, 1, 0}}});
    ASSERT_TRUE(out);
    ASSERT_EQ(moves(*out), 2u);
    // Rings of opposite orientation: the band is filled non-zero, the inside of the circle is not.
    EXPECT_EQ(geom::winding(*out, {0, 0}), 0);
    EXPECT_NE(geom::winding(*out, {20, 0}), 0);
    EXPECT_NE(geom::winding(*out, {-23.5, 0}), 0);  // widest opposite the start
    EXPECT_EQ(geom::winding(*out, {23.5, 0}), 0);
}

TEST(VariableWidth, MiterLimitTurnsCornerIntoBevel) {
    geom::Path corner;
    corner.move_to({0, 0});
    corner.line_to({100, 0});
    corner.line_to({100, 100});
    model::StrokeProps s;
    s.join = StrokeJoin::miter;
    // The corner's ratio is about 1.41, so limit 1 refuses the miter and limit 4 allows it. The
    // bevel runs from (100, -5) to (105, 0), which leaves (104.5, -4.5) outside.
    for (double limit : {1.0, 4.0}) {
        s.miter_limit = limit;
        auto out = variable_width_outline(corner, 10, s, uniform());
        ASSERT_TRUE(out);
        // The miter point (105, -5) is drawn only when the limit allows 1/cos(45deg).
        EXPECT_EQ(geom::winding(*out, {104.5, -4.5}) != 0, limit == 4.0) << limit;
    }
    s.join = StrokeJoin::round;
    auto round = variable_width_outline(corner, 10, s, uniform());
    ASSERT_TRUE(round);
    // This point is 4.24 from the corner, inside the round join's radius of 5 but beyond the bevel
    // edge, so it tells the two apart. The next point is 6.36 away, where only a miter would
    // reach.
    EXPECT_NE(geom::winding(*round, {103, -3}), 0);
    EXPECT_EQ(geom::winding(*round, {104.5, -4.5}), 0);
}

TEST(VariableWidth, CoincidentPointsWithRoundCapGiveCircle) {
    geom::Path out;
    const std::vector<geom::Point> pts = {{5, 5}, {5, 5}};
    // Unequal sides of 2 and 4 give a total width of 6, so the dot is a circle of radius 3 centred
    // on the point, spanning 2 to 8.
    const std::vector<WidthPair> pairs = {{2, 4}, {2, 4}};
    OutlineStyle style;
    style.cap_start = StrokeCap::round;
    outline_width_polyline(pts, pairs, false, style, out);
    auto box = geom::bounding_box(out);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, 2, 1e-9);
    EXPECT_NEAR(box->x1, 8, 1e-9);
    geom::Path none;
    // With both points equal there is no direction to turn a square by, so nothing is drawn. The
    // square dashes above do get drawn, since they lie on a line that has one.
    style.cap_start = StrokeCap::square;
    outline_width_polyline(pts, pairs, false, style, none);
    EXPECT_TRUE(none.empty());
}

TEST(VariableWidth, DashPatterns) {
    struct Case {
        std::vector<double> in;
        std::optional<std::vector<double>> out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Negative and non-finite entries are dropped before an odd count is doubled: {-3, 4, 2}
    // becomes {4, 2} and stays that way, while {nan, 3, inf} becomes {3} and then {3, 3}. Patterns
    // that add up to almost nothing, such as 0.009, give no pattern, which means a solid stroke.
    for (const Case& c : {
             Case{{-3, 4, 2}, std::vector<double>{4, 2}},
             Case{{5}, std::vector<double>{5, 5}},
             Case{{4, 2, 1}, std::vector<double>{4, 2, 1, 4, 2, 1}},
             Case{{nan, 3, std::numeric_limits<double>::infinity()}, std::vector<double>{3, 3}},
             Case{{0, 0}, std::nullopt},
             Case{{0.005, 0.004}, std::nullopt},
             Case{{}, std::nullopt},
         }) {
        model::StrokeProps s;
        s.dashes = c.in;
        EXPECT_EQ(stroke_dash_pattern(s), c.out);
    }
}

TEST(VariableWidth, NearestOnSubpaths) {
    auto subs = geom::walk_path_elements([] {
        geom::Path p = line({0, 0}, {10, 0});
        p.move_to({0, 5});
        p.line_to({10, 5});
        return p;
    }());
    ASSERT_TRUE(subs);
    // The point is 4 from the first line and 1 from the second. The fraction is taken along the
    // winning subpath alone, 2.5 / 10, not along both lines together.
    auto n = nearest_on_subpaths(*subs, {2.5, 4});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->subpath, 1u);
    EXPECT_NEAR(n->nearest.fraction, 0.25, 1e-12);
    EXPECT_NEAR(n->nearest.distance, 1, 1e-12);
    EXPECT_FALSE(nearest_on_subpaths({}, {0, 0}));
}

}  // namespace
}  // namespace brendosta::pathops
