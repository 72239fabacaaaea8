#pragma once
// The host of windows besides the main one: the toolkit draws such a window through a callback, outside
// the main window's update, and the callback borrows the application state from the UI thread's slot.
// The slot is busy while anything holds the state, so a callback that runs inside the main update (or
// before the shell installed the state) draws nothing and says so once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui-support/painter.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::string_view kWindowsLogTarget = "brendosta::ui::windows";

// What a secondary window shows, given the borrowed state.
using SecondaryWindowUi = std::function<void(AppState&, std::uint64_t window, ui_support::Rect area)>;

// The UI thread's slot. `warn` takes the warning (the default writes the windows log).
void install_app_state(AppState* app, SecondaryWindowUi content);
void uninstall_app_state();
// Test seam: tests read the warnings instead of the windows log.
void set_window_warning_sink(std::function<void(const std::string&)> warn);

// Marks the slot busy for its lifetime; `state()` is null when the slot was empty or already busy.
class AppStateBorrow {
  public:
    AppStateBorrow();
    ~AppStateBorrow();
    AppStateBorrow(const AppStateBorrow&) = delete;
    AppStateBorrow& operator=(const AppStateBorrow&) = delete;
    AppState* state() const { return state_; }

  private:
    AppState* state_ = nullptr;
};

// Registered with the toolkit for every secondary window; `a` and `b` are the toolkit's own.
void secondary_window_callback(std::uint64_t window, ui_support::Rect area, void* a, void* b);
void run_secondary_window(std::uint64_t window, ui_support::Rect area, void* a, void* b);

}  // namespace brendosta::ui
