/*
 * Pins down how width profiles behave, a profile being a list of points with a position t, a mean
 * scale and a bias that splits the scale between the left and right sides. The sampling tests fix
 * the curve between points. The editing tests build on that, since a plainly inserted point takes
 * its width from the profile it goes into. The rest covers cleaning raw points, recognising
 * presets and parsing words, with NaN and out-of-range input treated as ordinary cases that have
 * set results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/stroke.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Dereferences the optional unchecked, so n must be 1 to 5; 0 and 6 give nullopt, and
// dereferencing that is undefined behaviour.
WidthProfile preset(std::uint8_t n) {
    return *width_profile_preset(n);
}

TEST(StrokeEnums, NameTablesRoundTripInDeclarationOrder) {
    EXPECT_EQ(base::name_of(StrokeCap::diamondFilled), "diamondFilled");
    EXPECT_EQ(base::enum_from_name<StrokeCap>("reversedTriangle"), StrokeCap::reversedTriangle);
    // Checks the position as well as the name: a value added before lineArrow, or a reordering,
    // breaks this line even when the names still match.
    EXPECT_EQ(static_cast<int>(*base::enum_from_name<StrokeCap>("lineArrow")), 3);
    EXPECT_EQ(base::enum_from_name<StrokeJoin>("round"), StrokeJoin::round);
    EXPECT_EQ(base::enum_from_name<StrokeAlign>("outside"), StrokeAlign::outside);
    EXPECT_EQ(base::enum_from_name<StrokeCap>("Round"), std::nullopt);
}

TEST(StrokeProfileAt, EmptyAndSinglePoint) {
    EXPECT_EQ(width_profile_at(WidthProfile{}, 0.3), (SideWidths{1, 1}));
    // Sides are scale × (1 - bias) and scale × (1 + bias), so scale 2 with bias 0.5 gives 2 × 0.5
    // = 1 and 2 × 1.5 = 3. With one point the position doesn't matter, which is why even NaN gives
    // the same sides.
    WidthProfile one{{{0.4, 2, 0.5}}};
    for (double t : {0.0, 0.4, 0.9, kNaN})
        EXPECT_EQ(width_profile_at(one, t), (SideWidths{1, 3})) << t;
}

TEST(StrokeProfileAt, HermiteWithMonotoneTangents) {
    struct Case {
        WidthProfile profile;
        double t;
        double expected;
    };
    // In the first case t 0.25 is halfway along a segment of length 0.5 from 1 to 3. The Hermite
    // midpoint is the mean plus length × (start tangent - end tangent) / 8, so 2 + 0.5 × (4 - 0) /
    // 8 = 2.25. The middle tangent is 0 because the slope changes sign there, which keeps the
    // curve from overshooting 3. By the same formula a rise from 0 to 1 that starts at the secant
    // slope and ends flat passes 0.5 + 0.125 = 0.625 halfway.
    const Case cases[] = {
        {{{{0, 1, 0}, {0.5, 3, 0}, {1, 1, 0}}}, 0.25, 2.25},  // tangents 4, 0, -4
        {preset(2), 0.1, 0.625},
        {preset(2), 0.9, 0.625},
        {preset(2), 0.5, 1},
        {preset(3), 0.25, 0.625},
        {preset(1), 0.25, 0.75},  // two points: linear
        {preset(5), -1, 1},       // before the first point
        {preset(5), kNaN, 1},     // NaN takes the first point
        {preset(1), 2, 0},        // after the last point
    };
    for (const Case& c : cases) {
        const SideWidths w = width_profile_at(c.profile, c.t);
        EXPECT_NEAR(w.left, c.expected, 1e-12) << c.t;
        // Exact equality is right here: these points have no bias, so both sides interpolate the
        // same numbers.
        EXPECT_EQ(w.left, w.right);
        EXPECT_NEAR(width_scale_at(c.profile, c.t), c.expected, 1e-12);
    }
}

TEST(StrokeProfileAt, NearlyCoincidentPointsTakeTheLaterValueAndCountFlat) {
    WidthProfile p{{{0, 0, 0}, {0.5, 1, 0}, {0.5 + 1e-13, 3, 0}, {1, 3, 0}}};
    // Halfway between the two close points there is no blend of 1 and 3; the later point's value
    // is taken exactly.
    EXPECT_EQ(width_profile_at(p, 0.5 + 5e-14).left, 3);
    // The tiny segment counts with slope 0, so the tangent at t 0.5 is flat (its steep secant would give
    // about 4 and pull the value at 0.25 down to 0.375).
    EXPECT_NEAR(width_profile_at(p, 0.25).left, 0.625, 1e-12);
}

TEST(StrokeProfileAt, OneBiasedPointInterpolatesSidesSeparately) {
    // The scale is 1 at each point, so only the bias moves the sides: they go from (1, 1) to (0.5,
    // 1.5) and back. Interpolated separately, each side has its own turning point at 0.5.
    WidthProfile p{{{0, 1, 0}, {0.5, 1, 0.5}, {1, 1, 0}}};
    const SideWidths w = width_profile_at(p, 0.5);
    EXPECT_DOUBLE_EQ(w.left, 0.5);
    EXPECT_DOUBLE_EQ(w.right, 1.5);
    // Between the points the left side dips and the right side rises without overshoot.
    const SideWidths q = width_profile_at(p, 0.25);
    EXPECT_GT(q.left, 0.5);
    EXPECT_LT(q.left, 1);
    EXPECT_GT(q.right, 1);
    EXPECT_LT(q.right, 1.5);
}

TEST(StrokeProfileAt, NegativeResultIsZero) {
    // Only an unnormalised profile can produce one: normalised sides are never negative.
    WidthProfile p{{{0, -1, 0}, {1, -1, 0}}};
    EXPECT_EQ(width_profile_at(p, 0.5).left, 0);
}

TEST(StrokeWidthPoint, FromSides) {
    // Scale is the mean of the sides and bias is their difference over their sum: (1 + 3) / 2 = 2
    // and (3 - 1) / (3 + 1) = 0.5.
    EXPECT_EQ(width_point_from_sides(0.3, 1, 3), (WidthPoint{0.3, 2, 0.5}));
    // The negative side counts as 0, leaving sides 0 and 2, so the mean is 1 and the whole width
    // lies on the right.
    EXPECT_EQ(width_point_from_sides(0.3, -4, 2), (WidthPoint{0.3, 1, 1}));
    // NaN also counts as 0. With both sides 0 the bias is 0 rather than the NaN that 0 / 0 would
    // give.
    EXPECT_EQ(width_point_from_sides(7, kNaN, 0), (WidthPoint{7, 0, 0}));  // t is not clamped
}

TEST(StrokeWidthPoint, InsertKeepsTheProfilesWidth) {
    WidthProfile empty;
    // The return value is the index of the new point. An empty profile samples as width 1, so that
    // is what the point stores.
    EXPECT_EQ(insert_width_point(empty, 0.5), 0u);
    EXPECT_EQ(empty.points, (std::vector<WidthPoint>{{0.5, 1, 0}}));

    WidthProfile p{{{0, 1, 0}, {0.5, 1, 0.5}, {1, 1, 0}}};
    EXPECT_EQ(insert_width_point(p, 0.5), 2u);  // after the point at the same position
    EXPECT_DOUBLE_EQ(p.points[2].scale, 1);
    // The sampled sides at 0.5 are 0.5 and 1.5, which convert back to scale 1 and bias 0.5, so the
    // bias survives as well as the scale.
    EXPECT_DOUBLE_EQ(p.points[2].bias, 0.5);

    WidthProfile q = preset(1);
    EXPECT_EQ(insert_width_point(q, kNaN), 1u);  // NaN position is stored as 0, after the point at 0
    EXPECT_EQ(q.points[1].t, 0);
    EXPECT_EQ(q.points[1].scale, 1);
}

TEST(StrokeWidthPoint, InsertWithScale) {
    WidthProfile p = preset(1);
    // Position 1.5 is clamped to 1 and lands after the existing point there. The NaN scale becomes
    // 1, not the profile's own width at that place, which is 0.
    EXPECT_EQ(insert_width_point_with_scale(p, 1.5, kNaN), 2u);
    EXPECT_EQ(p.points[2], (WidthPoint{1, 1, 0}));
    EXPECT_EQ(insert_width_point_with_scale(p, 0.5, 5000), 1u);
    EXPECT_EQ(p.points[1], (WidthPoint{0.5, 1000, 0}));
}

TEST(StrokeWidthPoint, SetOneSide) {
    WidthProfile p{{{0.5, 1, 0}}};
    // The other side keeps its width while scale and bias are both recomputed: sides (1, 1) become
    // (1, 3), which is mean 2 and bias 0.5.
    EXPECT_TRUE(set_width_point_width(p, 0, StrokeSide::right, 3));
    EXPECT_EQ(p.points[0], (WidthPoint{0.5, 2, 0.5}));
    EXPECT_TRUE(set_width_point_width(p, 0, StrokeSide::left, -5));  // counts as 0
    // Sides (0, 3) give mean 1.5 and bias 1.
    EXPECT_EQ(p.points[0], (WidthPoint{0.5, 1.5, 1}));
    EXPECT_TRUE(set_width_point_width(p, 0, StrokeSide::left, kNaN));  // ignored
    EXPECT_EQ(p.points[0], (WidthPoint{0.5, 1.5, 1}));
    // False means the index doesn't exist. An ignored NaN still returns true, so the result
    // doesn't tell whether anything changed.
    EXPECT_FALSE(set_width_point_width(p, 1, StrokeSide::left, 1));
    // The mean is capped at 1000, so two sides of 2000 don't both keep their widths.
    WidthProfile big{{{0, 1000, 1}}};  // left 0, right 2000
    EXPECT_TRUE(set_width_point_width(big, 0, StrokeSide::left, 2000));
    // Two sides of 2000 have mean 2000, cut to 1000 with bias 0, so the right side drops from 2000
    // to 1000 although only the left was set.
    EXPECT_EQ(big.points[0], (WidthPoint{0, 1000, 0}));
}

TEST(StrokeWidthPoint, MoveStaysBetweenNeighbours) {
    WidthProfile p{{{0, 1, 0}, {0.5, 1, 0.3}, {1, 1, 0}}};
    // The target is limited to the neighbours' positions, here 0 and 1, so a move can't change the
    // order of the points or their indices.
    EXPECT_TRUE(move_width_point(p, 1, 2.0, std::nullopt));
    EXPECT_EQ(p.points[1].t, 1);
    EXPECT_TRUE(move_width_point(p, 1, -1.0, 2.0));
    // Giving a scale also resets the bias, from 0.3 to 0.
    EXPECT_EQ(p.points[1], (WidthPoint{0, 2, 0}));
    EXPECT_TRUE(move_width_point(p, 1, kNaN, kInf));  // both ignored
    EXPECT_EQ(p.points[1], (WidthPoint{0, 2, 0}));
    EXPECT_FALSE(move_width_point(p, 3, 0.5, std::nullopt));
    // The last point has no right neighbour, so the end of the stroke at 1 is its limit.
    WidthProfile last{{{0.2, 1, 0}, {0.6, 1, 0}}};
    EXPECT_TRUE(move_width_point(last, 1, 5.0, std::nullopt));
    EXPECT_EQ(last.points[1].t, 1);
}

TEST(StrokeNormalize, FiltersClampsAndSortsStably) {
    std::vector<WidthPoint> many;
    for (int i = 0; i < 70; ++i)
        many.push_back({i / 70.0, 1, 0});
    // At most 64 points are kept, and for this sorted input they are the first 64, ending at index
    // 63.
    EXPECT_EQ(normalize_width_profile(many).points.size(), 64u);
    EXPECT_EQ(normalize_width_profile(many).points.back().t, 63 / 70.0);

    const WidthProfile p = normalize_width_profile(
        {{0.9, 1, 0}, {kNaN, 1, 0}, {0.2, kInf, 0}, {0.5, 2, 7}, {-3, 5000, kNaN}, {0.5, 3, 0}});
    // The points with a NaN position or an infinite scale are dropped, while a NaN bias only
    // becomes 0. Finite values are clamped: bias 7 to 1, position -3 to 0, scale 5000 to 1000. The
    // two points at 0.5 keep their input order, which matters because the later one wins at a
    // shared position.
    const std::vector<WidthPoint> expected = {{0, 1000, 0}, {0.5, 2, 1}, {0.5, 3, 0}, {0.9, 1, 0}};
    EXPECT_EQ(p.points, expected);
}

TEST(StrokePresets, LookupParseAndDetect) {
    EXPECT_EQ(width_profile_preset(0), std::nullopt);
    EXPECT_EQ(width_profile_preset(6), std::nullopt);
    EXPECT_EQ(preset(2).points.size(), 4u);
    EXPECT_EQ(default_width_profile().points, (std::vector<WidthPoint>{{0, 1, 0}, {1, 1, 0}}));

    struct Case {
        const char* text;
        std::optional<std::uint8_t> number;
    };
    // Case and punctuation don't count, but the whole name must match, so "taperboth" is refused
    // although "taper" is known. "uniform" parses to 0, a number width_profile_preset has no
    // profile for, so callers must handle 0 before looking it up.
    const Case cases[] = {{"uniform", 0},
                          {"Bulge", 3},
                          {"wedge!", 1},
                          {"", std::nullopt},
                          {"taper", 2},
                          {"Taper both ends", 2},
                          {"TAPER-BOTH-ENDS", 2},
                          {"EYE", 3},
                          {"rounded", 4},
                          {"pinch", 5},
                          {"taperboth", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_width_profile_preset(c.text), c.number) << c.text;

    for (std::uint8_t n = 1; n <= 5; ++n)
        EXPECT_EQ(width_profile_preset_of(preset(n)), n);
    WidthProfile nudged = preset(5);
    // Detection is exact: a change of 1e-9 is enough to make the profile a custom one.
    nudged.points[1].scale += 1e-9;
    EXPECT_EQ(width_profile_preset_of(nudged), std::nullopt);
    EXPECT_EQ(width_profile_preset_of(default_width_profile()), std::nullopt);
    EXPECT_EQ(width_profile_preset_of(WidthProfile{}), std::nullopt);
}

TEST(StrokeSideText, ParsesExactWordsIgnoringCase) {
    EXPECT_EQ(parse_stroke_side("LEFT"), StrokeSide::left);
    EXPECT_EQ(parse_stroke_side("Right"), StrokeSide::right);
    // Surrounding space isn't trimmed.
    EXPECT_EQ(parse_stroke_side(" left"), std::nullopt);
    EXPECT_EQ(parse_stroke_side(""), std::nullopt);
}

}  // namespace
}  // namespace brendosta::model
