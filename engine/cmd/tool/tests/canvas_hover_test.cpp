// What the hover shows (the hovered layer, widget targets, frame name labels, dev-mode distances, the pen's
// cursor and rubber band) and what a press or double click on a frame's name label does.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/cmd/tool/tool_report.h"
#include "engine/plugins/widget_targets.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Drives a session with pointer events and checks what it then holds: hovered layer, cursor,
// overlay, selection and gesture. Where a name label is needed, the test puts its quad into
// s.tools.label_quads itself, in the same coordinates as the pointer, before the first event. The
// hover tests send their rows through one session, so a row also checks that what the row before
// left behind is replaced or cleared; the rename test builds a new session for each row. Modifiers
// and zoom stay set on the Pointer until they are changed.
LabelQuad label(NodeId id, double x0, double y0, double x1, double y1) {
    return {id, {geom::Point{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

TEST(Hover, TheHoveredLayerWidgetTargetAndLabels) {
    DocBuilder b;
    const NodeId widget = b.frame("Widget", 0, 0, 200, 100);
    const NodeId ok = b.rect("Ok", 10, 10, 50, 30, widget);
    const NodeId frame = b.frame("Frame", 400, 0, 100, 100);
    const NodeId box = b.frame("Box", 0, 0, 100, 100, frame);
    const NodeId inner = b.rect("Inner", 10, 10, 50, 50, box);
    // It covers y -30 to -2 and x 400 to 500, while the label covers y -20 to -4 and x 400 to 460.
    // So (410, -10) lies in both and (480, -10) in this rectangle alone.
    const NodeId under = b.rect("Under", 400, -30, 100, 28);  // lies under the frame's label
    (*b.node(widget).plugin_data)[std::string(kWidgetKey)] = "counter";
    (*b.node(ok).plugin_data)[std::string(kWidgetTargetKey)] = "ok";
    Session s = b.session();
    s.tools.label_quads = {label(frame, 400, -20, 460, -4)};
    Pointer p{s, {}};
    // Order matters, because the revision check compares a row with the one before. The point
    // (420, 20) lies in Frame, Box and Inner at once: a plain hover gives Box, the frame's child,
    // and Cmd gives Inner.
    struct Case {
        geom::Point at;
        bool cmd;
        std::optional<NodeId> hovered;
        CursorKind cursor;
        std::optional<std::string> target;
    } cases[] = {
        // What a click selects: the child of a top-level frame.
        {{20, 20}, false, ok, CursorKind::Pointer, "ok"},
        {{20, 20}, false, ok, CursorKind::Pointer, "ok"},              // unchanged: no redraw
        {{80, 20}, false, widget, CursorKind::Default, std::nullopt},  // in the widget, off its targets
        // The label wins over the layer under it.
        {{410, -10}, false, frame, CursorKind::Default, std::nullopt},
        {{480, -10}, false, under, CursorKind::Default, std::nullopt},  // beside the label
        {{420, 20}, false, box, CursorKind::Default, std::nullopt},
        {{420, 20}, true, inner, CursorKind::Default, std::nullopt},  // Cmd asks for the deepest layer
        {{900, 900}, false, std::nullopt, CursorKind::Default, std::nullopt},
    };
    for (const Case& c : cases) {
        // Both values are read before the event. The first row goes from no layer to Ok and adds 1
        // to the revision; the second finds Ok already hovered and adds 0.
        const std::uint64_t revision = s.tabs[0].revision;
        const std::optional<NodeId> before = s.tabs[0].hovered;
        p.mods.cmd = c.cmd;
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        EXPECT_EQ(s.tabs[0].hovered, c.hovered) << c.at.x << "," << c.at.y;
        EXPECT_EQ(s.tools.cursor.kind, c.cursor) << c.at.x << "," << c.at.y;
        const auto& hover = s.tools.overlay.widget_hover;
        // The overlay names the widget frame together with the target's string, while the hovered
        // layer is the button itself.
        EXPECT_EQ(hover ? std::optional<NodeId>(hover->widget) : std::nullopt,
                  c.target ? std::optional<NodeId>(widget) : std::nullopt);
        EXPECT_EQ(hover ? std::optional<std::string>(hover->target) : std::nullopt, c.target)
            << c.at.x << "," << c.at.y;
        EXPECT_EQ(s.tabs[0].revision, revision + (before != c.hovered ? 1 : 0))
            << "a redraw only on a change";
    }
    p.mods.cmd = false;
    // The hovered layer does not outlive the layer.
    p.send(CanvasPointerEventKind::Hover, 480, -10);
    ASSERT_EQ(s.tabs[0].hovered, under);
    // No hover event follows the delete, so the edit itself has to clear the hovered layer.
    run(s, "edit.delete", Json{{"ids", ids({under})}});
    EXPECT_FALSE(s.tabs[0].hovered);
    // Other tools hover no layer.
    p.send(CanvasPointerEventKind::Hover, 420, 20);
    ASSERT_EQ(s.tabs[0].hovered, box);
    set_tool(s, Tool::rectangle);
    // The same point as before, where Box was hovered, so the tool is the one thing that has
    // changed.
    p.send(CanvasPointerEventKind::Hover, 420, 20);
    EXPECT_FALSE(s.tabs[0].hovered);
}

// A ends at x 50 and B starts at x 100, so the distance looked for is labelled "50". The last two
// rows follow measured ones and so also check that the old guides and box are gone.
TEST(Hover, DistancesWithAltOrInDevMode) {
    DocBuilder b;
    const NodeId a = b.rect("A", 0, 0, 50, 50);
    b.rect("B", 100, 0, 50, 50);
    Session s = b.session();
    s.tabs[0].selection = {a};
    Pointer p{s, {}};
    struct Case {
        bool alt, dev;
        geom::Point at;
        bool measured;
    } cases[] = {
        {false, false, {120, 20}, false}, {true, false, {120, 20}, true},
        {false, true, {120, 20}, true},   {false, true, {20, 20}, false},  // over the selection itself
        {false, true, {400, 400}, false},                                  // over nothing
    };
    for (const Case& c : cases) {
        p.mods.alt = c.alt;
        s.tools.dev_mode = c.dev;
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        // Looks for the one label among all guides, so other guides may be present without failing
        // the row.
        bool gap = false;
        for (const OverlayItem& g : s.tools.overlay.guides)
            gap = gap || g.label == "50";
        EXPECT_EQ(gap, c.measured) << c.alt << c.dev << " " << c.at.x;
        // The measured box is that of A, the selected layer, not of B under the pointer.
        EXPECT_EQ(s.tools.overlay.measure_box,
                  c.measured ? std::optional<geom::Rect>(geom::Rect{0, 0, 50, 50}) : std::nullopt);
    }
}

TEST(Hover, PenCursorAndRubberBand) {
    DocBuilder b;
    Session s = b.session();
    // With object snapping on, the hovered point could be pulled away, and the rubber band is
    // compared with the exact pointer position.
    s.tabs[0].view.snap_objects = false;
    set_tool(s, Tool::pen);
    Pointer p{s, {}};
    // Reads the overlay from the tool report, so the checks cover the reported JSON and not just
    // the session's fields.
    const auto hover = [&](double x, double y) {
        p.send(CanvasPointerEventKind::Hover, x, y);
        return canvas_tool_report(s)["overlay"];
    };
    EXPECT_EQ(hover(3, 3)["cursor"], (Json{{"Pen", "New"}}));
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["rubber"].is_null()) << "no path yet";
    p.click(0, 0);
    p.click(100, 0);
    Json o = hover(3, 3);
    EXPECT_EQ(o["cursor"], (Json{{"Pen", "New"}})) << "two points do not close";
    // The band runs from the last point placed, (100, 0), to the pointer.
    EXPECT_EQ(o["rubber"], Json::parse("[[100.0,0.0],[3.0,3.0]]"));
    EXPECT_TRUE(o["rubber_handle"].is_null());
    // The third point pulled out to a smooth one.
    p.press(100, 100);
    // The pull leaves a handle at (120, 100), which the rows below expect as rubber_handle while
    // the point itself stays at (100, 100).
    p.drag(120, 100);
    p.release(120, 100);
    // Distances are taken in screen pixels: at zoom 2, (3, 0) is 6 pixels from the first point and
    // closes, while (5, 0) is 10 pixels away and does not. At zoom 1, (5, 3) is just under 6 away.
    struct Case {
        geom::Point at;
        double zoom;
        const char* mode;
    } cases[] = {
        {{5, 3}, 1, "Close"},   {{100, 4}, 1, "Close"},  // any point but the last
        {{100, 103}, 1, "New"}, {{9, 0}, 1, "New"},      // the last point; 9 pixels away
        {{3, 0}, 2, "Close"},   {{5, 0}, 2, "New"},      // 8 screen pixels at zoom 2
    };
    for (const Case& c : cases) {
        p.mods.zoom = c.zoom;
        o = hover(c.at.x, c.at.y);
        EXPECT_EQ(o["cursor"], (Json{{"Pen", c.mode}})) << c.at.x << "," << c.at.y << " zoom " << c.zoom;
        // The band ends at the pointer even when the cursor says Close; it does not jump to the
        // point that would be joined.
        EXPECT_EQ(o["rubber"][1], (Json::array({c.at.x, c.at.y})));
        EXPECT_EQ(o["rubber_handle"], Json::parse("[120.0,100.0]"));
    }
    p.mods.zoom = 1;
    // The path ends; a press near an end of the selected path continues it, and the cursor says so.
    p.send(CanvasPointerEventKind::DoubleClick, 200, 200);
    const NodeId path = children(s, b.page).back();
    set_selection(s, {path});
    // Continuing from an end is reported with the same "Close" mode as joining a path. The pointer
    // is about 2.8 pixels from the end at (0, 0).
    EXPECT_EQ(hover(2, 2)["cursor"], (Json{{"Pen", "Close"}}));
    EXPECT_EQ(hover(102, 2)["cursor"], (Json{{"Pen", "New"}})) << "an inner point is no end";
    // The selected path is finished, so there is no last point for a band to start from.
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["rubber"].is_null());
    set_selection(s, {});
    EXPECT_EQ(hover(2, 2)["cursor"], (Json{{"Pen", "New"}})) << "only selected layers";
}

// Each row double clicks at (10, -10), inside both the label and Other. A rename is expected for
// the move and scale tools without modifiers.
TEST(FrameLabels, DoubleClickRenamesOnlyWithoutModifiers) {
    struct Case {
        Tool tool;
        bool shift, cmd, alt;
        bool renames;
    } cases[] = {
        {Tool::move, false, false, false, true}, {Tool::scale, false, false, false, true},
        {Tool::move, true, false, false, false}, {Tool::move, false, true, false, false},
        {Tool::move, false, false, true, false}, {Tool::rectangle, false, false, false, false},
    };
    for (const Case& c : cases) {
        DocBuilder b;
        const NodeId frame = b.frame("Frame", 0, 0, 100, 100);
        const NodeId other = b.rect("Other", 0, -30, 100, 30);  // lies under the label
        Session s = b.session();
        s.tools.label_quads = {label(frame, 0, -20, 60, -4)};
        set_tool(s, c.tool);
        Pointer p{s, {}};
        p.mods.shift = c.shift;
        p.mods.cmd = c.cmd;
        p.mods.alt = c.alt;
        // Other starts out selected, so finding the frame selected at the end proves that the
        // rename changed the selection.
        s.tabs[0].selection = {other};
        // Names the row in failure messages: the tool, then Shift, Cmd and Alt as digits, so 010
        // means Cmd alone.
        const std::string row = std::string(kToolNames[static_cast<std::size_t>(c.tool)]) + " " +
                                std::to_string(c.shift) + std::to_string(c.cmd) + std::to_string(c.alt);
        // The double click's second press began a drag of the frame; the rename drops it.
        if (c.tool == Tool::move) p.press(10, -10);
        p.send(CanvasPointerEventKind::DoubleClick, 10, -10);
        if (!c.renames) {
            // Other requests are allowed here; just the rename must be absent.
            for (const UiRequest& r : s.ui_requests)
                EXPECT_NE(r.name, "canvas.renameLabel") << row;
            continue;
        }
        // Stops the test when the count is wrong, since the next lines index the first request.
        ASSERT_EQ(s.ui_requests.size(), 1u) << row;
        EXPECT_EQ(s.ui_requests[0].name, "canvas.renameLabel");
        EXPECT_EQ(s.ui_requests[0].params, (Json{{"id", frame}}));
        EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{frame}) << row;
        // In the move row the press had begun a drag, so this and the gesture check show that it
        // was dropped and not left open.
        EXPECT_TRUE(std::holds_alternative<IdleState>(s.tools.interaction)) << row;
        EXPECT_FALSE(s.tabs[0].gesture) << row;
    }
}

TEST(FrameLabels, APressSelectsAndMovesTheFrameOverOtherLayers) {
    DocBuilder b;
    const NodeId frame = b.frame("Frame", 0, 0, 100, 100);
    b.rect("Child", 0, 0, 10, 10, frame);  // a press on the frame itself would start a marquee
    const NodeId other = b.rect("Other", 0, -30, 100, 30);
    Session s = b.session();
    s.tools.label_quads = {label(frame, 0, -20, 60, -4)};
    Pointer p{s, {}};
    p.press(10, -10);
    p.drag(30, -10);
    p.release(30, -10);
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{frame});
    // The pointer went from x 30 back to its press at x 10, a distance of 20, which the frame has
    // moved while Other beneath the label stayed at 0.
    EXPECT_EQ(page_x(s, frame), 20);
    EXPECT_EQ(page_x(s, other), 0);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Move");
    // A hidden frame's label is not there.
    b.node(frame).visible = false;
    Session hidden = b.session();
    // The quad is still listed, so the frame's visibility alone has to rule it out, and the click
    // falls through to Other.
    hidden.tools.label_quads = s.tools.label_quads;
    Pointer q{hidden, {}};
    q.click(10, -10);
    EXPECT_EQ(hidden.tabs[0].selection, std::vector<NodeId>{other});
}

}  // namespace
}  // namespace brendosta::engine
