#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/canvas/snapping.h"

namespace brendosta::engine {
namespace {

// Boxes on a coarse grid of whole and half units, so that many candidates share a value and distances
// tie; a few long ones, and some with NaN or infinite edges.
SnapContext random_context(std::mt19937& rng, std::size_t count) {
    std::uniform_int_distribution<int> cell(0, 40), size(1, 8), odd(0, 60);
    SnapContext c;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = cell(rng) * 2.5, y = cell(rng) * 2.5;
        geom::Rect r{x, y, x + size(rng) * 2.5, y + size(rng) * 2.5};
        const int roll = odd(rng);
        if (roll == 0) r.x1 = x + 400;  // long across
        if (roll == 1) r.y1 = y + 400;
        if (roll == 2) r.x0 = std::numeric_limits<double>::quiet_NaN();
        if (roll == 3) r.y1 = std::numeric_limits<double>::infinity();
        add_box_candidates(c, r);
    }
    c.xs.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 5});
    c.ys.push_back({-std::numeric_limits<double>::infinity(), 0, 5});
    c.moving = geom::Rect{0, 0, 5, 7.5};
    return c;
}

void expect_same(const SnapResult& a, const SnapResult& b) {
    EXPECT_EQ(a.correction.x, b.correction.x);
    EXPECT_EQ(a.correction.y, b.correction.y);
    EXPECT_EQ(a.items, b.items);
}

// The lookup through the context's index finds what a scan of every candidate finds, ties and the
// candidates added after the index was made included.
TEST(SnappingIndex, FindsWhatTheScanFinds) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> offset(-10, 110);
    std::uniform_int_distribution<int> half(-4, 44);
    // Past a few thousand candidates the index sorts them another way; past 50,000 boxes it makes its
    // orders side by side.
    for (std::size_t count : {0, 1, 7, 300, 5000, 60000}) {
        for (bool added : {false, true}) {
            SnapContext c = random_context(rng, count);
            const SnapIndex index = index_snap_context(c);
            ASSERT_EQ(index.xs.count, c.xs.size());
            if (added) add_box_candidates(c, {51, 52, 53, 54});
            const int moves = count > 10000 ? 8 : count > 1000 ? 60 : 400;
            for (int move = 0; move < moves; ++move) {
                // Half the moves land on the grid, where the candidates tie.
                const double dx = move % 2 ? offset(rng) : half(rng) * 1.25;
                const double dy = move % 2 ? offset(rng) : half(rng) * 1.25;
                for (double threshold : {0.0, 1.25, 4.0}) {
                    SCOPED_TRACE(testing::Message() << count << " boxes, move " << dx << ", " << dy
                                                    << " within " << threshold << (added ? ", added" : ""));
                    expect_same(snap_moving_box(c, dx, dy, threshold, &index),
                                snap_moving_box(c, dx, dy, threshold));
                }
            }
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
