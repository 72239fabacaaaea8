#pragma once
// Drives the canvas tools with pointer events at page points, as the editor would; each event must succeed.

#include <gtest/gtest.h>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/session.h"

namespace brendosta::engine::testing {

struct Pointer {
    Session& s;
    CanvasPointerEvent mods;
    void send(CanvasPointerEventKind k, double x, double y) {
        CanvasPointerEvent e = mods;
        e.kind = k;
        e.x = e.screen_x = x;
        e.y = e.screen_y = y;
        auto r = handle_canvas_event(s, e);
        ASSERT_TRUE(r) << r.error().text();
    }
    void press(double x, double y) { send(CanvasPointerEventKind::Press, x, y); }
    void drag(double x, double y) { send(CanvasPointerEventKind::Drag, x, y); }
    void release(double x, double y) { send(CanvasPointerEventKind::Release, x, y); }
    void click(double x, double y) {
        press(x, y);
        release(x, y);
    }
};

}  // namespace brendosta::engine::testing
