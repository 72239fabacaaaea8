// The synchronisation's change set against an ordered set of ids, over ascending runs and folds of a
// document's touched set, in every mix.

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sync/change_set.h"
#include "model/document.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

void expect_same(const ChangeSet& got, const std::set<NodeId>& want) {
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    for (NodeId id = 0; id < 80; ++id)
        EXPECT_EQ(got.contains(id), want.contains(id)) << id;
}

TEST(ChangeSet, HoldsWhatAnOrderedSetHolds) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Narrow ranges make repeats and interleaving common; wide ones make runs above all held ids.
        const NodeId span = seed % 2 ? 20 : 70;
        std::uniform_int_distribution<NodeId> any(0, span);
        ChangeSet got;
        std::set<NodeId> want;
        model::Document doc;
        for (int step = 0; step < 12; ++step) {
            std::vector<NodeId> run(std::uniform_int_distribution<int>(0, 9)(rng));
            for (NodeId& id : run)
                id = any(rng);
            if (rng() % 2) {
                std::sort(run.begin(), run.end());  // repeats kept
                got.insert_ascending(run.begin(), run.end(), run.size());
            } else {
                for (NodeId id : run)
                    doc.touched.insert(id);
                got.fold(doc);
                EXPECT_TRUE(doc.touched.empty());
            }
            want.insert(run.begin(), run.end());
            expect_same(got, want);
        }
    }
}

// A large set folding fewer ids, most held already (a later step rewriting layers): held ones spread
// out or bunched, new ones below, among and above them.
TEST(ChangeSet, FoldsRewritesOfHeldIds) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        ChangeSet got;
        std::set<NodeId> want;
        std::vector<NodeId> held;
        for (NodeId id = 10; id < 10 + 3 * 300; id += 3)
            held.push_back(id);
        got.insert_ascending(held.begin(), held.end(), held.size());
        want.insert(held.begin(), held.end());
        model::Document doc;
        const std::size_t rewrites = rng() % 200;
        const bool bunched = seed % 2 == 0;
        for (std::size_t i = 0; i < rewrites; ++i)
            doc.touched.insert(held[bunched ? (seed * 7 + i) % held.size() : rng() % held.size()]);
        for (unsigned i = 0; i < seed % 5; ++i)
            doc.touched.insert(std::uniform_int_distribution<NodeId>(0, 1000)(rng));
        for (NodeId id : doc.touched)
            want.insert(id);
        got.fold(doc);
        EXPECT_TRUE(doc.touched.empty());
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    }
}

TEST(ChangeSet, ListedInAnyOrder) {
    const ChangeSet ids{9, 3, 3, 7, 1};
    EXPECT_EQ(std::vector<NodeId>(ids.begin(), ids.end()), (std::vector<NodeId>{1, 3, 7, 9}));
    EXPECT_TRUE(ids == (ChangeSet{1, 3, 7, 9}));
}

}  // namespace
}  // namespace brendosta::engine
