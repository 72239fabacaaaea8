#pragma once
// The editor's side of a frame: the toolkit as the interface sees it (one window) and the control requests
// taken over from the server's queue.

#include <memory>
#include <optional>
#include <vector>

#include "apps/brendosta/control_server.h"
#include "engine/save_jobs.h"
#include "ui-support/native_window.h"
#include "ui/app_state.h"
#include "ui/control_pump.h"

namespace brendosta::app {

// The GUI toolkit of the main window for one frame; without a window every request is a no-op.
class WindowToolkit final : public ui::Toolkit {
  public:
    void attach(ui_support::WindowControl* window, double now) {
        window_ = window;
        now_ = now;
    }
    double now() const override { return now_; }
    void request_repaint(std::uint64_t window) override { request_repaint_after(window, 0); }
    void request_repaint_after(std::uint64_t window, double seconds) override;
    std::optional<bool> window_hidden(std::uint64_t window) const override;
    void capture_screenshot(std::uint64_t window) override;
    void close_main_window() override;

  private:
    ui_support::WindowControl* window_ = nullptr;
    double now_ = 0;
};

// Moves requests from the server's queue into the state (at most eight wait there).
void take_queued_control_requests(ui::AppState& app, ControlQueue& queue);

}  // namespace brendosta::app
