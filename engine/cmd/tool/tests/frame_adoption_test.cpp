// A frame drawn over layers takes them in at the release, in the same undo step.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Draws a frame over existing layers with raw pointer events and checks which of them become its
// children, then undoes it. The helper fails the test if the canvas refuses an event.
void send(Session& s, CanvasPointerEventKind k, double x, double y) {
    CanvasPointerEvent e;
    e.kind = k;
    e.x = e.screen_x = x;
    e.y = e.screen_y = y;
    auto r = handle_canvas_event(s, e);
    ASSERT_TRUE(r) << r.error().text();
}

TEST(FrameTool, DrawnFrameAdoptsEnclosedLayers) {
    DocBuilder b;
    const NodeId inside = b.rect("In", 20, 20, 10, 10);
    // Runs from x = 100 to 140, so the frame's right edge at 120 cuts through it and it stays on
    // the page.
    const NodeId across = b.rect("Across", 100, 20, 40, 10);
    const NodeId sec = b.add(model::Section{}, "S", 30, 30, 10, 10);
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    set_tool(s, Tool::frame);
    send(s, CanvasPointerEventKind::Press, 10, 10);
    send(s, CanvasPointerEventKind::Drag, 120, 120);
    send(s, CanvasPointerEventKind::Release, 120, 120);
    ASSERT_EQ(s.tabs[0].selection.size(), 1u);
    const NodeId frame = s.tabs[0].selection[0];
    EXPECT_EQ(children(s, frame), (std::vector<NodeId>{inside}));
    EXPECT_EQ(*node(s, across)->parent, b.page);
    EXPECT_EQ(*node(s, sec)->parent, b.page);  // a frame never takes a section
    // The parent changed but the place on the page did not.
    EXPECT_DOUBLE_EQ(model::node_page_bounds(doc_of(s), inside)->x0, 20);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    // One undo both removes the frame and returns its adopted layer to the page.
    run(s, "edit.undo");
    EXPECT_EQ(*node(s, inside)->parent, b.page);
    EXPECT_FALSE(node(s, frame));
}

}  // namespace
}  // namespace brendosta::engine
