// Layers dragged with the move tool into and out of frames and auto-layout containers.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/cmd/tool/tool_report.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// A vertical stack at the origin, 100 wide, children 40 tall and 10 apart without padding.
struct StackDoc {
    DocBuilder b;
    NodeId stack = b.frame("Stack", 0, 0, 100, 300);
    std::vector<NodeId> kids;
    NodeId plain = b.frame("Plain", 600, 600, 100, 100);
    NodeId loose = b.rect("Loose", 300, 0, 100, 40);
    StackDoc() {
        model::AutoLayout l;
        l.mode = model::LayoutMode::vertical;
        l.gap = 10;
        l.padding = {0, 0, 0, 0};
        b.node(stack).layout = l;
        for (double y : {0.0, 50.0, 100.0})
            kids.push_back(b.rect("K", 0, y, 100, 40, stack));
    }
    Session session(std::vector<NodeId> selection) {
        Session s = b.session();
        s.tabs[0].view.snap_objects = false;
        s.tabs[0].selection = std::move(selection);
        return s;
    }
};

NodeId parent_of(const Session& s, NodeId id) {
    return *node(s, id)->parent;
}

TEST(MoveDrop, IntoAStackAtThePointer) {
    StackDoc d;
    Session s = d.session({d.loose});
    Pointer p{s, {}};
    p.press(350, 20);
    p.drag(50, 95);  // between the second and third children
    EXPECT_EQ(children(s, d.stack), (std::vector<NodeId>{d.kids[0], d.kids[1], d.loose, d.kids[2]}));
    const json::Json report = canvas_tool_report(s);
    EXPECT_EQ(report["overlay"]["drop_target"], json::json_uint(d.stack));
    EXPECT_FALSE(report["overlay"]["insert_line"].is_null());
    EXPECT_TRUE(report["overlay"]["guides"].is_null());
    p.drag(50, 10);  // before the first
    EXPECT_EQ(children(s, d.stack).front(), d.loose);
    p.drag(50, 97);
    p.release(50, 97);
    EXPECT_EQ(children(s, d.stack), (std::vector<NodeId>{d.kids[0], d.kids[1], d.loose, d.kids[2]}));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Move");
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["insert_line"].is_null());
    // One undo step takes it back out onto the page.
    run(s, "edit.undo");
    EXPECT_EQ(parent_of(s, d.loose), d.b.page);
    EXPECT_EQ(children(s, d.stack).size(), 3u);
}

TEST(MoveDrop, OutOfAStackAndIntoAPlainFrame) {
    StackDoc d;
    Session s = d.session({d.kids[0]});
    Pointer p{s, {}};
    p.press(20, 20);
    p.drag(500, 500);
    // Lifted onto the page while it moves freely.
    EXPECT_EQ(parent_of(s, d.kids[0]), d.b.page);
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["drop_target"].is_null());
    p.drag(620, 620);
    // A plain frame takes the layer only at the release.
    EXPECT_EQ(canvas_tool_report(s)["overlay"]["drop_target"], json::json_uint(d.plain));
    EXPECT_EQ(parent_of(s, d.kids[0]), d.b.page);
    p.release(620, 620);
    EXPECT_EQ(parent_of(s, d.kids[0]), d.plain);
    const geom::Rect moved = *model::node_page_bounds(doc_of(s), d.kids[0]);
    EXPECT_DOUBLE_EQ(moved.x0, 600);
    EXPECT_DOUBLE_EQ(moved.y0, 600);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
}

TEST(MoveDrop, NearTheStackEdgeTheLayerStays) {
    StackDoc d;
    Session s = d.session({d.kids[2]});
    Pointer p{s, {}};
    p.press(20, 120);
    p.drag(105, 10);  // 5 past the right edge: still the stack's
    EXPECT_EQ(parent_of(s, d.kids[2]), d.stack);
    EXPECT_EQ(children(s, d.stack).front(), d.kids[2]);
    // Its own stack is no new drop target.
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["drop_target"].is_null());
    p.drag(120, 10);
    EXPECT_EQ(parent_of(s, d.kids[2]), d.b.page);
    p.release(120, 10);
    EXPECT_EQ(parent_of(s, d.kids[2]), d.b.page);
}

TEST(MoveDrop, AbsoluteChildrenStayInTheirFrame) {
    StackDoc d;
    model::ChildLayout cl;
    cl.absolute = true;
    d.b.node(d.kids[1]).child_layout = cl;
    Session s = d.session({d.kids[1]});
    Pointer p{s, {}};
    p.press(20, 70);
    p.drag(420, 470);
    p.release(420, 470);
    EXPECT_EQ(parent_of(s, d.kids[1]), d.stack);
    const geom::Rect moved = *model::node_page_bounds(doc_of(s), d.kids[1]);
    EXPECT_DOUBLE_EQ(moved.x0, 400);
    EXPECT_DOUBLE_EQ(moved.y0, 450);
}

}  // namespace
}  // namespace brendosta::engine
