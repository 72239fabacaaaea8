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

TEST(ChangeSet, ListedInAnyOrder) {
    const ChangeSet ids{9, 3, 3, 7, 1};
    EXPECT_EQ(std::vector<NodeId>(ids.begin(), ids.end()), (std::vector<NodeId>{1, 3, 7, 9}));
    EXPECT_TRUE(ids == (ChangeSet{1, 3, 7, 9}));
}

}  // namespace
}  // namespace brendosta::engine
