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

// Layers drawn into a frame as a widget draws them: each inserted (its parent's list written too), then
// written a property at a time, with ids listed as removed before and meanwhile, against the same steps
// without a batch.
TEST(TouchedBatch, DrawingIntoAFrameLeavesTheSetAsWithoutOne) {
    struct Case {
        int layers;
        int writes;           // per layer after its insertion
        bool parent_between;  // the frame written between a layer's writes
        int removed;          // ids listed as removed before the drawing
    };
    const Case cases[] = {{3, 2, false, 0},  {40, 1, false, 0},   {40, 5, true, 0},
                          {60, 3, true, 30}, {100, 0, false, 50}, {25, 4, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers * 1000 + c.writes * 10 + c.removed);
        PageFixture f;
        const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
        const NodeId other = f.add(f.page, Rectangle{}, 0, 0, 10, 10);
        f.doc.touched.insert(other);
        f.doc.next_id = f.next;
        auto draw = [&](Document& doc) {
            std::vector<NodeId> removed;
            for (int i = 0; i < c.removed; ++i)
                removed.push_back(NodeId(5000 - 7 * i));
            add_to_touched(doc, removed);
            for (int i = 0; i < c.layers; ++i) {
                Node layer = new_node(take_new_id(doc), Rectangle{}, "Row", 10, 10);
                const auto id = insert_node(doc, std::move(layer), frame);
                ASSERT_TRUE(id.has_value());
                for (int w = 0; w < c.writes; ++w) {
                    ASSERT_NE(node_mut(doc, *id), nullptr);
                    if (c.parent_between && w == 0) ASSERT_NE(node_mut(doc, frame), nullptr);
                }
                if (i == c.layers / 2) {
                    std::vector<NodeId> late = {NodeId(9000), other, *id};
                    add_to_touched(doc, late);
                }
            }
        };
        Document plain = f.doc;
        draw(plain);
        {
            TouchedBatch batch(f.doc);
            draw(f.doc);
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
