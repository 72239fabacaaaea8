// The canvas tools driven by pointer events straight into the dispatcher: shapes, clicks, pixel
// rounding, moves, duplicates, resizes, rotation steps, the text tool and the pencil.

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include <gtest/gtest.h>

#include "engine/canvas/handles.h"
#include "engine/canvas/snapping.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/cmd/tool/tool_report.h"
#include "engine/snapshots.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Drives the tools through whole gestures and then looks at the page's layers, the undo history,
// the selection and the tool state. Most tests build a document, open a session on it, set a tool
// or selection and send press, drag and release through a `Pointer`; the later ones call commands
// and geometry helpers directly. Boxes are compared in page coordinates as left, top, right,
// bottom, and the helper dereferences its result, so the layer must exist and have bounds.
geom::Rect bounds(const Session& s, NodeId id) {
    return *model::node_page_bounds(doc_of(s), id);
}

// Pixel snapping is off unless asked for, so results follow the exact pointer positions. Object
// snapping is left as it is, and tests that need it off switch it off themselves.
Session plain_session(DocBuilder& b, bool snap_pixel = false) {
    Session s = b.session();
    s.tabs[0].view.snap_pixel = snap_pixel;
    return s;
}

TEST(ShapeTools, RectangleDragIsOneLayerAndOneStep) {
    DocBuilder b;
    Session s = plain_session(b);
    set_tool(s, Tool::rectangle);
    Pointer p{s, {}};
    p.press(10, 10);
    p.drag(60, 30);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    const NodeId id = children(s, b.page)[0];
    EXPECT_EQ(node(s, id)->name, "Rectangle");
    EXPECT_EQ(bounds(s, id), (geom::Rect{10, 10, 60, 30}));
    // Dragging back past the press point (10, 10) turns the box over: its corners are sorted again
    // into 0..10 on both axes, and the same layer is reshaped instead of a second one being added.
    p.drag(0, 0);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    EXPECT_EQ(children(s, b.page)[0], id);
    EXPECT_EQ(bounds(s, id), (geom::Rect{0, 0, 10, 10}));
    p.release(0, 0);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Rectangle");
    EXPECT_EQ(s.tools.current, Tool::move);
}

// Automation clients can send any number: points no canvas shows are refused before any tool runs.
TEST(ShapeTools, UnusablePointsAreRefusedAndDrawNothing) {
    DocBuilder b;
    Session s = plain_session(b);
    set_tool(s, Tool::rectangle);
    const double inf = std::numeric_limits<double>::infinity();
    // Three bad positions at a normal zoom, then a good position at zoom 0. Each press must return
    // an error.
    for (auto [x, zoom] : {std::pair{inf, 1.0}, {std::nan(""), 1.0}, {2e9, 1.0}, {10.0, 0.0}}) {
        CanvasPointerEvent e;
        e.kind = CanvasPointerEventKind::Press;
        e.x = e.screen_x = x;
        e.zoom = zoom;
        EXPECT_FALSE(handle_canvas_event(s, e)) << x << " " << zoom;
    }
    Pointer p{s, {}};
    p.press(10, 10);
    p.drag(1e9, 30);
    // The single layer comes from the good press at (10, 10), so the refused ones left nothing
    // behind. A drag as far out as 1e9 is still accepted and gives a finite width.
    EXPECT_EQ(children(s, b.page).size(), 1u);
    EXPECT_TRUE(std::isfinite(node(s, children(s, b.page)[0])->width));
}

TEST(ShapeTools, ModifiersSquareAndCentre) {
    struct Case {
        bool shift, alt;
        geom::Rect box;
    };
    // The drag covers 50 by 20. Shift takes the longer side for both, so the box reaches 60, 60.
    // Alt makes the press point the centre: 10 ± 50 and 10 ± 20. With both, it is 10 ± 50 each
    // way.
    for (const Case& c : {Case{true, false, {10, 10, 60, 60}}, Case{false, true, {-40, -10, 60, 30}},
                          Case{true, true, {-40, -40, 60, 60}}}) {
        DocBuilder b;
        Session s = plain_session(b);
        set_tool(s, Tool::rectangle);
        CanvasPointerEvent mods;
        mods.shift = c.shift;
        mods.alt = c.alt;
        Pointer p{s, mods};
        p.press(10, 10);
        p.drag(60, 30);
        EXPECT_EQ(bounds(s, children(s, b.page)[0]), c.box) << c.shift << c.alt;
    }
}

