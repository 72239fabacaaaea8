/*
 * Checks how the window's area is split into rectangles and how pointer, wheel and key input act
 * on panels, view and cursor. Tests start from a session with one new tab and hand the layout
 * functions input frames built by hand. LayoutState carries a drag from one frame to the next, so
 * the order in which frames are fed matters. The cursor tests set the tool's cursor in the session
 * and read back the choice.
 */
#include "apps/brendosta/window_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/dispatcher.h"

namespace brendosta::app {
namespace {

// Runs the real command so that tabs[active], which the tests index unchecked, exists. EXPECT
// rather than ASSERT, because a gtest ASSERT can't be used in a function that returns a value.
ui::AppState app_with_tab() {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    return app;
}

// No button, click, wheel or key is set; a test adds those it needs.
ui_support::FrameInput pointer_at(float x, float y) {
    ui_support::FrameInput in;
    in.pointer_x = x;
    in.pointer_y = y;
    return in;
}

// Both panels start 240 wide, so the right one begins at 1440 - 240 = 1200 and the canvas takes
// what lies between them.
TEST(WindowLayout, BothPanelsAndTheCanvasShareTheWindow) {
    ui::AppState app = app_with_tab();
    LayoutRects r = compute_layout(app, 1440, 900);
    EXPECT_EQ(r.left.min_x, ui::kLeftRailWidth);
    EXPECT_EQ(r.left.max_x, ui::kLeftRailWidth + 240);
    EXPECT_EQ(r.right.min_x, 1200);
    EXPECT_EQ(r.canvas.min_x, r.left.max_x);
    EXPECT_EQ(r.canvas.max_x, r.right.min_x);
    app.left_collapsed = true;
    r = compute_layout(app, 1440, 900);
    // A collapsed panel leaves no edge to grab, while the rail keeps its width.
    EXPECT_FALSE(r.left_edge);
    EXPECT_EQ(r.canvas.min_x, ui::kLeftRailWidth);
    // With the interface hidden the canvas fills the window.
    app.session.tabs[app.session.active].view.ui_hidden = true;
    // This time the rail gives up its space too, though left_collapsed is still set.
    r = compute_layout(app, 1440, 900);
    EXPECT_EQ(r.canvas.min_x, 0);
    EXPECT_EQ(r.canvas.max_x, 1440);
}

// The title bar takes the top 40 points of every window: with the panels, with the interface hidden and
// on Home, and all of a window too short for it.
TEST(WindowLayout, EverythingButTheTitleBarStartsBelowIt) {
    struct Case {
        const char* what;
        bool home, hidden;
        float height;
        // The expected bottom of the bar, the smaller of 40 and the height: a window 30 high gives
        // 30.
        float top;
    };
    for (const Case& c :
         {Case{"panels", false, false, 900, 40}, Case{"home", true, false, 900, 40},
          Case{"interface hidden", false, true, 900, 40}, Case{"short window", false, false, 30, 30}}) {
        SCOPED_TRACE(c.what);
        ui::AppState app = app_with_tab();
        app.home_shown = c.home;
        app.session.tabs[app.session.active].view.ui_hidden = c.hidden;
        const LayoutRects r = compute_layout(app, 1440, c.height);
        EXPECT_EQ(r.tab_bar.min_y, 0);
        EXPECT_EQ(r.tab_bar.max_y, c.top);
        EXPECT_EQ(r.tab_bar.max_x, 1440);
        // In the short window both ends are 30, so these rectangles are empty and not inverted.
        for (const ui::CanvasRect* below : {&r.body, &r.rail, &r.left, &r.right, &r.canvas}) {
            EXPECT_EQ(below->min_y, c.top);
            EXPECT_EQ(below->max_y, c.height);
        }
        // Home and the presentation fill the whole width below the bar.
        EXPECT_EQ(r.body.min_x, 0);
        EXPECT_EQ(r.body.max_x, 1440);
    }
}

// A press on the title bar over a panel edge is the bar's: it starts no resize and moves no width.
TEST(WindowLayout, PanelEdgesTakeNoPressInTheTitleBar) {
    ui::AppState app = app_with_tab();
    LayoutState state;
    const LayoutRects rects = compute_layout(app, 1440, 900);
    const float edge = ui::kLeftRailWidth + 240;
    // 20 lies inside the 40-point bar and 60 below it; the second press shows that the same x does
    // grab the edge.
    for (const float y : {20.0f, 60.0f}) {
        ui_support::FrameInput press = pointer_at(edge + 1, y);
        press.buttons[0] = press.pressed[0] = true;
        press.clicks[0] = 1;
        const bool took = panel_edges_input(app, state, rects, press, 900);
        EXPECT_EQ(took, y > 40) << y;
        EXPECT_EQ(state.dragging.has_value(), y > 40) << y;
        // A drag left over from one height would spoil the check at another.
        state.dragging.reset();
    }
}

// Goes through press, held move and release, then two clicks on the edge's new place, then a drag
// that starts in the canvas. The width and the count of saves are checked between the steps.
TEST(WindowLayout, DraggingTheLeftEdgeStopsAt480AndADoubleClickResetsIt) {
    ui::AppState app = app_with_tab();
    int saves = 0;
    app.platform.save_preferences = [&] { ++saves; };
    LayoutState state;
    const float edge = ui::kLeftRailWidth + 240;
    // The layout is computed anew for each frame, as in a running window, because a drag moves the
    // edge that the next frame has to hit.
    auto frame = [&](ui_support::FrameInput in) {
        panel_edges_input(app, state, compute_layout(app, 1440, 900), in, 900);
    };
    ui_support::FrameInput press = pointer_at(edge + 2, 300);
    press.buttons[0] = press.pressed[0] = true;
    press.clicks[0] = 1;
    frame(press);
    // Button held but not newly pressed, which continues the drag. Moving 500 points would make
    // the panel 240 + 500 = 740 wide, so the limit of 480 applies.
    ui_support::FrameInput drag = pointer_at(edge + 2 + 500, 300);
    drag.buttons[0] = true;
    frame(drag);
    EXPECT_EQ(app.left_width, 480);
    EXPECT_EQ(app.right_width, 240);
    EXPECT_EQ(saves, 0);  // saved once the button is let go
    // The button is up and marked released in the same frame, which ends the drag and triggers the
    // one save.
    ui_support::FrameInput release = pointer_at(edge + 2 + 500, 300);
    release.released[0] = true;
    frame(release);
    EXPECT_EQ(saves, 1);

    // The edge now lies at the widened panel's side; a press at the old place would miss it.
    const float moved = ui::kLeftRailWidth + 480;
    ui_support::FrameInput first = pointer_at(moved, 300);
    first.buttons[0] = first.pressed[0] = true;
    first.clicks[0] = 1;
    frame(first);
    // A frame with the button up ends the first press before the second one comes.
    frame(pointer_at(moved, 300));
    ui_support::FrameInput second = pointer_at(moved, 300);
    second.buttons[0] = second.pressed[0] = true;
    // The click count marks the double click; the test needs no timing.
    second.clicks[0] = 2;
    frame(second);
    EXPECT_EQ(app.left_width, 240);
    // A press away from the edges moves nothing.
    ui_support::FrameInput away = pointer_at(700, 300);
    // x = 700 is well inside the canvas, which ends at 1200. Moving on to 900 with the button held
    // must not become a resize, since no edge was pressed.
    away.buttons[0] = away.pressed[0] = true;
    frame(away);
    away.pressed[0] = false;
    away.pointer_x = 900;
    frame(away);
    EXPECT_EQ(app.left_width, 240);
}

// Sends a wheel turn with ctrl, a ctrl+Minus key event and a plain wheel turn through
// canvas_view_input, comparing the view before and after.
TEST(WindowLayout, CommandWheelZoomsAndTheZoomKeysRunTheirCommands) {
    ui::AppState app = app_with_tab();
    // The reference stays valid because no tab is added or closed during the test.
    engine::ViewState& view = app.session.tabs[app.session.active].view;
    view.zoom = 1;
    const LayoutRects rects = compute_layout(app, 1440, 900);
    LayoutState state;
    ui_support::FrameInput wheel = pointer_at(700, 400);
    wheel.ctrl = true;
    wheel.wheel_y = 2;
    canvas_view_input(app, state, rects.canvas, wheel, 0);
    EXPECT_GT(view.zoom, 1.5);
    const double zoomed = view.zoom;
    ui_support::FrameInput key = pointer_at(700, 400);
    ui_support::InputEvent minus;
    minus.kind = ui_support::InputEvent::Kind::key;
    // The event carries both the key's name and its physical key, and its own ctrl flag apart from
    // the frame's.
    minus.name = minus.physical = "Minus";
    minus.down = minus.ctrl = true;
    key.keyboard.push_back(minus);
    canvas_view_input(app, state, rects.canvas, key, 0);
    EXPECT_LT(view.zoom, zoomed);
    // A plain wheel pans instead.
    const double zoom = view.zoom, cy = view.center_y;
    ui_support::FrameInput plain = pointer_at(700, 400);
    plain.wheel_y = 1;
    canvas_view_input(app, state, rects.canvas, plain, 0);
    // Compared exactly: panning must leave the zoom untouched. Wheel up lowers center_y, which
    // moves the view towards the top.
    EXPECT_EQ(view.zoom, zoom);
    EXPECT_LT(view.center_y, cy);
}

// An empty result leaves the cursor to the system; otherwise the variant tells which kind of
// cursor to draw.
TEST(WindowLayout, TheCanvasDrawsItsOwnCursorsForThePenTheIconsAndRotation) {
    ui::AppState app = app_with_tab();
    LayoutState state;
    const auto drawn = [&](engine::Cursor c) {
        app.session.tools.cursor = c;
        return drawn_canvas_cursor(app, state);
    };
    // Gives -1 for an absent or different cursor, so a wrong kind shows up as a failed comparison
    // instead of an exception from std::get.
    const auto badge = [&](engine::PenCursorMode mode) {
        engine::Cursor c{engine::CursorKind::Pen};
        c.pen = mode;
        const auto d = drawn(c);
        return d && std::holds_alternative<ui::CrosshairCursor>(*d) ? std::get<ui::CrosshairCursor>(*d).badge
                                                                    : -1;
    };
    EXPECT_EQ(badge(engine::PenCursorMode::New), 0);
    EXPECT_EQ(badge(engine::PenCursorMode::Add), 2);
    EXPECT_EQ(badge(engine::PenCursorMode::Bend), 3);
    EXPECT_EQ(badge(engine::PenCursorMode::Close), 1);
    const auto icon = drawn({engine::CursorKind::Eyedropper});
    ASSERT_TRUE(icon && std::holds_alternative<ui::IconCursor>(*icon));
    EXPECT_EQ(std::get<ui::IconCursor>(*icon).icon, ui::Icon::Eyedropper);
    const auto rotate = drawn({engine::CursorKind::Rotate, -90});
    ASSERT_TRUE(rotate && std::holds_alternative<ui::RotateCursor>(*rotate));
    // The angle is brought into 0 to 360: -90 + 360 = 270.
    EXPECT_EQ(std::get<ui::RotateCursor>(*rotate).degrees, 270);
    EXPECT_FALSE(drawn({engine::CursorKind::Text})) << "the system's I-beam";
    state.canvas_input.pan_key_armed = true;
    EXPECT_FALSE(drawn({engine::CursorKind::Crosshair})) << "the hand while panning";
}

// The later checks add one state at a time without clearing the earlier ones, which proves the
// precedence: held button over pan key over zoom tool over the tool's cursor.
TEST(WindowLayout, TheCanvasCursorFollowsPanningTheZoomToolAndTheToolsCursor) {
    using C = ui_support::WindowControl::Cursor;
    ui::AppState app = app_with_tab();
    LayoutState state;
    ui_support::FrameInput in = pointer_at(700, 400);
    struct Case {
        engine::CursorKind kind;
        double angle;
        C expected;
    };
    // A resize angle stands for an axis, so half a turn makes no difference: 170 is 10 short of
    // 180 and reads as horizontal, just like 10. 135 + 360 = 495 reads as 135, the other diagonal
    // from 45. NaN has no axis and falls back to the arrow.
    const Case cases[] = {
        {engine::CursorKind::Default, 0, C::arrow},
        {engine::CursorKind::Resize, 10, C::resize_horizontal},
        {engine::CursorKind::Resize, 170, C::resize_horizontal},
        {engine::CursorKind::Resize, 45, C::resize_nwse},
        {engine::CursorKind::Resize, -90, C::resize_vertical},
        {engine::CursorKind::Resize, 135 + 360, C::resize_nesw},
        {engine::CursorKind::Resize, std::nan(""), C::arrow},
        {engine::CursorKind::Text, 0, C::text},
        {engine::CursorKind::NotAllowed, 0, C::not_allowed},
    };
    for (const Case& c : cases) {
        app.session.tools.cursor = engine::Cursor{c.kind, c.angle};
        EXPECT_EQ(canvas_cursor(app, state, in), c.expected) << static_cast<int>(c.kind) << " " << c.angle;
    }
    // The tool's cursor is still NotAllowed from the last case, so the crosshair shows the zoom
    // tool winning over it.
    state.canvas_input.zoom_cursor_mode = 0;
    EXPECT_EQ(canvas_cursor(app, state, in), C::crosshair);
    state.canvas_input.pan_key_armed = true;
    EXPECT_EQ(canvas_cursor(app, state, in), C::grab);
    in.buttons[0] = true;
    EXPECT_EQ(canvas_cursor(app, state, in), C::grabbing);
}

}  // namespace
}  // namespace brendosta::app
