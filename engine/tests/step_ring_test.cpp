#include <deque>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/step_ring.h"

namespace brendosta::engine {
namespace {

// Every operation against std::deque, through wrap-around, growth while wrapped and clears.
TEST(StepRing, FollowsADeque) {
    std::mt19937 rng(11);
    StepRing<int> ring;
    std::deque<int> want;
    int next = 0;
    for (int step = 0; step < 5000; ++step) {
        const unsigned op = rng() % 10;
        if (op < 5 || want.empty()) {
            ring.push_back(next);
            want.push_back(next++);
        } else if (op < 8) {
            ring.pop_front();
            want.pop_front();
        } else if (op < 9) {
            ring.pop_back();
            want.pop_back();
        } else if (rng() % 20 == 0) {
            ring.clear();
            want.clear();
        }
        ASSERT_EQ(ring.size(), want.size());
        ASSERT_EQ(ring.empty(), want.empty());
        if (!want.empty()) {
            ASSERT_EQ(ring.front(), want.front());
            ASSERT_EQ(ring.back(), want.back());
        }
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(std::vector<int>(ring.begin(), ring.end()), std::vector<int>(want.begin(), want.end()));
    EXPECT_EQ(std::vector<int>(ring.rbegin(), ring.rend()), std::vector<int>(want.rbegin(), want.rend()));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(ring[i], want[i]);
}

// A step leaving the ring lets go of what it held at once, not when its slot is next used.
TEST(StepRing, DroppedStepsLetGo) {
    StepRing<std::shared_ptr<int>> ring;
    auto first = std::make_shared<int>(1);
    auto last = std::make_shared<int>(2);
    std::weak_ptr<int> a = first, b = last;
    ring.push_back(std::move(first));
    for (int i = 0; i < 20; ++i)
        ring.push_back(std::make_shared<int>(i));
    ring.push_back(std::move(last));
    ring.pop_front();
    EXPECT_TRUE(a.expired());
    ring.pop_back();
    EXPECT_TRUE(b.expired());
    std::weak_ptr<int> c = ring.back();
    ring.clear();
    EXPECT_TRUE(c.expired());
    EXPECT_TRUE(ring.empty());
}

}  // namespace
}  // namespace brendosta::engine