TEST(ShapeTools, ClicksDrawTheDefaultSizes) {
    DocBuilder b;
    b.frame("Frame 7x", 500, 500, 10, 10);  // not a numbered name of the base "Frame"
    Session s = plain_session(b);
    set_tool(s, Tool::section);
    Pointer p{s, {}};
    p.press(20, 20);
    // A release one unit away still counts as a click, so the section gets its default 400 by 300
    // with its corner at the press point.
    p.release(21, 20);
    const NodeId section = children(s, b.page).back();
    EXPECT_EQ(bounds(s, section), (geom::Rect{20, 20, 420, 320}));
    set_tool(s, Tool::frame);
    p.press(1000, 1000);
    p.release(1000, 1000);
    EXPECT_EQ(node(s, children(s, b.page).back())->name, "Frame 1");
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Frame");
}

TEST(ShapeTools, PixelSnappingRoundsBothCorners) {
    DocBuilder b;
    Session s = plain_session(b, true);
    s.tabs[0].view.snap_objects = false;
    set_tool(s, Tool::rectangle);
    Pointer p{s, {}};
    p.press(10.4, 10.6);
    p.drag(20.5, 20.2);
    // The corners are rounded, not the size: 10.4 to 10 and 20.5 to 21 make the width 11, while
    // rounding the dragged width of 10.1 would give 10.
    EXPECT_EQ(bounds(s, children(s, b.page)[0]), (geom::Rect{10, 11, 21, 20}));
}

TEST(MoveTool, SmallMovesChangeNothing) {
    DocBuilder b;
    const NodeId r = b.rect("R", 100, 100, 50, 50);
    Session s = plain_session(b);
    // Keeps the document as it was before the press, for the comparison after the release.
    const Snapshot before = s.tabs[0].document;
    Pointer p{s, {}};
    p.press(120, 120);
    p.drag(121, 121);
    p.release(121, 121);
    EXPECT_TRUE(document_snapshot_eq(*before, doc_of(s)));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    // The press selects the layer even though the move is too small to count.
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{r}));
}

TEST(MoveTool, ShiftLocksTheAxisAndAltDuplicates) {
    DocBuilder b;
    const NodeId r = b.rect("R", 100, 100, 50, 50);
    Session s = plain_session(b);
    s.tabs[0].view.snap_objects = false;
    CanvasPointerEvent shift;
    shift.shift = true;
    Pointer p{s, shift};
    p.press(120, 120);
    p.drag(130, 130);
    p.release(130, 130);
    // The pointer went equally far both ways; on such a tie the vertical axis wins, so only y
    // moves, by 10.
    EXPECT_EQ(bounds(s, r), (geom::Rect{100, 110, 150, 160}));
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Move");

    CanvasPointerEvent alt;
    alt.alt = true;
    Pointer d{s, alt};
    d.press(120, 120);
    d.drag(220, 120);
    d.release(220, 120);
    ASSERT_EQ(children(s, b.page).size(), 2u);
    EXPECT_EQ(bounds(s, r), (geom::Rect{100, 110, 150, 160}));
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Duplicate");
    // The selection passes to the copy, which lands 100 to the right, while the original stays
    // where the first drag left it.
    const NodeId copy = s.tabs[0].selection.at(0);
    EXPECT_NE(copy, r);
    EXPECT_EQ(bounds(s, copy), (geom::Rect{200, 110, 250, 160}));
}

TEST(MoveTool, AltDragOfAMainComponentLeavesAnInstanceOfIt) {
    DocBuilder b;
    const NodeId main = b.add(model::Component{}, "Card", 100, 100, 200, 100);
    // Gives the main a child, so the last check can tell that the instance has contents too.
    b.rect("Inside", 10, 10, 10, 10, main);
    Session s = plain_session(b);
    s.tabs[0].view.snap_objects = false;
    s.tabs[0].selection = {main};
    CanvasPointerEvent alt;
    alt.alt = true;
    Pointer d{s, alt};
    d.press(200, 150);
    d.drag(500, 150);
    d.release(500, 150);
    ASSERT_EQ(s.tabs[0].selection.size(), 1u);
    const NodeId copy = s.tabs[0].selection.front();
    const auto* inst = std::get_if<model::Instance>(&node(s, copy)->kind);
    ASSERT_NE(inst, nullptr) << "the copy is another main";
    EXPECT_EQ(inst->component, main);
    EXPECT_EQ(bounds(s, copy), (geom::Rect{400, 100, 600, 200}));
    EXPECT_EQ(bounds(s, main), (geom::Rect{100, 100, 300, 200}));
    EXPECT_EQ(children(s, copy).size(), 1u);
}

