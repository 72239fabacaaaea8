// Writes inside a touched batch leave the same touched set as the same writes without one.

#include <cstddef>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "model/touched_batch.h"
#include "model/tree.h"
#include "tree_fixture.h"

namespace brendosta::model {
namespace {

// Rows written in every order and with repeats, over a touched set holding some of them and others
// before, against the same writes made one by one: few writes (which go straight in) and many, and a
// batch opened inside another on the same document.
TEST(TouchedBatch, LeavesTheSetAsWritesOneByOneDo) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        PageFixture f;
        std::vector<NodeId> rows;
        for (int i = 0; i < 120; ++i)
            rows.push_back(f.add(f.page, Rectangle{}, 0, 0, 10, 10));
        for (NodeId id : rows)
            if (rng() % 4 == 0) f.doc.touched.insert(id);
        Document plain = f.doc;
        const std::size_t writes = seed % 3 == 0 ? 1 + rng() % 10 : 20 + rng() % 300;
        std::vector<NodeId> order;
        for (std::size_t i = 0; i < writes; ++i)
            order.push_back(rows[seed % 2 == 0 ? i % rows.size() : rng() % rows.size()]);
        for (NodeId id : order)
            ASSERT_NE(node_mut(plain, id), nullptr);
        {
            TouchedBatch batch(f.doc);
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i == order.size() / 2 && seed % 5 == 0) {
                    TouchedBatch inner(f.doc);
                    ASSERT_NE(node_mut(f.doc, order[i]), nullptr);
                    continue;
                }
                ASSERT_NE(node_mut(f.doc, order[i]), nullptr);
            }
        }
        EXPECT_EQ(f.doc.touched.to_vector(), plain.touched.to_vector());
    }
}

// Writes to another document while a batch is open go straight into that document's set.
TEST(TouchedBatch, OtherDocumentsAreMarkedAtOnce) {
    PageFixture a;
    PageFixture b;
    std::vector<NodeId> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back(a.add(a.page, Rectangle{}, 0, 0, 10, 10));
        b.add(b.page, Rectangle{}, 0, 0, 10, 10);
    }
    TouchedBatch batch(a.doc);
    for (NodeId id : rows) {
        ASSERT_NE(node_mut(a.doc, id), nullptr);
        ASSERT_NE(node_mut(b.doc, id), nullptr);
    }
    EXPECT_EQ(b.doc.touched.to_vector(), rows);
}

}  // namespace
}  // namespace brendosta::model
