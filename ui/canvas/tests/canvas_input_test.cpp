/*
 * Runs the canvas's pointer input frame by frame against a plain view and checks the zoom and
 * centre it leaves. The helper below chains scroll, zoom and drag the way a dispatch would, and
 * the drag in progress lives in the input state between calls, so each test feeds one state
 * through successive frames. Screen distances turn into page distances by dividing by the zoom.
 */
#include "ui/canvas/canvas_input.h"

#include <limits>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

// The rectangle is 1000 by 600, the view's own size, and starts at (100, 50), so code that forgets
// the canvas offset gives wrong page points. Zoom 2 makes a screen step differ from a page step.
struct Fixture {
    engine::ViewState view;
    CanvasRect rect{100, 50, 1100, 650};
    CanvasInputState state;
    Fixture() {
        view.center_x = 500;
        view.center_y = 300;
        view.zoom = 2;
        view.width = 1000;
        view.height = 600;
    }
    CanvasPointer at(float x, float y) {
        CanvasPointer p;
        p.x = x;
        p.y = y;
        return p;
    }
};

// One frame of pan and zoom as the canvas's dispatch runs it; whether the view changed. Outside the canvas
// only a pan begun on it goes on, and it ends when neither button is down.
bool canvas_pan_zoom(CanvasInputState& state, engine::ViewState& view, const CanvasRect& rect,
                     const CanvasPointer& in) {
    state.pan_key_armed = in.space && !in.typing;
    bool changed = false;
    const bool inside = in.x && in.y && rect.contains(*in.x, *in.y);
    // A pointer without a position counts as outside: it cannot move a pan, but released buttons
    // still end one.
    if (!inside) {
        if (state.view_pan && in.x && in.y) canvas_drag_pan(state, view, false, in, changed);
        if (!in.primary_down && !in.middle_down) state.view_pan.reset();
        return changed;
    }
    changed = canvas_scroll_zoom(view, rect, in);
    canvas_drag_pan(state, view, true, in, changed);
    return changed;
}

TEST(CanvasInput, ZoomWithTheWheelKeepsThePagePointUnderThePointerAndStopsAtTheLimits) {
    Fixture f;
    CanvasPointer p = f.at(300, 200);
    double before_x = 0, before_y = 0;
    screen_to_page(f.view, f.rect, 300, 200, before_x, before_y);
    p.zoom_factor = 1.5;
    EXPECT_TRUE(canvas_pan_zoom(f.state, f.view, f.rect, p));
    EXPECT_DOUBLE_EQ(f.view.zoom, 3);
    double after_x = 0, after_y = 0;
    screen_to_page(f.view, f.rect, 300, 200, after_x, after_y);
    EXPECT_NEAR(after_x, before_x, 1e-9);
    EXPECT_NEAR(after_y, before_y, 1e-9);
    p.zoom_factor = 1000;
    canvas_pan_zoom(f.state, f.view, f.rect, p);
    EXPECT_DOUBLE_EQ(f.view.zoom, 256);  // 25,600 %
    p.zoom_factor = 1e-9;
    canvas_pan_zoom(f.state, f.view, f.rect, p);
    EXPECT_DOUBLE_EQ(f.view.zoom, 0.02);  // 2 %
    // The view is already at the lower limit here, and an infinite argument must not throw it to
    // the upper one.
    zoom_view_about(f.view, std::numeric_limits<double>::infinity(), 0, 0);
    EXPECT_EQ(f.view.zoom, kMinZoom);
}

TEST(CanvasInput, TheWheelPansAndShiftTurnsItSideways) {
    Fixture f;
    CanvasPointer p = f.at(300, 200);
    p.scroll_y = 40;
    EXPECT_TRUE(canvas_pan_zoom(f.state, f.view, f.rect, p));
    // 40 scrolled points at zoom 2 are 20 page units: 300 - 20 = 280.
    EXPECT_DOUBLE_EQ(f.view.center_y, 280);
    EXPECT_DOUBLE_EQ(f.view.center_x, 500);
    p.shift = true;
    canvas_pan_zoom(f.state, f.view, f.rect, p);
    EXPECT_DOUBLE_EQ(f.view.center_x, 480);
    EXPECT_DOUBLE_EQ(f.view.center_y, 280);
    // Outside the canvas the wheel does nothing.
    CanvasPointer out = f.at(10, 10);
    out.scroll_y = 40;
    EXPECT_FALSE(canvas_pan_zoom(f.state, f.view, f.rect, out));
}

TEST(CanvasInput, MiddleDragAndSpaceDragPanUntilTheButtonIsUp) {
    Fixture f;
    CanvasPointer p = f.at(300, 200);
    p.middle_down = true;
    canvas_pan_zoom(f.state, f.view, f.rect, p);
    ASSERT_TRUE(f.state.view_pan);
    p.x = 340;  // a pan goes on outside the canvas once started
    p.y = 20;
    EXPECT_TRUE(canvas_pan_zoom(f.state, f.view, f.rect, p));
    // The pointer went 40 right and 180 up, so the centre moves by 20 and 90 the other way: 500 -
    // 20 and 300 + 90.
    EXPECT_DOUBLE_EQ(f.view.center_x, 480);
    EXPECT_DOUBLE_EQ(f.view.center_y, 390);
    p.middle_down = false;
    canvas_pan_zoom(f.state, f.view, f.rect, p);
    EXPECT_FALSE(f.state.view_pan);

    // Space with the primary button pans; while typing, Space does not arm the pan.
    Fixture g;
    CanvasPointer s = g.at(300, 200);
    s.space = true;
    s.primary_down = true;
    s.typing = true;
    canvas_pan_zoom(g.state, g.view, g.rect, s);
    EXPECT_FALSE(g.state.pan_key_armed);
    EXPECT_FALSE(g.state.view_pan);
    s.typing = false;
    // The button has been down since the typing frame, so the pan starts from held keys here; the
    // 20 points that follow move the centre by 10.
    canvas_pan_zoom(g.state, g.view, g.rect, s);
    EXPECT_TRUE(g.state.pan_key_armed);
    s.x = 320;
    canvas_pan_zoom(g.state, g.view, g.rect, s);
    EXPECT_DOUBLE_EQ(g.view.center_x, 490);
}

}  // namespace
}  // namespace brendosta::ui