TEST(ResizeTool, RightEdgeAndMirroring) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 50);
    Session s = plain_session(b);
    s.tabs[0].view.snap_objects = false;
    s.tabs[0].selection = {r};
    Pointer p{s, {}};
    p.press(100, 25);
    p.drag(120, 25);
    EXPECT_EQ(node(s, r)->width, 120);
    EXPECT_EQ(node(s, r)->height, 50);
    // The left edge stays fixed at 0. At -30 the pointer is past it, so the width is the distance
    // of 30 and the flip goes into the transform, as the size itself stays positive.
    p.drag(-30, 25);
    EXPECT_EQ(node(s, r)->width, 30);
    EXPECT_LT(node(s, r)->transform.a, 0) << "mirrored horizontally";
    EXPECT_EQ(bounds(s, r), (geom::Rect{-30, 0, 0, 50}));
    p.release(-30, 25);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Resize");
}

TEST(RotateTool, ShiftRotatesInFifteenDegreeSteps) {
    // The cases lie on either side of 7.5, the midpoint of a step: 7 falls back to 0 and 8 goes up
    // to 15.
    for (auto [degrees, expected] : {std::pair{7.0, 0.0}, std::pair{8.0, 15.0}}) {
        DocBuilder b;
        const NodeId r = b.rect("R", 0, 0, 100, 100);
        Session s = plain_session(b);
        s.tabs[0].selection = {r};
        CanvasPointerEvent shift;
        shift.shift = true;
        Pointer p{s, shift};
        // Beyond the bottom-right corner: its rotation zone. The pivot is the centre (50, 50).
        p.press(110, 110);
        // The pointer starts 60 right of and 60 below the pivot, at 45 degrees. Keeping the same
        // radius moves it along a circle, so the angle it sweeps is exactly `degrees`.
        const double start = std::atan2(60, 60), to = start + degrees * std::numbers::pi / 180;
        const double radius = std::hypot(60, 60);
        p.drag(50 + radius * std::cos(to), 50 + radius * std::sin(to));
        const geom::Affine m = node(s, r)->transform;
        EXPECT_NEAR(std::atan2(m.b, m.a) * 180 / std::numbers::pi, expected, 1e-9) << degrees;
        p.release(0, 0);
        // A turn that snapped back to 0 leaves the layer as it was, so a label is expected only
        // for the other case.
        if (expected != 0) {
            EXPECT_EQ(s.tabs[0].history.undo.back().label, "Rotate");
        }
    }
}

TEST(TextTool, PressCreatesTextBeingEditedAndReturnsToMove) {
    DocBuilder b;
    Session s = plain_session(b);
    set_tool(s, Tool::text);
    Pointer p{s, {}};
    p.press(100.4, 200.6);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    const NodeId t = children(s, b.page)[0];
    EXPECT_EQ(node(s, t)->name, "Text");
    // The position is on whole units although pixel snapping is off here. The origin lies above
    // the pressed point, 194 against 200.6, so the text does not hang below the pointer.
    EXPECT_EQ(node(s, t)->transform.e, 100);
    EXPECT_EQ(node(s, t)->transform.f, 194);
    ASSERT_TRUE(s.tabs[0].text_edit);
    EXPECT_EQ(s.tabs[0].text_edit->node, t);
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{t}));
    EXPECT_EQ(s.tools.current, Tool::move);
}

