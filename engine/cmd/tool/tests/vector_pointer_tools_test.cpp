// The pointer in vector edit mode beyond picking and moving points: the transform box's scale and rotate
// handles, handle drags, bending, the width tool, region clicks, adding a point with Alt, joining a
// dropped point onto a vertex, and what a hover shows.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/vector/transform_box.h"
#include "engine/vector/vector_edit.h"
#include "geom/bezier.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine::testing {
namespace {

using geom::Point;
using geom::Vec2;

// An open path (0,0) (100,0) (100,100) in vector edit mode; the middle vertex may carry handles.
struct Editing {
    DocBuilder b;
    NodeId v;
    Session s;
    // With handles, vertex 1 gets two opposite ones, with tips at (100, -20) and (100, 20) on the
    // page.
    explicit Editing(bool handles = false) {
        model::VectorNetwork net =
            model::vector_network_from_points(std::vector<Point>{{0, 0}, {100, 0}, {100, 100}}, false);
        if (handles) {
            // Handles are offsets from their vertex: tb belongs to the segment's end and ta to its
            // start, so both of these sit at vertex 1.
            net.segments[0].tb = {0, -20};
            net.segments[1].ta = {0, 20};
        }
        v = b.add(model::Vector{net}, "V", 0, 0, 100, 100);
        // The width tool test depends on this weight: the stroke reaches 2 units to each side of
        // the path.
        b.node(v).stroke->weight = 4;
        s = b.session();
        run(s, "vector.edit.begin", Json{{"ids", ids({v})}});
    }
    const model::VectorNetwork& net() const { return std::get<model::Vector>(node(s, v)->kind).network; }
    Point page_of(std::size_t i) const {
        const auto& vx = net().vertices.at(i);
        return model::node_transform_to_page(doc_of(s), v).apply(Point{vx.x, vx.y});
    }
    // Not const, so that tests can set the selection directly without clicking. Valid only while
    // the edit mode is on.
    VectorEditState& state() { return *s.tabs[0].vector_edit; }
    const auto& undo() const { return s.tabs[0].history.undo; }
};

// For positions that come out of scaling, rotation or curve evaluation, where exact equality could
// fail on rounding.
void expect_near(Point got, Point want, double tolerance = 1e-6) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST(VectorPointerTools, ACornerOfTheBoxScalesThePoints) {
    Editing d;
    d.state().selected_vertices = {0, 1, 2};
    Pointer p{d.s, {}};
    p.press(100, 100);  // the bottom-right corner, over vertex 2 as well
    ASSERT_EQ(std::get<VectorGestureState>(d.s.tools.interaction).kind,
              VectorGestureState::Kind::ScalePoints);
    // The opposite corner (0, 0) stays fixed, so the factors are 150 / 100 = 1.5 across and 200 /
    // 100 = 2 down. Vertex 1 goes from (100, 0) to (150, 0).
    p.drag(150, 200);
    expect_near(d.page_of(0), {0, 0});
    expect_near(d.page_of(1), {150, 0});
    expect_near(d.page_of(2), {150, 200});
    p.mods.alt = true;  // about the centre
    p.drag(150, 200);
    p.drag(151, 201);
    // The scale is worked out from the box at the press, with centre (50, 50). The pointer is now
    // 101 and 151 away from it, so the opposite corner lands at 50 - 101 = -51 and 50 - 151 =
    // -101.
    expect_near(d.page_of(0), {-51, -101});
    p.release(151, 201);
    ASSERT_EQ(d.undo().size(), 1u);
    EXPECT_EQ(d.undo().back().label, "Scale points");
}

TEST(VectorPointerTools, AScaleHandleSnapsToOtherLayersAndWholePixels) {
    struct Case {
        const char* name;
        bool cmd;
        bool objects;
        bool pixels;
        Point want;  // the dragged corner's vertex
        bool guides;
    };
    // The corner is dropped at (157.3, 200.4) each time. The target's left edge at 160 can catch
    // x, but none of its horizontal edges is near enough for y, so y is either rounded to 200 or
    // left alone. An object snap wins over pixel rounding: "both" gives x = 160, not 157. Cmd
    // turns both off.
    const std::vector<Case> cases = {
        {"both", false, true, true, {160, 200}, true},
        {"objects only", false, true, false, {160, 200.4}, true},
        {"pixels only", false, false, true, {157, 200}, false},
        {"neither with Cmd", true, true, true, {157.3, 200.4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocBuilder b;
        const NodeId v = b.add(model::Vector{model::vector_network_from_points(
                                   std::vector<Point>{{0, 0}, {100, 0}, {100, 100}}, false)},
                               "V", 0, 0, 100, 100);
        b.rect("Target", 160, 300, 20, 20);  // its left edge is 2.7 from where the corner is dropped
        Session s = b.session();
        run(s, "vector.edit.begin", Json{{"ids", ids({v})}});
        s.tabs[0].view.snap_objects = c.objects;
        s.tabs[0].view.snap_pixel = c.pixels;
        s.tabs[0].vector_edit->selected_vertices = {0, 1, 2};
        Pointer p{s, {}};
        p.press(100, 100);   // the bottom-right corner of the box
        p.mods.cmd = c.cmd;  // at the press it would bend instead
        p.drag(157.3, 200.4);
        const auto& net = std::get<model::Vector>(node(s, v)->kind).network;
        const geom::Affine m = model::node_transform_to_page(doc_of(s), v);
        expect_near(m.apply(net.point(2)), c.want);
        // The corner opposite the dragged one stays put, whatever the snapping does to the other.
        expect_near(m.apply(net.point(0)), {0, 0});
        // Only a snap to another layer draws guides, rounding to pixels does not. They last as
        // long as the drag and are gone after the release.
        EXPECT_EQ(!s.tools.overlay.guides.empty(), c.guides);
        p.release(157.3, 200.4);
        EXPECT_TRUE(s.tools.overlay.guides.empty());
        EXPECT_EQ(s.tabs[0].history.undo.back().label, "Scale points");
    }
}

TEST(VectorPointerTools, ShiftOnAVertexUnderAScaleHandleTogglesItWhenNothingMoves) {
    Editing d;
    d.state().selected_vertices = {0, 1, 2};
    Pointer p{d.s, {}};
    p.mods.shift = true;
    // The press lands on the scale handle and on vertex 2 at once. As no drag follows, it counts
    // as a Shift click on the vertex, which takes 2 out of the selection.
    p.click(100, 100);
    EXPECT_EQ(d.state().selected_vertices, (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(d.undo().empty());
}

TEST(VectorPointerTools, BeyondACornerRotatesTheBoxWithShiftInFifteenDegreeSteps) {
    Editing d;
    d.state().selected_vertices = {0, 1, 2};
    Pointer p{d.s, {}};
    p.press(108, 108);  // the rotation zone outside the bottom-right corner; centre (50, 50)
    ASSERT_EQ(std::get<VectorGestureState>(d.s.tools.interaction).kind,
              VectorGestureState::Kind::RotatePoints);
    p.mods.shift = true;
    // The press lies at 45 degrees from the centre, so the pointer ends at 142 degrees. The turn
    // of 97 is nearer to 90 than to 105. The divisor is the number of degrees in a radian.
    const double a = (45.0 + 97.0) / 57.29577951308232;  // 97 degrees on: 90 after rounding
    // 82 is about the distance of the press from the centre, hypot(58, 58), so the pointer travels
    // along a circle.
    p.drag(50 + 82 * std::cos(a), 50 + 82 * std::sin(a));
    // Turned a quarter clockwise on the screen, following the pointer.
    expect_near(d.page_of(0), {100, 0});
    // A quarter turn takes an offset (x, y) from the centre to (-y, x): vertex 1 at (50, -50)
    // moves to (50, 50), which is (100, 100) on the page.
    expect_near(d.page_of(1), {100, 100});
    expect_near(d.page_of(2), {0, 100});
    auto corners = transform_box_corners(d.s);
    ASSERT_TRUE(corners);
    // The box turns with its points: its first corner, once at (0, 0), is now at (100, 0). A box
    // measured afresh around the turned points would have the same outline, but its first corner
    // back at (0, 0).
    expect_near((*corners)[0], {100, 0});
    p.release(0, 0);
    ASSERT_EQ(d.undo().size(), 1u);
    EXPECT_EQ(d.undo().back().label, "Rotate points");
}

TEST(VectorPointerTools, AHandleDragMirrorsTheOppositeUnlessAltIsHeld) {
    struct Case {
        bool alt;
        Vec2 opposite;
    };
    // The tip moves to (120, -20), which is (20, -20) from vertex 1. The opposite handle becomes
    // the negative of that, (-20, 20), or with Alt keeps its original (0, 20).
    for (const Case c : {Case{false, {-20, 20}}, Case{true, {0, 20}}}) {
        Editing d(true);
        d.state().selected_vertices = {1};
        Pointer p{d.s, {}};
        p.mods.alt = c.alt;
        p.press(100, -20);  // the tip of the handle the first segment ends with
        p.drag(120, -20);
        p.release(120, -20);
        expect_near(Point{d.net().segments[0].tb.x, d.net().segments[0].tb.y}, {20, -20});
        expect_near(Point{d.net().segments[1].ta.x, d.net().segments[1].ta.y}, {c.opposite.x, c.opposite.y});
        ASSERT_EQ(d.undo().size(), 1u);
        EXPECT_EQ(d.undo().back().label, "Edit handle");
    }
}

TEST(VectorPointerTools, BendingASegmentThroughThePointer) {
    struct Case {
        VectorTool tool;
        bool cmd;
    };
    // There are two ways into the same gesture: the bend tool, or the move tool with Cmd held at
    // the press.
    for (const Case c : {Case{VectorTool::bend, false}, Case{VectorTool::move, true}}) {
        Editing d;
        ASSERT_TRUE(set_vector_tool(d.s, c.tool));
        Pointer p{d.s, {}};
        p.mods.cmd = c.cmd;
        p.press(50, 0);
        p.drag(50, -30);
        p.release(50, -30);
        const auto cubic = model::segment_cubic(d.net(), 0);
        ASSERT_TRUE(cubic);
        const geom::Affine m = model::node_transform_to_page(doc_of(d.s), d.v);
        // The press was halfway along the straight segment, so the curve has to pass through the
        // pointer at t = 0.5.
        expect_near(m.apply(geom::eval(*cubic, 0.5)), {50, -30});
        ASSERT_EQ(d.undo().size(), 1u);
        EXPECT_EQ(d.undo().back().label, "Bend");
    }
}

TEST(VectorPointerTools, TheBendToolPullsHandlesFromAVertexAndAClickSharpensIt) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::bend));
    Pointer p{d.s, {}};
    p.press(0, 0);
    p.drag(1, 0);  // under two screen pixels: nothing yet
    EXPECT_TRUE(d.net().segments[0].straight());
    p.drag(0, 30);
    p.release(0, 30);
    // The handle is the pointer's offset from the pressed vertex. Vertex 0 is at (0, 0), so the
    // offset equals the pointer position.
    EXPECT_EQ(d.net().segments[0].ta, (Vec2{0, 30}));
    Editing h(true);
    ASSERT_TRUE(set_vector_tool(h.s, VectorTool::bend));
    Pointer q{h.s, {}};
    // A click without a drag does the reverse: it removes the handles on both sides of the vertex,
    // leaving both segments straight.
    q.click(100, 0);
    EXPECT_TRUE(h.net().segments[0].straight());
    EXPECT_TRUE(h.net().segments[1].straight());
    ASSERT_EQ(h.undo().size(), 1u);
    EXPECT_EQ(h.undo().back().label, "Bend");
}

TEST(VectorPointerTools, AltOnASegmentAddsAPointAndDragsIt) {
    Editing d;
    Pointer p{d.s, {}};
    p.mods.alt = true;
    // Halfway along the first segment, away from its vertices. The new vertex is appended as index
    // 3, so the existing indices stay valid, and the same press goes on to drag it.
    p.press(50, 0);
    p.drag(50, -30);
    p.release(50, -30);
    ASSERT_EQ(d.net().vertices.size(), 4u);
    expect_near(d.page_of(3), {50, -30});
    EXPECT_EQ(d.state().selected_vertices, (std::vector<std::size_t>{3}));
    // Adding and moving the point are one gesture and so one undo step, labelled after the adding.
    ASSERT_EQ(d.undo().size(), 1u);
    EXPECT_EQ(d.undo().back().label, "Add point");
}

TEST(VectorPointerTools, ADroppedEndJoinsAVertexWithinSixPixels) {
    struct Case {
        Point drop;
        std::size_t vertices;
    };
    // The last vertex is dropped near vertex 0 at (0, 0). (3, 4) is 5 away and joins, leaving two
    // vertices with the selection on the surviving 0. (5, 5) is about 7.07 away, so all three stay
    // and 2 remains selected.
    for (const Case c : {Case{{3, 4}, 2}, Case{{5, 5}, 3}}) {
        Editing d;
        Pointer p{d.s, {}};
        p.press(100, 100);
        p.drag(c.drop.x, c.drop.y);
        p.release(c.drop.x, c.drop.y);
        EXPECT_EQ(d.net().vertices.size(), c.vertices) << c.drop.x;
        EXPECT_EQ(d.state().selected_vertices, (std::vector<std::size_t>{c.vertices == 2 ? 0u : 2u}));
        ASSERT_EQ(d.undo().size(), 1u);
        EXPECT_EQ(d.undo().back().label, "Move points");
    }
}

TEST(VectorPointerTools, MovedPointsSnapToWholePixelsAndNotWithCmd) {
    Editing d;
    Pointer p{d.s, {}};
    p.press(100, 0);
    p.drag(120.3, 10.6);
    expect_near(d.page_of(1), {120, 11});
    // Cmd is read on each drag event, so pressing it midway releases the snap and the point
    // follows the pointer exactly.
    p.mods.cmd = true;
    p.drag(120.3, 10.7);
    expect_near(d.page_of(1), {120.3, 10.7});
    p.release(120.3, 10.7);
}

TEST(VectorPointerTools, TheWidthToolAddsAPointOnTheStrokeAndWidensIt) {
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::width));
    Pointer p{d.s, {}};
    // One unit from the centre line, still on the stroke, which reaches 2 units to each side.
    p.press(50, 1);
    p.drag(50, -10);
    p.release(50, -10);
    const auto& profile = node(d.s, d.v)->stroke->width_profile;
    ASSERT_TRUE(profile);
    // The new point sits between two others in the profile, so it is read at index 1.
    ASSERT_EQ(profile->points.size(), 3u);
    EXPECT_NEAR(profile->points[1].t, 0.25, 1e-6);   // halfway along the first of two equal segments
    // The scale multiplies the whole weight: 4 * 5 = 20 wide, which is 10 to each side and puts
    // the stroke's edge at the pointer.
    EXPECT_NEAR(profile->points[1].scale, 5, 1e-6);  // 10 from the centre line at weight 4
    ASSERT_EQ(d.undo().size(), 1u);
    EXPECT_EQ(d.undo().back().label, "Variable width");
}

