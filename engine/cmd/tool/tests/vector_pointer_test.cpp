// The pointer in vector edit mode through the canvas dispatcher: selecting and moving points, the
// marquee, leaving the mode by a far press, and the pen, paint bucket, eraser and cut tools.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/vector/vector_edit.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine::testing {
namespace {

using geom::Point;

// An open path (0,0) (100,0) (100,100) in vector edit mode.
struct Editing {
    // Members initialise in declaration order, and make() reads both b and v, so s has to stay
    // declared after them.
    DocBuilder b;
    NodeId v = b.add(model::Vector{model::vector_network_from_points(
                         std::vector<Point>{{0, 0}, {100, 0}, {100, 100}}, false)},
                     "V", 0, 0, 100, 100);
    Session s = make();
    // The edit mode is entered through the same command a user action would run, so every test
    // starts with tabs[0].vector_edit set.
    Session make() {
        Session out = b.session();
        run(out, "vector.edit.begin", Json{{"ids", ids({v})}});
        return out;
    }
    // Looked up in the session's document on each call, so it shows the network as it stands after
    // the latest event.
    const model::VectorNetwork& net() const { return std::get<model::Vector>(node(s, v)->kind).network; }
    // Vertices are stored in the layer's own coordinates. Going through the layer's transform
    // gives page positions, which can be compared directly with pointer positions.
    Point page_of(std::size_t i) const {
        const auto& vx = net().vertices.at(i);
        return model::node_transform_to_page(doc_of(s), v).apply(Point{vx.x, vx.y});
    }
    // Dereferences the optional, so call it only while vector edit mode is on.
    const VectorEditState& state() const { return *s.tabs[0].vector_edit; }
};

TEST(VectorPointer, AClickSelectsAVertexWithoutAStep) {
    Editing d;
    Pointer p{d.s, {}};
    // One unit below vertex 1 at (100, 0): the press need not be exact to pick it.
    p.press(100, 1);
    p.release(100, 1);
    EXPECT_EQ(d.state().selected_vertices, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(d.s.tabs[0].history.undo.empty());
}

TEST(VectorPointer, LessThanAPixelMovesNothing) {
    Editing d;
    const Snapshot before = d.s.tabs[0].document;
    Pointer p{d.s, {}};
    // At zoom 4 the 0.2 page units of the drag make 0.8 screen pixels, which is under the
    // one-pixel threshold.
    p.mods.zoom = 4;
    p.press(100, 0);
    p.drag(100.2, 0);
    EXPECT_EQ(d.s.tabs[0].document, before);
    p.release(100.2, 0);
    EXPECT_TRUE(d.s.tabs[0].history.undo.empty());
}

TEST(VectorPointer, ADragMovesThePointWithShiftOnOneAxis) {
    Editing d;
    Pointer p{d.s, {}};
    p.press(100, 0);
    p.drag(120, 5);
    EXPECT_EQ(d.page_of(1), (Point{120, 5}));
    // Shift takes effect at the next drag event, so the same position is sent again. The move (20,
    // 5) keeps its larger component and becomes (20, 0).
    p.mods.shift = true;
    p.drag(120, 5);
    EXPECT_EQ(d.page_of(1), (Point{120, 0}));
    // The offset counts from the press at (100, 0), not from the previous drag: (10, 10) becomes
    // (0, 10), and x returns to 100.
    p.drag(110, 10);  // equal components: vertical
    EXPECT_EQ(d.page_of(1), (Point{100, 10}));
    p.release(110, 10);
    // Three drag events between one press and one release make a single undo step.
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Move points");
    EXPECT_EQ(d.page_of(0), (Point{0, 0}));
}

TEST(VectorPointer, AMarqueeSelectsThePointsInside) {
    Editing d;
    Pointer p{d.s, {}};
    // Ten units above the first segment, so the press grabs neither a point nor the path. The
    // rectangle to (110, 110) then holds vertices 1 and 2 and leaves out (0, 0).
    p.press(50, -10);
    p.drag(110, 110);
    p.release(110, 110);
    EXPECT_EQ(d.state().selected_vertices, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(d.s.tabs[0].history.undo.empty());
}

TEST(VectorPointer, AFarPressLeavesTheModeAndReachesTheMoveTool) {
    Editing d;
    Pointer p{d.s, {}};
    p.press(500, 500);
    EXPECT_FALSE(d.s.tabs[0].vector_edit);
    // The press that ends the mode is handed on and starts the move tool's marquee at once, with
    // no second press.
    EXPECT_TRUE(std::holds_alternative<MarqueeState>(d.s.tools.interaction));
    p.release(500, 500);
}

TEST(VectorPointer, ThePenContinuesFromTheOpenEnd) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::pen));
    // Vertex 2 at (100, 100) is the open end. With it as the anchor, the press adds vertex 3 and a
    // segment from 2 to 3.
    d.s.tabs[0].vector_edit->anchor = 2;
    Pointer p{d.s, {}};
    p.press(0, 100);
    p.release(0, 100);
    EXPECT_EQ(d.net().vertices.size(), 4u);
    EXPECT_EQ(d.net().segments.size(), 3u);
    // The new point becomes the anchor, ready for the next press to continue from it.
    EXPECT_EQ(d.state().anchor, 3u);
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Pen");
}