TEST(Pencil, StrokeBecomesAThinnedFittedVector) {
    DocBuilder b;
    Session s = plain_session(b);
    set_tool(s, Tool::pencil);
    Pointer p{s, {}};
    p.press(0, 0);
    // A thousand points on a straight line: thinning leaves its two ends.
    for (int i = 1; i <= 1000; ++i)
        p.drag(i * 0.6, i * 0.3);
    // The press adds the first point and the 1000 drags add the rest. Nothing is thinned while the
    // stroke is still being drawn.
    EXPECT_EQ(std::get<PencilStrokeState>(s.tools.interaction).points.size(), 1001u);
    p.release(600, 300);
    ASSERT_EQ(children(s, b.page).size(), 1u);
    const NodeId v = children(s, b.page)[0];
    EXPECT_EQ(node(s, v)->name, "Vector");
    EXPECT_LE(std::get<model::Vector>(node(s, v)->kind).network.vertices.size(), 4u);
    EXPECT_TRUE(s.tools.overlay.pencil.empty());
    // The middle point is 0.1 off the line between the ends, under the tolerance of 0.2, and is
    // dropped. In the next line it is 1 off and stays.
    EXPECT_EQ(thin_polyline(std::vector<geom::Point>{{0, 0}, {1, 0.1}, {2, 0}}, 0.2).size(), 2u);
    EXPECT_EQ(thin_polyline(std::vector<geom::Point>{{0, 0}, {1, 1}, {2, 0}}, 0.2).size(), 3u);
}

TEST(Pencil, RecordingStopsAtTheCap) {
    DocBuilder b;
    Session s = plain_session(b);
    set_tool(s, Tool::pencil);
    Pointer p{s, {}};
    p.press(0, 0);
    // Together with the press this sends 50 points more than the cap; the extra ones are dropped
    // without an error.
    for (std::size_t i = 1; i < kMaxStrokePoints + 50; ++i)
        p.drag(static_cast<double>(i), 0);
    EXPECT_EQ(std::get<PencilStrokeState>(s.tools.interaction).points.size(), kMaxStrokePoints);
}

TEST(ToolCommands, NamesAnchorsAndPlacing) {
    DocBuilder b;
    Session s = plain_session(b);
    // Tool names ignore case but not spaces, so the next call is refused. Anchor names below
    // accept both upper case and surrounding spaces.
    EXPECT_EQ(run(s, "tool.set", {{"tool", "RECTANGLE"}})["tool"], "rectangle");
    expect_error(s, "tool.set", {{"tool", " rectangle"}},
                 "invalid parameters for `tool.set`: unknown tool ` rectangle`");
    EXPECT_EQ(run(s, "tool.set", {{"tool", "eyedropper"}})["tool"], "eyedropper");
    EXPECT_EQ(run(s, "tool.scaleAnchor", {{"anchor", " BR "}})["anchor"], "br");
    expect_error(s, "tool.scaleAnchor", {{"anchor", "center"}},
                 "invalid parameters for `tool.scaleAnchor`: unknown anchor `center`");
    EXPECT_TRUE(run(s, "tool.pencilBrush", {{"preset", nullptr}})["brush"].is_null());
    const Json placed = run(s, "tool.place", {{"tool", "ellipse"}, {"x", 500}, {"y", 300}});
    ASSERT_EQ(placed["ids"].size(), 1u);
    // The given point is the centre: a 100 by 100 ellipse around (500, 300) runs from 450 to 550
    // and from 250 to 350.
    EXPECT_EQ(bounds(s, placed["ids"][0].get<NodeId>()), (geom::Rect{450, 250, 550, 350}));
    expect_error(s, "tool.place", Json::object(),
                 "command `tool.place` is not available right now: choose a shape or frame tool first");
}