TEST(VectorPointerTools, APressInAFilledRegionSelectsItAndMovesIt) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 100);
    Session s = b.session();
    run(s, "vector.edit.begin", Json{{"ids", ids({r})}});
    Pointer p{s, {}};
    p.press(50, 50);
    // Read before the drag: the press alone selects the region together with its four corner
    // vertices.
    const VectorEditState& st = *s.tabs[0].vector_edit;
    EXPECT_EQ(st.regions, (std::vector<std::size_t>{0}));
    EXPECT_EQ(st.selected_vertices.size(), 4u);
    EXPECT_EQ(st.region_vertices.size(), 4u);
    p.drag(60, 70);
    p.release(60, 70);
    const geom::Affine m = model::node_transform_to_page(doc_of(s), r);
    // The drag moves everything by (10, 20). Since all the points moved, the layer's own origin
    // has moved with them.
    EXPECT_EQ(m.apply(Point{0, 0}), (Point{10, 20}));
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Move points");
}

TEST(VectorPointerTools, TransformBoxHits) {
    struct Case {
        std::vector<std::size_t> selected;
        BoxHandleFilter filter;
        Point at;
        std::optional<TransformBoxHit> want;
    };
    // An empty hit means the inside of the box. In a Handle the first number is 0 for a corner, 1
    // for an edge and 2 for the rotation zone. The second says which one: corner 0 is top left,
    // corner 2 bottom right, edge 1 the right side. The narrower filters also drop the inside or
    // the rotation zone, and a single selected point has no box at all.
    const std::vector<Case> cases = {
        {{0, 1, 2}, BoxHandleFilter::any, {50, 50}, TransformBoxHit{}},
        {{0, 1, 2}, BoxHandleFilter::corners, {50, 50}, std::nullopt},
        {{0, 1, 2}, BoxHandleFilter::any, {100, 100}, TransformBoxHit{Handle{0, 2}}},
        {{0, 1, 2}, BoxHandleFilter::none, {100, 100}, std::nullopt},
        {{0, 1, 2}, BoxHandleFilter::any, {108, 108}, TransformBoxHit{Handle{2, 2}}},
        {{0, 1, 2}, BoxHandleFilter::corners_and_edges, {108, 108}, std::nullopt},
        {{0, 1, 2}, BoxHandleFilter::corners_and_edges, {100, 50}, TransformBoxHit{Handle{1, 1}}},
        {{0, 1, 2}, BoxHandleFilter::corners, {100, 50}, std::nullopt},
        // Two points on a horizontal line: the box has no height, so its top edge does not count.
        {{0, 1}, BoxHandleFilter::any, {50, 0}, std::nullopt},
        {{0, 1}, BoxHandleFilter::any, {0, 0}, TransformBoxHit{Handle{0, 0}}},
        {{1}, BoxHandleFilter::any, {100, 0}, std::nullopt},
    };
    Editing d;
    for (const Case& c : cases) {
        // The hit test only reads the state, so one session serves all the cases and just the
        // selection is replaced.
        d.state().selected_vertices = c.selected;
        EXPECT_EQ(transform_box_hit(doc_of(d.s), d.state(), c.filter, c.at, 1), c.want)
            << c.at.x << "," << c.at.y << " " << c.selected.size();
    }
}

