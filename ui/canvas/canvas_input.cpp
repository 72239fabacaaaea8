/*
 * Turns a frame's pointer input into changes of a view's centre and zoom. canvas_scroll_zoom
 * shifts the centre by the scroll or, given a zoom factor, finds the page point under the pointer
 * with screen_to_page and hands it to zoom_view_about. canvas_drag_pan keeps the press in
 * CanvasInputState from frame to frame until both buttons are up.
 */
#include "ui/canvas/canvas_input.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

void zoom_view_about(engine::ViewState& view, double zoom, double x, double y) {
    if (!std::isfinite(zoom)) return;
    const double z_new = std::clamp(zoom, kMinZoom, kMaxZoom);
    const double z_old = std::max(view.zoom, 1e-9);
    // The point's distance from the centre shrinks as the zoom grows: with centre 100, x 200 and
    // zoom going from 1 to 2, the centre moves to 150 and x stays 100 screen points away.
    view.center_x = z_old * (view.center_x - x) / z_new + x;
    view.center_y = z_old * (view.center_y - y) / z_new + y;
    view.zoom = z_new;
}

void screen_to_page(const engine::ViewState& view, const CanvasRect& rect, double sx, double sy, double& px,
                    double& py) {
    const double z = std::max(view.zoom, 1e-9);
    const double ox = view.center_x - view.width / (2 * z), oy = view.center_y - view.height / (2 * z);
    px = ox + (sx - rect.min_x) / z;
    py = oy + (sy - rect.min_y) / z;
}

double wheel_zoom_factor(float wheel_points) {
    return std::exp(static_cast<double>(wheel_points) / 200.0);
}

bool canvas_scroll_zoom(engine::ViewState& view, const CanvasRect& rect, const CanvasPointer& in) {
    if (std::abs(in.zoom_factor - 1) <= 0.0001) {
        float dx = in.scroll_x, dy = in.scroll_y;
        if (in.shift && dx == 0) std::swap(dx, dy);
        if (dx == 0 && dy == 0) return false;
        const double z = std::max(view.zoom, 1e-6);
        view.center_x -= dx / z;
        view.center_y -= dy / z;
        return true;
    }
    double px = 0, py = 0;
    // The caller must supply the pointer's position together with a zoom factor.
    screen_to_page(view, rect, *in.x, *in.y, px, py);
    zoom_view_about(view, in.zoom_factor * view.zoom, px, py);
    return true;
}

bool canvas_drag_pan(CanvasInputState& state, engine::ViewState& view, bool inside, const CanvasPointer& in,
                     bool& changed) {
    const bool dragging = in.middle_down || (state.pan_key_armed && in.primary_down);
    bool ran = false;
    if (dragging && (state.view_pan || inside) && in.x && in.y) {
        ran = true;
        if (!state.view_pan) {
            state.view_pan = ViewPan{*in.x, *in.y, view.center_x, view.center_y};
        } else {
            // Measured from the press, not from the last frame, so rounding does not add up over a
            // long drag.
            const double z = std::max(view.zoom, 1e-6);
            const double cx = state.view_pan->centre_x - (*in.x - state.view_pan->start_x) / z;
            const double cy = state.view_pan->centre_y - (*in.y - state.view_pan->start_y) / z;
            changed = changed || cx != view.center_x || cy != view.center_y;
            view.center_x = cx;
            view.center_y = cy;
        }
    }
    if (!in.primary_down && !in.middle_down) {
        // The frame of the release still counts as a pan.
        ran = ran || state.view_pan.has_value();
        state.view_pan.reset();
    }
    return ran;
}

}  // namespace brendosta::ui
