/*
 * Checks which layer lies under a page point and which container would take a drop there. Each
 * test builds nested frames, groups or instances on one page, then asks layer_at_point_on_page and
 * drop_container_on_page about the same points. The two agree on plain nesting and part ways
 * inside auto-layout frames.
 */
#include <gtest/gtest.h>

#include "engine/canvas/container_hits.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

struct Page {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId add(model::NodeKind k, double x, double y, double w, double h, std::optional<NodeId> parent = {}) {
        return *model::add_new_node(doc, parent.value_or(page), std::move(k), "n", x, y, w, h);
    }
};

TEST(ContainerHits, DeepestFrameOnTop) {
    Page p;
    NodeId outer = p.add(model::Frame{}, 0, 0, 200, 200);
    NodeId inner = p.add(model::Frame{}, 10, 10, 50, 50, outer);
    NodeId top = p.add(model::Frame{}, 100, 100, 100, 100);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 20, 20), inner);
    EXPECT_EQ(drop_container_on_page(p.doc, p.page, 20, 20), inner);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 150, 150), top);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 500, 500), std::nullopt);
    // Skipped layers are passed over with what they hold.
    std::vector<NodeId> skip{outer};
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 20, 20, skip), std::nullopt);
    model::node_mut(p.doc, inner)->locked = true;
    // A locked frame is passed over, but the search goes on to the frame that holds it.
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 20, 20), outer);
}

TEST(ContainerHits, GroupsAreSearchedThroughAndStacksTakeDrops) {
    Page p;
    // The group is 1 by 1, yet the frame inside it is found at (20, 20), so the group's own size
    // must not limit the search.
    NodeId group = p.add(model::Group{}, 0, 0, 1, 1);
    NodeId framed = p.add(model::Frame{}, 0, 0, 50, 50, group);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 20, 20), framed);
    NodeId stack = p.add(model::Frame{}, 100, 0, 100, 100);
    model::node_mut(p.doc, stack)->layout = model::AutoLayout{};
    NodeId plain = p.add(model::Frame{}, 0, 0, 50, 50, stack);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 110, 10), plain);
    // The point is in both frames. The hit is the inner one, but the auto-layout frame around it
    // takes the drop.
    EXPECT_EQ(drop_container_on_page(p.doc, p.page, 110, 10), stack);
}

TEST(ContainerHits, InstancesAreNotTargets) {
    Page p;
    NodeId main = p.add(model::Component{}, 300, 0, 50, 50);
    NodeId inst = p.add(model::Instance{main, {}}, 0, 0, 100, 100);
    // A frame inside the instance is no target either, so the search must not descend into
    // instances.
    p.add(model::Frame{}, 0, 0, 50, 50, inst);
    EXPECT_EQ(layer_at_point_on_page(p.doc, p.page, 10, 10), std::nullopt);
    EXPECT_EQ(drop_container_on_page(p.doc, p.page, 10, 10), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
