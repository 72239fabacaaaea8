/*
 * Checks the numbers derived from a stroke's settings: how far a stroke can reach once profile and
 * brush widen it, and how miter limits convert to angles and back. Brush values are brought into
 * range both when sanitized and when the reach is computed, so raw brushes still give finite
 * results. The last test fixes what equality means for the floating-point fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/stroke.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StrokeBrush, SanitizeBringsEveryNumberIntoRange) {
    const Brush b = sanitize_brush({"ink", kNaN, 3, -1, 9, 77});
    EXPECT_EQ(b, (Brush{"ink", 1.5, 1, 0, 4, 77}));
    // Infinity falls back to 0 like NaN here instead of being clamped to the upper bound of 1.
    EXPECT_EQ(sanitize_brush({"", 0.01, kInf, kNaN, kNaN, 0}), (Brush{"", 0.1, 0, 0, 0, 0}));
    EXPECT_EQ(sanitize_brush({"", 500, 0.5, 0.5, 1, 0}).spacing, 100);
}

TEST(StrokeBrush, ReachFactor) {
    struct Case {
        double size_jitter, scatter, expected;
    };
    // The results fit 1 + size_jitter + 2 × scatter, with jitter held to 0..1 and scatter to 0..4:
    // 1 + 0.5 + 2 × 4 = 9.5 for scatter 10.
    const Case cases[] = {{0, 0, 1}, {0.5, 1, 3.5}, {0.5, 10, 9.5}, {kNaN, 0, 1}, {2, kNaN, 2}, {-1, -1, 1}};
    for (const Case& c : cases) {
        Brush b;
        b.size_jitter = c.size_jitter;
        b.scatter = c.scatter;
        EXPECT_EQ(brush_reach_factor(b), c.expected) << c.size_jitter << " " << c.scatter;
    }
}

TEST(StrokeReach, WeightTimesProfileTimesBrush) {
    StrokeProps s;
    s.weight = 2;
    EXPECT_EQ(stroke_reach_width(s), 2);
    s.width_profile = width_profile_preset(1);
    EXPECT_EQ(stroke_reach_width(s), 2);
    s.width_profile = WidthProfile{{{0.5, 1, 0.5}}};
    s.brush = Brush{};
    s.brush->scatter = 1;
    // The wider side counts, not the mean: 1 × 1.5 = 1.5 for the profile and 1 + 2 × 1 = 3 for the
    // brush, so 2 × 1.5 × 3 = 9.
    EXPECT_EQ(stroke_reach_width(s), 9);
    s.width_profile = WidthProfile{};  // an empty profile is no profile
    EXPECT_EQ(stroke_reach_width(s), 6);
    s.width_profile = WidthProfile{{{0.5, kNaN, 0}, {0.7, 2, 0}}};  // NaN terms are skipped
    EXPECT_EQ(stroke_reach_width(s), 12);
    // Zero here is why stroke_reach_width must treat an empty profile separately; multiplying by
    // it would give no reach.
    EXPECT_EQ(max_width_factor(WidthProfile{}), 0);
}

TEST(StrokeMiter, LimitAndAngle) {
    EXPECT_NEAR(miter_limit_to_angle(4), 28.955, 1e-3);
    EXPECT_NEAR(miter_limit_to_angle(0.5), 180, 1e-12);
    EXPECT_NEAR(miter_limit_to_angle(kNaN), miter_limit_to_angle(4), 1e-12);
    EXPECT_NEAR(miter_limit_to_angle(1e9), miter_limit_to_angle(100), 1e-12);
    // The limit is 1 / sin(angle / 2), so 60 degrees gives 1 / 0.5 = 2. Limits stay within 1 to
    // 100.
    EXPECT_NEAR(miter_angle_to_limit(60), 2, 1e-12);
    EXPECT_EQ(miter_angle_to_limit(0.5), 100);
    EXPECT_EQ(miter_angle_to_limit(400), 1);
    EXPECT_NEAR(miter_angle_to_limit(kNaN), 4, 1e-5);
    // The two forms invert each other inside the editable range.
    for (double m : {1.5, 4.0, 10.0, 42.0})
        EXPECT_NEAR(miter_angle_to_limit(miter_limit_to_angle(m)), m, 1e-9);
}

TEST(StrokeEquality, FloatsCompareNumerically) {
    StrokeProps a, b;
    a.weight = 0.0;
    b.weight = -0.0;
    EXPECT_EQ(a, b);
    // One NaN dash makes two otherwise equal strokes differ, so such a stroke isn't even equal to
    // itself.
    a.dashes = {kNaN};
    b.dashes = {kNaN};
    EXPECT_NE(a, b);
    EXPECT_NE(WidthPoint({0, kNaN, 0}), WidthPoint({0, kNaN, 0}));
}

}  // namespace
}  // namespace brendosta::model
