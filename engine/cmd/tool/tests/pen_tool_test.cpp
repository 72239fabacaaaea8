// The pen outside vector edit mode, switching tools, the drag filter, the rotation origin's handle, the
// shape-builder tool's strokes and zooming about a point.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/canvas/rotation_origin.h"
#include "engine/canvas/tool_labels.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/vector/shape_builder.h"

namespace brendosta::engine::testing {
namespace {

// Plays clicks, drags and tool switches through the canvas dispatcher and reads back the tool
// state, the layers and the undo history. An open pen path lives in tools.pen while its layer
// already stands in the document; the undo step appears when the path ends, for instance by
// closing, a double click, finish_pen_path or a switch to another tool. The helper here starts
// such a session with object and pixel snapping off, so clicked points keep their exact
// coordinates. The Origin and Builder fixtures prepare the rotation origin and the shape builder.
Session pen_session(DocBuilder& b) {
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    s.tabs[0].view.snap_pixel = false;
    set_tool(s, Tool::pen);
    return s;
}

const model::VectorNetwork& network(const Session& s, NodeId id) {
    return std::get<model::Vector>(node(s, id)->kind).network;
}

TEST(PenTool, TheSecondPointMakesTheLayerAndEndingIsOneStep) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(10, 10);
    EXPECT_TRUE(children(s, b.page).empty());
    p.click(50, 10);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    const NodeId id = children(s, b.page)[0];
    const auto n = node(s, id);
    EXPECT_EQ(n->name, "Vector");
    EXPECT_TRUE(n->fills.empty());
    ASSERT_EQ(n->strokes.size(), 1u);
    EXPECT_EQ(model::paint_solid_color(n->strokes[0]), (model::Color{0, 0, 0, 1}));
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{id}));
    EXPECT_EQ(*model::node_page_bounds(doc_of(s), id), (geom::Rect{10, 10, 50, 10}));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    ASSERT_TRUE(finish_pen_path(s));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Pen");
    EXPECT_FALSE(s.tools.pen);
}

// The point (10, 3) is at about 16.7 degrees, nearest to 0. The segment is turned there with its
// length kept, sqrt(109) or about 10.44; projecting onto the axis would give 10 instead.
TEST(PenTool, ShiftTurnsThePointToFortyFiveDegreeSteps) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.mods.shift = true;
    p.click(10, 3);
    ASSERT_TRUE(s.tools.pen);
    const geom::Point last = s.tools.pen->points.back().anchor;
    EXPECT_NEAR(last.x, std::hypot(10, 3), 1e-9);
    EXPECT_NEAR(last.y, 0, 1e-9);
    EXPECT_NEAR(last.x, 10.44, 0.005);
}

TEST(PenTool, PressingNearTheFirstPointClosesAndFills) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.click(40, 0);
    p.click(40, 40);
    p.click(3, 2);  // within 8 screen points of the first
    EXPECT_FALSE(s.tools.pen);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    const NodeId id = children(s, b.page)[0];
    const auto n = node(s, id);
    ASSERT_EQ(n->fills.size(), 1u);
    const float grey = 217.0f / 255.0f;
    const auto c = model::paint_solid_color(n->fills[0]);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->r, grey, 1e-6);
    EXPECT_NEAR(c->g, grey, 1e-6);
    EXPECT_NEAR(c->b, grey, 1e-6);
    EXPECT_EQ(network(s, id).regions.size(), 1u);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Pen");
    // The next press starts a new path.
    p.click(100, 100);
    EXPECT_TRUE(s.tools.pen);
    EXPECT_EQ(s.tools.pen->points.size(), 1u);
}

// (2, 1) is about 2.2 from the first point, well within the reach that closed the path above, yet
// with only two points placed it becomes a third point.
TEST(PenTool, AfterTwoPointsTheFirstDoesNotClose) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.click(40, 0);
    p.click(2, 1);
    ASSERT_TRUE(s.tools.pen);
    EXPECT_EQ(s.tools.pen->points.size(), 3u);
}