TEST(VectorPointerTools, TheHoverShowsWhatIsUnderThePointer) {
    struct Case {
        VectorTool tool;
        bool cmd;
        bool alt;
        Point at;
        bool hit;
        Cursor cursor;
    };
    // The same spot gives different cursors by tool and modifier: on the segment at (50, 0) the
    // pen offers to add a point, while the lasso still reports the hit but keeps its crosshair.
    const std::vector<Case> cases = {
        {VectorTool::move, false, false, {300, 300}, false, {CursorKind::Default}},
        {VectorTool::move, true, false, {100, 0}, true, {CursorKind::Pen, 0, PenCursorMode::Bend}},
        {VectorTool::move, false, true, {50, 0}, true, {CursorKind::Pen, 0, PenCursorMode::Add}},
        {VectorTool::pen, false, false, {100, 0}, true, {CursorKind::Pen, 0, PenCursorMode::Close}},
        {VectorTool::pen, false, false, {50, 0}, true, {CursorKind::Pen, 0, PenCursorMode::Add}},
        {VectorTool::pen, false, false, {40, 40}, false, {CursorKind::Pen, 0, PenCursorMode::New}},
        {VectorTool::lasso, false, false, {50, 0}, true, {CursorKind::Crosshair}},
    };
    for (const Case& c : cases) {
        Editing d;
        ASSERT_TRUE(set_vector_tool(d.s, c.tool));
        Pointer p{d.s, {}};
        p.mods.cmd = c.cmd;
        p.mods.alt = c.alt;
        // The modifiers are set first because the hover event carries them, and they decide the
        // cursor.
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        EXPECT_EQ(d.s.tools.vector_hover.hit.has_value(), c.hit) << c.at.x;
        if (c.hit) {
            // The first part of a hit is the layer it belongs to.
            EXPECT_EQ(d.s.tools.vector_hover.hit->first, d.v);
        }
        EXPECT_EQ(d.s.tools.cursor, c.cursor) << c.at.x << " " << int(c.tool);
    }
    // The width tool looks for width points instead.
    Editing d;
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::width));
    Pointer p{d.s, {}};
    p.send(CanvasPointerEventKind::Hover, 50, 1);
    // At the same place where another tool would report the segment, the width tool leaves hit
    // empty and fills width instead, here with a place on the stroke.
    EXPECT_FALSE(d.s.tools.vector_hover.hit);
    EXPECT_TRUE(std::holds_alternative<WidthStrokeHit>(d.s.tools.vector_hover.width));
    // Over a box corner the move tool shows the resize cursor.
    Editing box;
    box.state().selected_vertices = {0, 1, 2};
    Pointer q{box.s, {}};
    // The bottom-left corner of the box has no vertex under it, so the resize cursor can only come
    // from the box.
    q.send(CanvasPointerEventKind::Hover, 0, 100);
    EXPECT_EQ(box.s.tools.cursor.kind, CursorKind::Resize);
}

}  // namespace
}  // namespace brendosta::engine::testing
