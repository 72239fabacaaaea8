/*
 * Drives the ring with seeded random operations next to a std::deque and compares the two after
 * each step. Two further tests watch lifetimes, one through weak pointers and one through a
 * counter of living entries. Together they require that the ring keeps its order and that no slot
 * outside it holds an entry.
 */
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
    // The fixed seed gives the same run each time, so a failure can be repeated.
    std::mt19937 rng(11);
    StepRing<int> ring;
    std::deque<int> want;
    int next = 0;
    for (int step = 0; step < 5000; ++step) {
        const unsigned op = rng() % 10;
        // Pushes make up half of the draws and pops four tenths, so the ring tends to grow while
        // its start moves along. An empty ring is pushed to, which keeps the pops valid.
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
    // Makes sure the comparisons below do not pass merely because both sides are empty.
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
    // Both pointers are moved into the ring, which leaves it the sole owner; the weak pointers
    // then show when it lets go.
    std::weak_ptr<int> a = first, b = last;
    ring.push_back(std::move(first));
    for (int i = 0; i < 20; ++i)
        ring.push_back(std::make_shared<int>(i));
    ring.push_back(std::move(last));
    ring.pop_front();
    EXPECT_TRUE(a.expired());
    ring.pop_back();
    EXPECT_TRUE(b.expired());
    // Both ends are gone by now, so this watches the entry holding 19.
    std::weak_ptr<int> c = ring.back();
    ring.clear();
    EXPECT_TRUE(c.expired());
    EXPECT_TRUE(ring.empty());
}

// An entry without a default, counting the live ones: only the slots in use hold one, whatever the ring
// went through (growth while wrapped, copies into rings of either size, moves, room made and given back).
struct Counted {
    explicit Counted(int v, int& live) : value(v), live(&live) { ++live; }
    Counted(const Counted& o) : value(o.value), live(o.live) { ++*live; }
    // A moved-from entry counts until it is destroyed, so the ring must destroy what it moves out
    // of.
    Counted(Counted&& o) noexcept : value(o.value), live(o.live) { ++*live; }
    // With assignment ruled out, the ring has to construct entries in their slots and destroy them
    // there.
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*live; }
    int value;
    int* live;
};

TEST(StepRing, HoldsOnlyTheEntriesInUse) {
    std::mt19937 rng(5);
    // Declared outside the block because the entries still write to it while the rings are
    // destroyed.
    int live = 0;
    {
        StepRing<Counted> ring;
        StepRing<Counted> other;
        std::deque<int> want;
        std::deque<int> want_other;
        int next = 0;
        auto values = [](const StepRing<Counted>& r) {
            std::vector<int> out;
            for (const Counted& c : r)
                out.push_back(c.value);
            return out;
        };
        for (int step = 0; step < 3000; ++step) {
            const unsigned op = rng() % 40;
            if (op < 20 || want.empty()) {
                ring.emplace_back(next, live);
                want.push_back(next++);
            } else if (op < 28) {
                ring.pop_front();
                want.pop_front();
            } else if (op < 32) {
                // The argument lies in the ring's own storage, so growing must not destroy it
                // before it has been copied.
                ring.push_back(ring.back());  // an entry of its own ring, full or not
                want.push_back(want.back());
            } else if (op < 34) {
                ring.pop_back();
                want.pop_back();
            } else if (op == 34) {
                other = ring;
                want_other = want;
            } else if (op == 35) {
                ring = other;
                want = want_other;
            } else if (op == 36) {
                StepRing<Counted> copy(ring);
                // The old entries of the ring must be released here, and the contents stay as they
                // were.
                ring = std::move(copy);
            } else if (op == 37) {
                ring.shrink_to_fit();
            } else if (op == 38) {
                // Asks for up to 49 slots beyond those in use; the spare ones must not hold
                // entries.
                ring.reserve(want.size() + rng() % 50);
            } else if (rng() % 10 == 0) {
                ring.clear();
                want.clear();
            }
            // Both rings share the counter. With 7 entries in one and 3 in the other it must read
            // 10: more means a leftover, less a double destruction.
            ASSERT_EQ(live, static_cast<int>(want.size() + want_other.size())) << step;
            ASSERT_EQ(values(ring), std::vector<int>(want.begin(), want.end())) << step;
        }
        EXPECT_EQ(values(other), std::vector<int>(want_other.begin(), want_other.end()));
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace brendosta::engine