// (41, 1) is about 1.4 from the second point. The press adds no vertex there but joins the last
// point to it: three drawn segments plus one from vertex 3 to vertex 1 make four.
TEST(PenTool, PressingNearAnInnerPointLinksAndEnds) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    for (auto [x, y] : {std::pair{0.0, 0.0}, {40, 0}, {40, 40}, {0, 40}})
        p.click(x, y);
    p.click(41, 1);
    EXPECT_FALSE(s.tools.pen);
    const NodeId id = children(s, b.page)[0];
    const model::VectorNetwork& net = network(s, id);
    EXPECT_EQ(net.vertices.size(), 4u);
    ASSERT_EQ(net.segments.size(), 4u);
    EXPECT_EQ(net.segments.back().a, 3u);
    EXPECT_EQ(net.segments.back().b, 1u);
}

TEST(PenTool, DraggingAfterAPressPullsHandles) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.press(40, 0);
    p.drag(40, 20);
    p.release(40, 20);
    ASSERT_TRUE(s.tools.pen);
    // The outgoing handle is the pointer minus the anchor, (40, 20) - (40, 0) = (0, 20), and the
    // incoming one is its mirror image.
    EXPECT_EQ(s.tools.pen->points.back().out, (geom::Vec2{0, 20}));
    EXPECT_EQ(s.tools.pen->points.back().in, (geom::Vec2{0, -20}));
    EXPECT_EQ(s.tools.pen->handle_lines.size(), 2u);
}

TEST(ToolSwitch, LeavingThePenRecordsThePathAndPenToPenKeepsIt) {
    DocBuilder b;
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.click(30, 0);
    // Choosing the pen again must not count as leaving it, or the open path would be cut and
    // recorded here.
    set_tool(s, Tool::pen);
    ASSERT_TRUE(s.tools.pen);
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    set_tool(s, Tool::move);
    EXPECT_FALSE(s.tools.pen);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Pen");
    EXPECT_EQ(children(s, b.page).size(), 1u);
}

// The switches run on one session in sequence: hand and scale have to keep the mode for the
// rectangle tool to find one to end.
TEST(ToolSwitch, VectorEditingSurvivesOnlyIntoMoveScaleAndHand) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 20, 20);
    Session s = b.session();
    run(s, "vector.edit.begin", Json{{"ids", ids({r})}});
    ASSERT_TRUE(s.tabs[0].vector_edit);
    set_tool(s, Tool::hand);
    EXPECT_TRUE(s.tabs[0].vector_edit);
    set_tool(s, Tool::scale);
    EXPECT_TRUE(s.tabs[0].vector_edit);
    set_tool(s, Tool::rectangle);
    EXPECT_FALSE(s.tabs[0].vector_edit);
}

TEST(ToolSwitch, TextEditingEndsOnlyOutsideMoveAndText) {
    DocBuilder b;
    const NodeId t = b.text("T", "hello");
    Session s = b.session();
    run(s, "text.edit.begin", Json{{"id", t}});
    ASSERT_TRUE(s.tabs[0].text_edit);
    set_tool(s, Tool::text);
    set_tool(s, Tool::move);
    EXPECT_TRUE(s.tabs[0].text_edit);
    set_tool(s, Tool::comment);
    EXPECT_FALSE(s.tabs[0].text_edit);
}

TEST(ToolSwitch, TheShapeBuilderShowsTheRemoveModeAtOnce) {
    DocBuilder b;
    Session s = b.session();
    // The mode is set while another tool is active and stays hidden; switching to the shape
    // builder shows it without waiting for a pointer event.
    run(s, "shapeBuilder.mode", Json{{"mode", "remove"}});
    set_tool(s, Tool::move);
    EXPECT_FALSE(s.tools.shape_builder_remove_shown);
    set_tool(s, Tool::shapeBuilder);
    EXPECT_TRUE(s.tools.shape_builder_remove_shown);
    EXPECT_TRUE(s.tools.shape_builder);
}