TEST(Handles, ArcCornerAndRulerGeometry) {
    DocBuilder b;
    const NodeId e = b.add(model::Ellipse{0, 2 * std::numbers::pi, 0}, "E", 0, 0, 200, 100);
    const NodeId r = b.rect("R", 0, 0, 100, 60);
    const std::vector<NodeId> sel{e};
    const auto handles = arc_handles(b.doc, sel, 1);
    ASSERT_TRUE(handles);
    // A full sweep ends at the rightmost point (200, 50), and the handle sits 10 inside it. A
    // whole ellipse without a hole offers no start or ratio handle.
    EXPECT_NEAR(handles->sweep.x, 190, 1e-9);
    EXPECT_NEAR(handles->sweep.y, 50, 1e-9);
    EXPECT_FALSE(handles->start);
    EXPECT_FALSE(handles->ratio);
    EXPECT_EQ(arc_props({std::numbers::pi / 2, std::numbers::pi, 0.25}).dump(),
              R"({"arcInner":0.25,"arcStart":90.0,"arcSweep":180.0})");
    // The radius is the mean of the pointer's distances from the two edges, (15 + 25) / 2 = 20.
    // The last argument limits the change to the dragged corner, and a pointer outside the corner
    // gives 0, not a negative radius.
    EXPECT_NEAR((*drag_corner_handle(b.doc, r, kCornerRadiusHandle, 0, {15, 25}, false))["cornerRadius"]
                    .get<double>(),
                20, 1e-9);
    EXPECT_NEAR((*drag_corner_handle(b.doc, r, kCornerRadiusHandle, 0, {15, 25}, true))["topLeftRadius"]
                    .get<double>(),
                20, 1e-9);
    EXPECT_EQ((*drag_corner_handle(b.doc, r, kCornerRadiusHandle, 0, {-5, -5}, false))["cornerRadius"]
                  .get<double>(),
              0);
    EXPECT_EQ(ruler_step(1), 50);
    EXPECT_EQ(ruler_step(0.004), 10000);
    // The width goes from 100 to 200, and the kept proportions double the height to 100. It grows
    // evenly about the middle at y = 25, hence -25 to 75.
    EXPECT_EQ(handle_drag_delta({1, 1}, {200, 20}, 100, 50, true, false), (geom::Rect{0, -25, 200, 75}));
}

TEST(Snapping, EdgesSpacingAndLabels) {
    EXPECT_EQ(gap_label(24.004), "24");
    EXPECT_EQ(gap_label(24.5), "24.5");
    DocBuilder b;
    const NodeId left = b.rect("A", 0, 0, 20, 20);
    const NodeId right = b.rect("B", 100, 0, 20, 20);
    const NodeId moving = b.rect("M", 30, 40, 20, 20);
    (void)left;
    (void)right;
    const std::vector<NodeId> ids{moving};
    const SnapContext c = snap_context_for_moving(b.doc, b.page, ids);
    // Up by 38: the top edge comes within 2 of y = 0 and snaps exactly onto it.
    SnapResult r = snap_moving_box(c, 0, -38, 5);
    EXPECT_EQ(r.correction.y, -2);
    // Sideways to 48: the centred position between A and B (x = 50) is 2 away.
    r = snap_moving_box(c, 18, -40, 5);
    EXPECT_EQ(r.correction.x, 2);
    int labels = 0;
    // The 80 between A and B, less the moving 20, leaves 30 on each side, so both gaps carry the
    // same label.
    for (const OverlayItem& item : r.items)
        if (item.label) {
            EXPECT_EQ(*item.label, "30");
            ++labels;
        }
    EXPECT_EQ(labels, 2);
    // Nothing around: no correction, no items.
    const SnapContext empty = build_snap_context(b.doc, moving, ids, geom::Affine::identity());
    r = snap_point(empty, {3, 3}, 5);
    EXPECT_EQ(r.correction, (geom::Vec2{0, 0}));
    EXPECT_TRUE(r.items.empty());
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(ToolReport, HandlesFollowTheToolAndTheSelection) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 100);
    Session s = b.session();
    set_tool(s, Tool::rectangle);
    Json report = canvas_tool_report(s);
    EXPECT_EQ(report["tool"], "rectangle");
    EXPECT_EQ(report["busy"], false);
    EXPECT_TRUE(report["arcHandles"].is_null());
    EXPECT_TRUE(report["shapeHandles"].empty());
    // Pins the number of overlay fields, so adding or removing one in the report means changing
    // this count.
    EXPECT_EQ(report["overlay"].size(), 25u);
    set_tool(s, Tool::move);
    s.tabs[0].selection = {r};
    report = canvas_tool_report(s);
    ASSERT_EQ(report["shapeHandles"].size(), 4u);
    EXPECT_EQ(report["shapeHandles"][3]["handle"], (Json{{"corner", 3}, {"kind", "radius"}}));
    // The rectangle is still selected, so it is the tool alone that hides the radius handles.
    set_tool(s, Tool::scale);
    EXPECT_TRUE(canvas_tool_report(s)["shapeHandles"].empty());
}

}  // namespace
}  // namespace brendosta::engine
