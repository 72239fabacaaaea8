#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"

namespace brendosta::model {
namespace {

std::vector<NodeId> listed(const IdSet& s) {
    return std::vector<NodeId>(s.begin(), s.end());
}

void expect_same(const IdSet& s, const std::set<NodeId>& want) {
    ASSERT_EQ(s.size(), want.size());
    EXPECT_EQ(s.empty(), want.empty());
    EXPECT_EQ(listed(s), std::vector<NodeId>(want.begin(), want.end()));
    EXPECT_EQ(s.to_vector(), listed(s));
}

// Inserts and erases around the size where the ids leave the set itself for the map, checked against
// std::set after every step, with a copy taken before each step left as it was.
TEST(IdSet, FollowsAnOrderedSetAcrossTheInlineLimit) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        IdSet s;
        std::set<NodeId> want;
        const NodeId range = round % 2 == 0 ? 8 : 40;
        for (int step = 0; step < 60; ++step) {
            const NodeId id = 1 + rng() % range;
            const IdSet before = s;
            const std::set<NodeId> want_before = want;
            if (rng() % 3 == 0) {
                EXPECT_EQ(s.erase(id), want.erase(id) == 1);
            } else {
                EXPECT_EQ(s.insert(id), want.insert(id).second);
            }
            expect_same(s, want);
            expect_same(before, want_before);
            for (NodeId probe = 0; probe <= range + 1; ++probe)
                EXPECT_EQ(s.contains(probe), want.count(probe) == 1) << probe;
        }
        s.clear();
        expect_same(s, {});
    }
}

// The same ids compare equal however each set holds them.
TEST(IdSet, EqualityDoesNotDependOnHowTheIdsAreHeld) {
    const std::vector<NodeId> few = {3, 9, 12};
    IdSet grown;  // spilled to the map, then shrunk back to the same three ids
    for (NodeId id : {3, 5, 9, 12, 20, 30})
        grown.insert(id);
    grown.erase(5);
    grown.erase(20);
    grown.erase(30);
    const IdSet inline_ids = IdSet::from_sorted(few);
    EXPECT_EQ(listed(grown), few);
    EXPECT_TRUE(grown == inline_ids);
    EXPECT_TRUE(inline_ids == grown);
    IdSet other = inline_ids;
    other.insert(4);
    EXPECT_FALSE(other == grown);
    other.erase(4);
    other.erase(12);
    other.insert(13);
    EXPECT_FALSE(other == inline_ids);

    std::vector<NodeId> many;
    for (NodeId id = 1; id <= 100; ++id)
        many.push_back(id * 3);
    IdSet one_by_one;
    for (NodeId id : many)
        one_by_one.insert(id);
    EXPECT_TRUE(IdSet::from_sorted(many) == one_by_one);
    EXPECT_EQ(listed(one_by_one), many);
    EXPECT_TRUE(IdSet() == IdSet::from_sorted({}));
}

}  // namespace
}  // namespace brendosta::model