// Counts the pencil's recorded points: a filtered drag adds none.
TEST(CanvasDispatch, AnIdenticalDragIsDroppedAHoverIsNot) {
    DocBuilder b;
    Session s = b.session();
    set_tool(s, Tool::pencil);
    Pointer p{s, {}};
    p.press(0, 0);
    p.drag(10, 0);
    // This pointer looks into the interaction variant, so it is used only before the next event;
    // afterwards the state is fetched again.
    const auto* stroke = std::get_if<PencilStrokeState>(&s.tools.interaction);
    ASSERT_TRUE(stroke);
    const std::size_t points = stroke->points.size();
    ASSERT_TRUE(s.tools.last_drag);
    p.drag(10, 0);
    EXPECT_EQ(std::get<PencilStrokeState>(s.tools.interaction).points.size(), points);
    // A changed modifier makes the drag a different one even at the same place, so it passes the
    // filter and becomes the new last drag.
    p.mods.shift = true;
    p.drag(10, 0);
    EXPECT_EQ(s.tools.last_drag->shift, true);
    p.release(10, 0);
    EXPECT_FALSE(s.tools.last_drag);
    p.send(CanvasPointerEventKind::Hover, 5, 5);
    EXPECT_FALSE(s.tools.last_drag);
}

// Members are initialised in the order declared, and make() reads b and r, so s has to stay last.
// The origin is put at (20, 20), away from the corners and the centre, so that it starts as a
// custom one.
struct Origin {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0, 100, 100);
    Session s = make();
    Session make() {
        Session out = b.session();
        set_selection(out, {r});
        EXPECT_TRUE(set_rotation_origin(out, geom::Point{20, 20}));
        return out;
    }
};

TEST(CanvasDispatch, TheOriginSticksToTheBoxAnchors) {
    Origin o;
    Pointer p{o.s, {}};
    p.press(21, 20);
    EXPECT_TRUE(std::holds_alternative<OriginDragState>(o.s.tools.interaction));
    p.drag(102, 98);  // 2.8 from the bottom-right corner
    EXPECT_EQ(custom_rotation_origin(o.s.tabs[0]), (geom::Point{100, 100}));
    p.drag(70, 30);  // far from every anchor
    const auto free = custom_rotation_origin(o.s.tabs[0]);
    ASSERT_TRUE(free);
    // The press was one point to the right of the origin, yet the origin lands on the pointer
    // itself: the grab offset is not kept.
    EXPECT_NEAR(free->x, 70, 1e-9);
    EXPECT_NEAR(free->y, 30, 1e-9);
    p.drag(51, 49);  // onto the centre
    // The centre counts as the default, so reaching it removes the custom origin instead of
    // storing (50, 50).
    EXPECT_FALSE(custom_rotation_origin(o.s.tabs[0]));
    p.release(51, 49);
    EXPECT_TRUE(std::holds_alternative<IdleState>(o.s.tools.interaction));
    EXPECT_EQ(o.s.tabs[0].selection, (std::vector<NodeId>{o.r}));
}

// The overlap splits the two rectangles into three regions across: 0 to 10 is only Lower, 10 to 20
// both, 20 to 30 only Upper. As in Origin, s comes last because make() uses the members before it.
struct Builder {
    DocBuilder b;
    NodeId lower = b.rect("Lower", 0, 0, 20, 20);
    NodeId upper = b.rect("Upper", 10, 0, 20, 20);
    Session s = make();
    Session make() {
        Session out = b.session();
        set_selection(out, {lower, upper});
        set_tool(out, Tool::shapeBuilder);
        return out;
    }
};

