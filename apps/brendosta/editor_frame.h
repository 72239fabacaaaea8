#pragma once
// The editor's side of a frame: the toolkit as the interface sees it (one window) and the control requests
// taken over from the server's queue.

#include <memory>
#include <optional>
#include <vector>

#include "apps/brendosta/control_server.h"
#include "engine/save_jobs.h"
#include "ui-support/native_window.h"
#include "ui/control/control_pump.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

// The GUI toolkit of the main window for one frame; without a window every request is a no-op.
class WindowToolkit final : public ui::Toolkit {
  public:
    void attach(ui_support::WindowControl* window, double now) {
        window_ = window;
        now_ = now;
    }
    double now() const override { return now_; }
    std::optional<bool> window_hidden(std::uint64_t window) const override;
    void capture_screenshot(std::uint64_t window) override;
    void close_main_window() override;
    void focus_window(std::uint64_t window) override;
    std::optional<std::pair<int, int>> window_position(std::uint64_t window) const override;
    std::optional<std::pair<int, int>> window_size(std::uint64_t window) const override;
    void set_full_screen(std::uint64_t window, std::optional<bool> on) override;
    // The running loop shows extra windows beside the attached one.
    bool shows_extra_windows() const override { return window_ != nullptr; }

  private:
    // The main window is the one attached; an extra one is the running loop's.
    ui_support::WindowControl* control_of(std::uint64_t window) const;
    void repaint(std::uint64_t window) override { repaint_after(window, 0); }
    void repaint_after(std::uint64_t window, double seconds) override;

    ui_support::WindowControl* window_ = nullptr;
    double now_ = 0;
};

// The interface zoom for this frame from the size preference and the window, given to the window and
// kept for the report.
void apply_interface_zoom(ui::AppState& app, ui_support::WindowControl& window);

// Moves requests from the server's queue into the state (at most eight wait there).
void take_queued_control_requests(ui::AppState& app, ControlQueue& queue);

}  // namespace brendosta::app