TEST(VectorPointer, ShiftTurnsThePensNewPointToFortyFiveDegrees) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::pen));
    d.s.tabs[0].vector_edit->anchor = 2;
    Pointer p{d.s, {}};
    p.mods.shift = true;
    p.press(110, 103);
    p.release(110, 103);
    ASSERT_EQ(d.net().vertices.size(), 4u);
    const Point placed = d.page_of(3);
    // The offset from the anchor (100, 100) is (10, 3), about 17 degrees, so the nearest 45-degree
    // direction is horizontal. The length is kept: x is 100 + 10.44, with no rounding to whole
    // pixels.
    EXPECT_NEAR(placed.x, 100 + std::hypot(10, 3), 1e-9);
    EXPECT_NEAR(placed.y, 100, 1e-9);
}

TEST(VectorPointer, AFastEraserDragErasesAllAlongAtMostFiveHundredStamps) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::eraser));
    Pointer p{d.s, {}};
    p.press(20, 0);
    p.drag(80, 0);
    // The stamps live in the gesture state, so they are counted before the release ends the
    // gesture.
    const auto* g = std::get_if<VectorGestureState>(&d.s.tools.interaction);
    ASSERT_TRUE(g);
    EXPECT_LE(g->points.size(), 501u);
    p.release(80, 0);
    // Nothing of the first edge is left between the two presses.
    for (const model::Segment& seg : d.net().segments) {
        // Fails for a segment that lies on y = 0 and reaches from left of x = 30 to right of x =
        // 70. A remnant at either end of the edge passes.
        const Point a = d.page_of(seg.a), b = d.page_of(seg.b);
        EXPECT_FALSE(std::abs(a.y) < 1e-6 && std::abs(b.y) < 1e-6 && std::min(a.x, b.x) < 30 &&
                     std::max(a.x, b.x) > 70);
    }
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Eraser");
    CanvasPointerEvent far;
    far.kind = CanvasPointerEventKind::Press;
    far.x = far.screen_x = 0;
    far.zoom = 0.001;  // a 8000-unit brush
    ASSERT_TRUE(handle_canvas_event(d.s, far));
    far.kind = CanvasPointerEventKind::Drag;
    // This is 12500 brush widths from the press, so the number of stamps has to be capped instead
    // of growing with the distance.
    far.x = far.screen_x = 1e8;
    ASSERT_TRUE(handle_canvas_event(d.s, far));
    EXPECT_LE(std::get<VectorGestureState>(d.s.tools.interaction).points.size(), 501u);
}

TEST(VectorPointer, TheCutToolCutsAtTheRelease) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::cut));
    Pointer p{d.s, {}};
    p.press(50, -20);
    p.drag(50, 20);
    // Until the release the cut exists only as an overlay line. The document is changed, and the
    // line cleared, when the pointer goes up.
    ASSERT_TRUE(d.s.tools.overlay.cut_line);
    EXPECT_TRUE(d.s.tabs[0].history.undo.empty());
    p.release(50, 20);
    EXPECT_FALSE(d.s.tools.overlay.cut_line);
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Cut");
}

TEST(VectorPointer, PaintingReplaysTheStrokeFromThePress) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 100);
    Session s = b.session();
    run(s, "vector.edit.begin", Json{{"ids", ids({r})}});
    ASSERT_TRUE(set_vector_tool(s, VectorTool::paint));
    // Counts the regions in the current document on each call, so it can be asked again after
    // every event.
    const auto regions = [&] { return std::get<model::Vector>(node(s, r)->kind).network.regions.size(); };
    ASSERT_EQ(regions(), 1u);
    Pointer p{s, {}};
    p.press(50, 50);  // inside a filled area: the stroke unfills
    EXPECT_EQ(regions(), 0u);
    // Still in the same area. A stroke that toggled on every event would fill it again here, but
    // the choice made at the press holds for the whole stroke.
    p.drag(60, 60);
    EXPECT_EQ(regions(), 0u);
    p.release(60, 60);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 2u);  // entering converted the rectangle
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Paint bucket");
}

}  // namespace
}  // namespace brendosta::engine::testing
