#include "apps/brendosta/editor_frame.h"

#include <fmt/format.h>

#include "apps/brendosta/frame_logic.h"
#include "engine/session.h"

namespace brendosta::app {

void WindowToolkit::request_repaint_after(std::uint64_t window, double seconds) {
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

void EditorSaves::start(ui::AppState& app, bool show_name) {
    std::vector<engine::SaveJob> jobs = app.session.take_save_jobs();
    if (jobs.empty()) return;
    if (!thread_) thread_ = std::make_unique<engine::SaveThread>();
    for (engine::SaveJob& job : jobs) {
        thread_->submit(std::move(job));
        ++running_;
    }
    // Which saves show the file's name on success is the save view's; the thread only writes.
    (void)show_name;
}

void EditorSaves::poll(ui::AppState& app) {
    if (!thread_) return;
    for (engine::SaveOutcome& outcome : thread_->take_outcomes()) {
        if (running_ > 0) --running_;
        auto applied = engine::apply_save_result(app.session, std::move(outcome));
        if (!applied) ui::set_error_status(app, fmt::format("Couldn't save: {}", applied.error().text()));
    }
}

void EditorSaves::wait(ui::AppState& app) {
    if (!thread_) return;
    thread_->wait_idle();
    poll(app);
}

void take_queued_control_requests(ui::AppState& app, ControlQueue& queue) {
    std::lock_guard lock(queue.mutex);
    if (queue.requests.empty() && app.control_requests.empty()) return;
    take_control_requests(app.control_requests, queue.requests,
                          [](const ui::ControlRequest& r) { return !r.abandoned(); });
}

}  // namespace brendosta::app
