#include "apps/brendosta/editor_frame.h"

#include <fmt/format.h>

#include "apps/brendosta/frame_logic.h"
#include "engine/session.h"
#include "ui/interface_zoom.h"

namespace brendosta::app {

void WindowToolkit::repaint_after(std::uint64_t window, double seconds) {
    if (window_ && window == 0) window_->request_repaint_after(seconds);
}

std::optional<bool> WindowToolkit::window_hidden(std::uint64_t window) const {
    if (!window_ || window != 0) return std::nullopt;
    return window_->hidden();
}

void WindowToolkit::capture_screenshot(std::uint64_t window) {
    if (window_ && window == 0) window_->request_screenshot();
}

void WindowToolkit::close_main_window() {
    if (window_) window_->request_close();
}

void apply_interface_zoom(ui::AppState& app, ui_support::WindowControl& window) {
    const auto size = window.pixel_size();
    const ui::InterfaceZoom z =
        size ? ui::interface_zoom(app.session.prefs.ui_scale, size->native_ppp, size->width, size->height)
             : ui::interface_zoom(app.session.prefs.ui_scale, 1, 0, 0);
    window.set_interface_zoom(z.zoom);
    app.settings.ui_zoom = z.zoom;
    app.settings.ui_drawn = z.drawn;
    app.settings.ui_scale_limited = z.limited;
}

void take_queued_control_requests(ui::AppState& app, ControlQueue& queue) {
    std::lock_guard lock(queue.mutex);
    if (queue.requests.empty() && app.control_requests.empty()) return;
    take_control_requests(app.control_requests, queue.requests,
                          [](const ui::ControlRequest& r) { return !r.abandoned(); });
}

}  // namespace brendosta::app
