#include <gtest/gtest.h>

#include "engine/canvas/snapping.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

// A frame 220 wide with two stretched columns: 0-100 and 120-220; a 2-wide layer inside at x 115.
struct GridDoc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 220, 300);
    NodeId layer = *model::add_new_node(doc, frame, model::Rectangle{}, "M", 115, 100, 2, 2);
    GridDoc() {
        model::LayoutGrid g;
        g.kind = model::GridKind::columns;
        g.count = 2;
        g.gutter = 20;
        g.offset = 0;
        g.align = model::GridAlign::stretch;
        model::node_mut(doc, frame)->extras->grids = {g};
    }
};

TEST(Snapping, ParentLayoutGridColumnsAreCandidates) {
    GridDoc d;
    const std::vector<NodeId> ids{d.layer};
    // The right edge (117) is 3 from the second column's start; the frame's centre (110) is 5 away.
    SnapResult r = snap_moving_box(snap_context_for_moving(d.doc, d.page, ids), 0, 0, 4);
    EXPECT_DOUBLE_EQ(r.correction.x, 3);
    // A hidden grid gives no lines.
    model::node_mut(d.doc, d.frame)->extras->grids[0].visible = false;
    r = snap_moving_box(snap_context_for_moving(d.doc, d.page, ids), 0, 0, 4);
    EXPECT_DOUBLE_EQ(r.correction.x, 0);
}

}  // namespace
}  // namespace brendosta::engine
