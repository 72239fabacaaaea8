// Ids added to a document's touched set together against the same ids inserted one at a time, into sets
// small and large, held inline and in the map.

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/touched_batch.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

TEST(TouchedIds, AddedTogetherAsOneByOne) {
    struct Case {
        std::size_t held;   // ids in the set before
        std::size_t added;  // ids added, in any order, repeats and ids already held among them
    };
    // Few into many go in one by one; more take the merge; a set of a few ids is held inline.
    const Case cases[] = {{0, 0}, {0, 1}, {0, 40}, {3, 2}, {3, 300}, {40, 40}, {2000, 40}, {2000, 300}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << c.held << " held, " << c.added << " added, seed " << seed);
            std::mt19937 rng(seed);
            // Twice as many ids as the case uses: some overlap, some fall between or beyond.
            std::uniform_int_distribution<NodeId> any(1, 2 * (c.held + c.added) + 1);
            model::Document doc;
            for (std::size_t i = 0; i < c.held; ++i)
                doc.touched.insert(any(rng));
            model::IdSet want = doc.touched;
            std::vector<NodeId> ids(c.added);
            for (NodeId& id : ids) {
                id = any(rng);
                want.insert(id);
            }
            model::add_to_touched(doc, ids);
            EXPECT_TRUE(ids.empty());
            ASSERT_EQ(doc.touched.size(), want.size());
            EXPECT_TRUE(doc.touched == want);
            EXPECT_EQ(doc.touched.to_vector(), want.to_vector());
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
