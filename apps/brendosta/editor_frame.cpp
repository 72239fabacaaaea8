/*
 * Requests for a window go through control_of to a native window control, and each is dropped, or
 * answered with an empty value, when there is none. The two free functions work on the shared
 * application state: one settles the zoom and records it in the settings, the other takes in
 * control requests under the queue's lock. Attach a window before using the toolkit, since even
 * extra windows are out of reach without one.
 */
#include "apps/brendosta/editor_frame.h"

#include <fmt/format.h>

#include "apps/brendosta/frame_logic.h"
#include "engine/session.h"
#include "ui/style/interface_zoom.h"

namespace brendosta::app {

// Window 0 means the attached one; any other number is looked up, but only while a main window is
// attached.
ui_support::WindowControl* WindowToolkit::control_of(std::uint64_t window) const {
    if (window == 0) return window_;
    return window_ ? ui_support::window_control(window) : nullptr;
}

void WindowToolkit::repaint_after(std::uint64_t window, double seconds) {
    if (auto* w = control_of(window)) w->request_repaint_after(seconds);
}

std::optional<bool> WindowToolkit::window_hidden(std::uint64_t window) const {
    auto* w = control_of(window);
    if (!w) return std::nullopt;
    return w->hidden();
}

void WindowToolkit::capture_screenshot(std::uint64_t window) {
    if (auto* w = control_of(window)) w->request_screenshot();
}

void WindowToolkit::close_main_window() {
    if (window_) window_->request_close();
}

void WindowToolkit::focus_window(std::uint64_t window) {
    if (auto* w = control_of(window)) w->focus();
}

std::optional<std::pair<int, int>> WindowToolkit::window_position(std::uint64_t window) const {
    auto* w = control_of(window);
    return w ? w->outer_position() : std::nullopt;
}

std::optional<std::pair<int, int>> WindowToolkit::window_size(std::uint64_t window) const {
    auto* w = control_of(window);
    return w ? w->inner_size() : std::nullopt;
}

// An empty `on` toggles: a window in full screen leaves it, another enters it.
void WindowToolkit::set_full_screen(std::uint64_t window, std::optional<bool> on) {
    if (auto* w = control_of(window)) w->set_full_screen(on.value_or(!w->full_screen()));
}

void apply_interface_zoom(ui::AppState& app, ui_support::WindowControl& window) {
    const auto size = window.pixel_size();
    // While the window has no pixel size to give, a scale of 1 and a size of 0 by 0 stand in.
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
    // An empty queue alone is no reason to leave: requests already in the state still go through
    // the abandoned() test below.
    if (queue.requests.empty() && app.control_requests.empty()) return;
    take_control_requests(app.control_requests, queue.requests,
                          [](const ui::ControlRequest& r) { return !r.abandoned(); });
}

}  // namespace brendosta::app
