/*
 * Checks the curves that turn progress from 0 to 1 into an eased value, and the length of an
 * animation. ease_at serves polynomial, bezier and spring easings; bezier and spring parameters
 * are first brought into range or replaced by defaults. Springs are sampled over their own settle
 * time, which easing_duration_s returns in place of the requested milliseconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/easing.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Only these reach both ends exactly. Bisection leaves a bezier slightly off, and a spring starts
// within rounding of 0.
const std::vector<Easing> kPolynomials = {Linear{},     EaseIn{},      EaseOut{},      EaseInOut{},
                                          EaseInBack{}, EaseOutBack{}, EaseInOutBack{}};

TEST(EasingProgress, EndsAreExactAndOutsideProgressIsSettled) {
    for (const Easing& e : kPolynomials) {
        SCOPED_TRACE(kEasingNames[e.index()]);
        EXPECT_EQ(ease_at(e, 0), 0);
        EXPECT_EQ(ease_at(e, 1), 1);
        EXPECT_EQ(ease_at(e, -3), 0);
        EXPECT_EQ(ease_at(e, 7), 1);
        // Any progress that is not finite counts as finished, even minus infinity, whereas a
        // finite negative value gives the start.
        EXPECT_EQ(ease_at(e, kNaN), 1);
        EXPECT_EQ(ease_at(e, kInf), 1);
        EXPECT_EQ(ease_at(e, -kInf), 1);
    }
}

TEST(EasingPolynomial, ValuesAndOvershoot) {
    EXPECT_EQ(ease_at(Linear{}, 0.3), 0.3);
    // The curves are cubic: 0.5^3 = 0.125, and the in-out form gives 4 * 0.25^3 = 0.0625. These
    // are exact in binary, so plain equality works.
    EXPECT_EQ(ease_at(EaseIn{}, 0.5), 0.125);
    EXPECT_EQ(ease_at(EaseOut{}, 0.5), 0.875);
    EXPECT_EQ(ease_at(EaseInOut{}, 0.25), 0.0625);
    EXPECT_EQ(ease_at(EaseInOut{}, 0.5), 0.5);  // the second branch
    EXPECT_EQ(ease_at(EaseInOut{}, 0.75), 0.9375);

    // Starts at the far side so that the samples replace it. The tolerance covers an extreme that
    // falls between two of the 1001 samples.
    double in_min = 1;
    double out_max = 0;
    for (int i = 0; i <= 1000; ++i) {
        in_min = std::min(in_min, ease_at(EaseInBack{}, i / 1000.0));
        out_max = std::max(out_max, ease_at(EaseOutBack{}, i / 1000.0));
    }
    EXPECT_NEAR(in_min, -0.1, 0.001);
    EXPECT_NEAR(out_max, 1.1, 0.001);

    // Both halves of easeInOutBack meet at the middle, which catches a wrong constant in either.
    EXPECT_NEAR(ease_at(EaseInOutBack{}, std::nextafter(0.5, 0.0)), 0.5, 1e-12);
    EXPECT_NEAR(ease_at(EaseInOutBack{}, 0.5), 0.5, 1e-12);
    EXPECT_LT(ease_at(EaseInOutBack{}, 0.1), 0);
    EXPECT_GT(ease_at(EaseInOutBack{}, 0.9), 1);
}

TEST(EasingBezier, DiagonalCurveFollowsProgress) {
    // With both control points on the diagonal, x and y are the same function of the curve
    // parameter, so the output equals the progress.
    const CustomBezier diagonal{0, 0, 1, 1};
    for (int i = 0; i <= 20; ++i)
        EXPECT_NEAR(ease_at(diagonal, i / 20.0), i / 20.0, 1e-12);
}

TEST(EasingBezier, BisectionRunsItsStepsFromBothEnds) {
    // At t = 0 every step lowers hi, so s = 2^-49 and the value is close to 3 s y1.
    const double s = std::ldexp(1.0, -49);
    EXPECT_NEAR(ease_at(CustomBezier{0.42, 1, 0.58, 1}, 0), 3 * s, 1e-25);
    // Progress 0 has no shortcut for beziers; the result is about 5.3e-15.
    EXPECT_GT(ease_at(CustomBezier{0.42, 1, 0.58, 1}, 0), 0);
    // At t = 1 every step raises lo: s = 1 - 2^-49.
    EXPECT_NEAR(ease_at(CustomBezier{0.42, 0, 0.58, 0}, 1), 1 - 3 * s, 1e-15);
}

TEST(EasingBezier, ParametersAreSettled) {
    // Values that are not finite fall back to 0.42, 0, 0.58 and 1 in field order. Finite x values
    // are clamped to 0..1 and y values to -10..10.
    const struct {
        CustomBezier raw;
        CustomBezier settled;
    } cases[] = {
        {{kNaN, 0, 0.58, 1}, {0.42, 0, 0.58, 1}},
        {{0.1, 0, kInf, 1}, {0.1, 0, 0.58, 1}},
        {{-2, 0, 3, 1}, {0, 0, 1, 1}},
        {{0.3, 50, 0.6, -50}, {0.3, 10, 0.6, -10}},
        {{0.3, kNaN, 0.6, kNaN}, {0.3, 0, 0.6, 1}},
    };
    for (const auto& c : cases)
        for (const double t : {0.1, 0.37, 0.8})
            EXPECT_EQ(ease_at(c.raw, t), ease_at(c.settled, t)) << c.raw.x1 << " " << c.raw.y1 << " " << t;
    // y1 = 10 really overshoots: the clamp keeps the curve's shape.
    EXPECT_GT(ease_at(CustomBezier{0.3, 50, 0.6, 1}, 0.3), 1);
}

TEST(EasingSpring, EndsAndOvershoot) {
    const std::vector<Easing> springs = {Gentle{}, Quick{}, Bouncy{}, Slow{}, CustomSpring{2, 50, 1}};
    for (const Easing& e : springs) {
        SCOPED_TRACE(kEasingNames[e.index()]);
        EXPECT_EQ(ease_at(e, 1), 1);
        EXPECT_EQ(ease_at(e, kNaN), 1);
        EXPECT_NEAR(ease_at(e, 0), 0, 1e-12);
    }
    double bouncy_max = 0;
    for (int i = 0; i <= 1000; ++i)
        bouncy_max = std::max(bouncy_max, ease_at(Bouncy{}, i / 1000.0));
    // An under-damped spring peaks at 1 + exp(-pi * zeta / sqrt(1 - zeta^2)), about 1.36 here.
    EXPECT_GT(bouncy_max, 1.3);  // zeta ~ 0.306
    double slow_max = 0;         // zeta ~ 1.118: over-damped, never past 1
    // Stops at 0.999, because progress 1 returns exactly 1 and would break the check below.
    for (int i = 0; i < 1000; ++i)
        slow_max = std::max(slow_max, ease_at(Slow{}, i / 1000.0));
    EXPECT_LT(slow_max, 1);
    EXPECT_GT(ease_at(Slow{}, 0.999), 0.999);
}

TEST(EasingSpring, BadParametersFallBack) {
    for (const double t : {0.05, 0.3, 0.7}) {
        // Values below the allowed range are replaced by the defaults, mass 1, stiffness 100 and
        // damping 15, not raised to the limit. Values that are too large are cut to the upper
        // limit.
        EXPECT_EQ(ease_at(CustomSpring{1, 200, -5}, t), ease_at(CustomSpring{1, 200, 15}, t));
        EXPECT_EQ(ease_at(CustomSpring{0.001, 200, 10}, t), ease_at(CustomSpring{1, 200, 10}, t));
        EXPECT_EQ(ease_at(CustomSpring{kNaN, kInf, kNaN}, t), ease_at(CustomSpring{1, 100, 15}, t));
        EXPECT_EQ(ease_at(CustomSpring{1e9, 1e9, 1e9}, t), ease_at(CustomSpring{10000, 1000000, 1000000}, t));
    }
    // The lower limits themselves are valid and stay as they are.
    EXPECT_EQ(settle_spring(CustomSpring{0.01, 0.01, 0}), (CustomSpring{0.01, 0.01, 0}));
}

TEST(EasingSpring, CriticalDampingUsesItsOwnForm) {
    // mass 1, stiffness 100, damping 20: zeta is exactly 1, omega 10, T = 9.2 / 10.
    const CustomSpring critical{1, 100, 20};
    EXPECT_DOUBLE_EQ(spring_settle_time_s(critical), 0.92);
    const double tau = 0.5 * 0.92;
    // The under-damped form divides by sqrt(1 - zeta^2), which is 0 here. Half progress is 0.46 s,
    // so omega * tau = 4.6 and the value is about 0.944.
    EXPECT_DOUBLE_EQ(ease_at(critical, 0.5), 1 - std::exp(-10 * tau) * (1 + 10 * tau));
}

TEST(EasingDuration, SpringsUseTheirSettleTime) {
    // The requested 300 or 5000 ms has no influence on a spring.
    EXPECT_DOUBLE_EQ(easing_duration_s(Gentle{}, 300), 6.9 / 7.5);
    EXPECT_DOUBLE_EQ(easing_duration_s(Gentle{}, 5000), 0.92);
    EXPECT_EQ(easing_duration_s(EaseOut{}, 300), 0.3);
    EXPECT_EQ(easing_duration_s(CustomBezier{}, 1250), 1.25);
    // No damping never settles; the length is capped at 10 seconds. A stiff, light spring gets 0.05.
    EXPECT_EQ(easing_duration_s(CustomSpring{1, 100, 0}, 300), 10);
    // Here omega is 10000 and zeta 0.5, so 6.9 / 5000 = 0.00138 s is raised to the minimum.
    EXPECT_EQ(easing_duration_s(CustomSpring{0.01, 1000000, 100}, 300), 0.05);
    // Over-damped: rate omega / (zeta + sqrt(zeta^2 - 1)), k = 9.2.
    const double zeta = 50 / (2 * std::sqrt(100.0));
    // zeta is 2.5, which gives a rate of about 2.09 and a length of about 4.41 s.
    EXPECT_DOUBLE_EQ(easing_duration_s(CustomSpring{1, 100, 50}, 0),
                     9.2 / (10 / (zeta + std::sqrt(zeta * zeta - 1))));
}

}  // namespace
}  // namespace brendosta::model
