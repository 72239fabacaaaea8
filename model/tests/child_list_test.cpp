#include "model/child_list.h"

#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::model {
namespace {

void expect_same(const ChildList& list, const std::vector<NodeId>& want) {
    ASSERT_EQ(list.size(), want.size());
    ASSERT_EQ(list.empty(), want.empty());
    EXPECT_TRUE(list == want);
    EXPECT_EQ(std::vector<NodeId>(list.begin(), list.end()), want);
    EXPECT_EQ(std::vector<NodeId>(list.rbegin(), list.rend()),
              std::vector<NodeId>(want.rbegin(), want.rend()));
    for (std::size_t i = 0; i < want.size(); i += 1 + want.size() / 50) {
        EXPECT_EQ(list[i], want[i]);
        EXPECT_EQ(*(list.begin() + static_cast<std::ptrdiff_t>(i)), want[i]);
    }
    if (!want.empty()) {
        EXPECT_EQ(list.front(), want.front());
        EXPECT_EQ(list.back(), want.back());
        EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(want.size()));
    }
}

// Random inserts, removes, moves and writes against a plain vector, with copies taken on the way: a
// copy must keep the ids it had whatever the original does later (the undo history relies on it).
TEST(ChildList, MatchesAVectorUnderRandomEdits) {
    struct Case {
        unsigned seed;
        std::size_t start;  // ids before the edits
        int steps;
    };
    const Case cases[] = {{1, 0, 3000}, {2, 40, 3000}, {3, 5000, 4000}, {4, 1100, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 rng(c.seed);
        std::vector<NodeId> want;
        for (std::size_t i = 0; i < c.start; ++i)
            want.push_back(i + 1);
        ChildList list(want);
        NodeId next = c.start + 1;
        std::vector<std::pair<ChildList, std::vector<NodeId>>> copies;
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        for (int step = 0; step < c.steps; ++step) {
            const std::size_t op = pick(10);
            if (op < 4 || want.empty()) {  // insert anywhere, the end included
                const std::size_t at = pick(want.size() + 1);
                want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), next);
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), next);
                ++next;
            } else if (op < 7) {  // remove one
                const std::size_t at = pick(want.size());
                want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (op < 8) {  // move one to another place, as a reorder does
                const std::size_t from = pick(want.size());
                const NodeId id = want[from];
                want.erase(want.begin() + static_cast<std::ptrdiff_t>(from));
                EXPECT_EQ(erase(list, id), 1u);
                const std::size_t to = pick(want.size() + 1);
                want.insert(want.begin() + static_cast<std::ptrdiff_t>(to), id);
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), id);
            } else if (op < 9) {  // overwrite one
                const std::size_t at = pick(want.size());
                want[at] = next;
                list.set(at, next);
                ++next;
            } else {
                list.push_back(next);
                want.push_back(next++);
            }
            if (step % 97 == 0) copies.emplace_back(list, want);
            if (step % 211 == 0) expect_same(list, want);
        }
        expect_same(list, want);
        for (const auto& [copy, then] : copies)
            expect_same(copy, then);
    }
}

// Equality compares ids, not how they are chunked; erase_if calls its predicate once per id in order.
TEST(ChildList, EqualityAndRangeEdits) {
    std::vector<NodeId> ids;
    for (NodeId i = 1; i <= 3 * ChildList::kChunk; ++i)
        ids.push_back(i);
    const ChildList whole(ids);
    ChildList grown;
    for (NodeId id : ids)
        grown.push_back(id);
    ChildList built_backwards;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        built_backwards.insert(built_backwards.begin(), *it);
    EXPECT_TRUE(whole == grown);
    EXPECT_TRUE(whole == built_backwards);
    ChildList changed = grown;
    changed.set(ids.size() - 1, 0);
    EXPECT_FALSE(whole == changed);
    EXPECT_TRUE(whole == grown);  // the copy it came from is untouched

    // A stateful predicate (drop repeats), with more matches than are taken out one by one.
    std::vector<NodeId> with_repeats;
    for (NodeId i = 0; i < 100; ++i)
        with_repeats.push_back(i % 30);
    ChildList dedup(with_repeats);
    std::set<NodeId> seen;
    EXPECT_EQ(dedup.erase_if([&](NodeId c) { return !seen.insert(c).second; }), 70u);
    std::vector<NodeId> first30;
    for (NodeId i = 0; i < 30; ++i)
        first30.push_back(i);
    expect_same(dedup, first30);

    ChildList ranged(ids);
    ranged.erase(ranged.begin() + 10, ranged.begin() + 700);
    std::vector<NodeId> want = ids;
    want.erase(want.begin() + 10, want.begin() + 700);
    expect_same(ranged, want);
    const std::vector<NodeId> more = {9001, 9002, 9003};
    ranged.insert(ranged.begin() + 5, more.begin(), more.end());
    want.insert(want.begin() + 5, more.begin(), more.end());
    expect_same(ranged, want);
    const auto after = ranged.erase(ranged.begin(), ranged.end());
    EXPECT_TRUE(after == ranged.end());
    EXPECT_TRUE(ranged.empty());
    EXPECT_THROW((void)ranged.at(0), std::out_of_range);
}

}  // namespace
}  // namespace brendosta::model