TEST(ShapeBuilderTool, AStrokeMergesEachRegionOnceInTheOrderCrossed) {
    Builder t;
    Pointer p{t.s, {}};
    p.press(5, 10);
    p.drag(15, 10);
    p.drag(4, 10);
    // x = 5 and x = 4 lie in the same region, so going back adds nothing: two regions for three
    // events.
    EXPECT_EQ(t.s.tools.shape_builder_hover.size(), 2u);
    p.release(4, 10);
    ASSERT_EQ(t.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(t.s.tabs[0].history.undo.back().label, "Merge regions");
    EXPECT_TRUE(t.s.tools.shape_builder_hover.empty());
    // The merged layer covers the lower rectangle's own part and the overlap.
    const std::vector<NodeId> layers = children(t.s, t.b.page);
    // The lower rectangle lost all of itself; the merged layer took its place below the upper one.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1], t.upper);
    const NodeId merged = layers[0];
    EXPECT_EQ(*model::node_page_bounds(doc_of(t.s), merged), (geom::Rect{0, 0, 20, 20}));
}

// Alt is read at the press and holds for the whole stroke: letting it go before the drag changes
// neither the display nor the command run at the release.
TEST(ShapeBuilderTool, AltInMergeModeRemovesWhateverAltDoesLater) {
    Builder t;
    Pointer p{t.s, {}};
    p.mods.alt = true;
    p.press(25, 10);
    EXPECT_TRUE(t.s.tools.shape_builder_remove_shown);
    p.mods.alt = false;
    p.drag(26, 10);
    EXPECT_TRUE(t.s.tools.shape_builder_remove_shown);
    p.release(26, 10);
    EXPECT_EQ(t.s.tabs[0].history.undo.back().label, "Remove regions");
    EXPECT_FALSE(t.s.tools.shape_builder_remove_shown);
}

TEST(ShapeBuilderTool, AClickOnEmptyCanvasRunsNothing) {
    Builder t;
    Pointer p{t.s, {}};
    p.click(200, 200);
    EXPECT_TRUE(t.s.tabs[0].history.undo.empty());
    EXPECT_EQ(t.s.tabs[0].selection, (std::vector<NodeId>{t.lower, t.upper}));
}

TEST(ShapeBuilderTool, AFarStrokeAtLowZoomSamplesOnce) {
    Builder t;
    Pointer p{t.s, {}};
    p.mods.zoom = 0.1;
    p.press(5, 10);
    p.drag(35, 10);  // 3 screen points: one sample, at the end, outside every region
    // The one region is that of the press at x = 5. The overlap and Upper's own part lie under the
    // jump from 5 to 35 but are not sampled, so they are not collected.
    EXPECT_EQ(t.s.tools.shape_builder_hover.size(), 1u);
}

TEST(DoubleClick, ThePenEndsItsPathInsteadOfSelecting) {
    DocBuilder b;
    const NodeId r = b.rect("R", 100, 100, 20, 20);
    Session s = pen_session(b);
    Pointer p{s, {}};
    p.click(0, 0);
    p.click(30, 0);
    p.send(CanvasPointerEventKind::DoubleClick, 110, 110);
    EXPECT_FALSE(s.tools.pen);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Pen");
    EXPECT_NE(s.tabs[0].selection, (std::vector<NodeId>{r}));
}

TEST(DoubleClick, ASelectedRectangleEntersVectorEditingAGroupGoesOneLevelDown) {
    DocBuilder b;
    const NodeId group = b.add(model::Group{}, "G", 0, 0, 50, 50);
    const NodeId inner = b.rect("Inner", 0, 0, 20, 20, group);
    const NodeId r = b.rect("R", 100, 100, 20, 20);
    Session s = b.session();
    s.tabs[0].view.snap_pixel = false;
    Pointer p{s, {}};
    set_selection(s, {group});
    // The point is inside both the group and Inner; with the group selected the double click goes
    // to its child and does not open vector editing.
    p.send(CanvasPointerEventKind::DoubleClick, 10, 10);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{inner}));
    EXPECT_FALSE(s.tabs[0].vector_edit);
    set_selection(s, {r});
    p.send(CanvasPointerEventKind::DoubleClick, 110, 110);
    ASSERT_TRUE(s.tabs[0].vector_edit);
    EXPECT_EQ(s.tabs[0].vector_edit->layer, r);
    // In the mode, a double click on empty canvas with the move tool leaves it.
    p.send(CanvasPointerEventKind::DoubleClick, 400, 400);
    EXPECT_FALSE(s.tabs[0].vector_edit);
}

// Polygon and star have no default key, which gives an empty string and not an error.
TEST(ToolShortcut, TheFirstDefaultKeyOfTheToolsCommand) {
    for (auto [tool, key] : {std::pair{Tool::move, "V"},
                             {Tool::section, "Shift+S"},
                             {Tool::frame, "F"},
                             {Tool::eyedropper, "I"},
                             {Tool::polygon, ""},
                             {Tool::star, ""}})
        EXPECT_EQ(tool_shortcut(tool), key) << tool_label(tool);
}

}  // namespace
}  // namespace brendosta::engine::testing
