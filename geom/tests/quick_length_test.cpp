/*
 * Compares quick_length with std::hypot over a fixed table of pairs, choosing a NaN, infinity or
 * relative-error check by what hypot returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/quick_length.h"

namespace brendosta::geom {
namespace {

TEST(QuickLength, AgreesWithHypotAcrossTheRangeOfDoubles) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
    };
    // Ordinary values, exact zeros, squares that overflow or underflow, and the non-finite ones.
    for (const Case c : {Case{3, 4}, Case{-3, 4}, Case{0.1, 0.2}, Case{0, 0}, Case{-0.0, 0}, Case{0, 7},
                         Case{1e200, 1e200}, Case{1e-200, 0}, Case{1e-160, 3e-160}, Case{1e150, 1},
                         Case{inf, 1}, Case{1, -inf}, Case{nan, 1}, Case{inf, nan}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const double want = std::hypot(c.x, c.y), got = quick_length(c.x, c.y);
        // NaN never equals itself, so EXPECT_EQ would fail here. {inf, nan} goes to the next
        // branch, as hypot gives infinity.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
        } else if (std::isinf(want)) {
            EXPECT_EQ(got, want);
        } else {
            // The tolerance scales with the result: 2e-15 for {3, 4}, and 0 for {0, 0}, which must
            // be exact.
            EXPECT_NEAR(got, want, want * 4e-16);
        }
    }
}

}  // namespace
}  // namespace brendosta::geom
