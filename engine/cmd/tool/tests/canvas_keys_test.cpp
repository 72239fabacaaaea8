// The canvas's own keys: a selected guide nudged, removed and deselected, Enter leaving the shape
// builder, and the Escape and confirm steps.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/canvas_keys.h"

namespace brendosta::engine::testing {
namespace {

// Sends single key presses and edit steps to the canvas and checks two things: whether the press
// was used, and what it changed in the session. The helper returns that answer, and a press that
// ends in an error fails the test and counts as not used. The guide tests start from a frame whose
// only guide is already selected; the others set a tool, a selection or an edit mode first,
// because what a key does depends on that state.
bool key(Session& s, std::string_view name, bool shift = false, bool alt = false, bool cmd = false) {
    auto r = handle_canvas_key(s, name, shift, alt, cmd);
    EXPECT_TRUE(r) << r.error().text();
    return r && *r;
}

// Member order matters: `s` is initialised by `make()`, which reads `b` and `frame`, so both must
// be declared before it.
struct FrameGuide {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    Session s = make();
    Session make() {
        b.node(frame).extras->guides = {model::Guide{true, 30}};
        Session out = b.session();
        run(out, "guide.select", Json{{"index", 0}, {"frame", frame}});
        return out;
    }
    double offset() const { return node(s, frame)->guides().at(0).offset; }
};

TEST(CanvasKeys, ArrowsAlongAVerticalGuideAreNotUsedAcrossItAre) {
    FrameGuide g;
    EXPECT_TRUE(key(g.s, "ArrowRight", true));
    EXPECT_EQ(g.offset(), 30 + g.s.prefs.nudge_big);
    EXPECT_EQ(g.s.tabs[0].history.undo.back().label, "Move guide");
    EXPECT_TRUE(key(g.s, "ArrowLeft"));
    EXPECT_EQ(g.offset(), 30 + g.s.prefs.nudge_big - g.s.prefs.nudge_small);
    // The guide is vertical, so moving it up or down would change nothing and the key is left
    // unused.
    EXPECT_FALSE(key(g.s, "ArrowUp"));
}

TEST(CanvasKeys, DeleteRemovesTheGuideButNotWithCmdOrAsBackspace) {
    FrameGuide g;
    EXPECT_FALSE(key(g.s, "Delete", false, false, true));
    EXPECT_FALSE(key(g.s, "Backspace"));
    EXPECT_EQ(node(g.s, g.frame)->guides().size(), 1u);
    EXPECT_TRUE(key(g.s, "Delete"));
    EXPECT_TRUE(node(g.s, g.frame)->guides().empty());
}

TEST(CanvasKeys, EscapeDeselectsTheGuide) {
    FrameGuide g;
    EXPECT_TRUE(key(g.s, "Escape"));
    EXPECT_FALSE(g.s.tabs[0].guide);
    // The first Escape cleared the guide, so the second finds nothing to end and reports itself
    // unused.
    EXPECT_FALSE(key(g.s, "Escape"));
}

TEST(CanvasKeys, EnterLeavesOnlyTheShapeBuilder) {
    DocBuilder b;
    Session s = b.session();
    set_tool(s, Tool::pen);
    EXPECT_FALSE(key(s, "Enter"));
    set_tool(s, Tool::shapeBuilder);
    EXPECT_TRUE(key(s, "Enter"));
    EXPECT_EQ(s.tools.current, Tool::move);
}

TEST(CanvasKeys, EscapeEndsThePenPathThenLeavesTheToolThenDeselects) {
    DocBuilder b;
    const NodeId r = b.rect("R", 200, 200);
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    set_tool(s, Tool::pen);
    // Two clicks 30 apart on y = 0 give the pen an open path to finish.
    for (double x : {0.0, 30.0}) {
        CanvasPointerEvent e;
        e.x = e.screen_x = x;
        e.kind = CanvasPointerEventKind::Press;
        ASSERT_TRUE(handle_canvas_event(s, e));
        e.kind = CanvasPointerEventKind::Release;
        ASSERT_TRUE(handle_canvas_event(s, e));
    }
    ASSERT_TRUE(escape_key_step(s));
    EXPECT_FALSE(s.tools.pen);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Pen");
    EXPECT_EQ(s.tools.current, Tool::pen);
    ASSERT_TRUE(escape_key_step(s));
    EXPECT_EQ(s.tools.current, Tool::move);
    // Selected only now, since the last of the three steps needs the move tool active and no pen
    // path open.
    set_selection(s, {r});
    ASSERT_TRUE(escape_key_step(s));
    EXPECT_TRUE(s.tabs[0].selection.empty());
}

TEST(CanvasKeys, ConfirmEndsVectorEditing) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    run(s, "vector.edit.begin", Json{{"ids", ids({r})}});
    ASSERT_TRUE(confirm_edit_step(s));
    EXPECT_FALSE(s.tabs[0].vector_edit);
}

}  // namespace
}  // namespace brendosta::engine::testing
