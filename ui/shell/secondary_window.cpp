/*
 * Lends the application state to window callbacks through a per-thread slot. Once a state and a
 * content function are installed, a callback borrows the state, draws with it and releases it on
 * return. A callback that finds no state, or a borrow in progress, warns and draws nothing.
 */
#include "ui/shell/secondary_window.h"

#include <fmt/format.h>

#include "base/log.h"

namespace brendosta::ui {
namespace {

struct Slot {
    AppState* app = nullptr;
    bool busy = false;
    SecondaryWindowUi content;
    std::function<void(const std::string&)> warn;
};

Slot& slot() {
    // Another thread would see its own empty slot, so installing and drawing must happen on the
    // same thread.
    thread_local Slot s;
    return s;
}

void warn(const std::string& text) {
    if (slot().warn) {
        slot().warn(text);
        return;
    }
    if (base::log_enabled(kWindowsLogTarget, base::LogLevel::Warn))
        base::log(kWindowsLogTarget, base::LogLevel::Warn, text);
}

}  // namespace

void install_app_state(AppState* app, SecondaryWindowUi content) {
    slot().app = app;
    slot().content = std::move(content);
}

void uninstall_app_state() {
    slot().app = nullptr;
    slot().content = nullptr;
}

void set_window_warning_sink(std::function<void(const std::string&)> sink) {
    slot().warn = std::move(sink);
}

AppStateBorrow::AppStateBorrow() {
    Slot& s = slot();
    if (!s.app || s.busy) return;
    s.busy = true;
    state_ = s.app;
}

AppStateBorrow::~AppStateBorrow() {
    // A refused borrow has a null state_ and must leave busy set for the outer borrow that still
    // holds the state.
    if (state_) slot().busy = false;
}

void run_secondary_window(std::uint64_t window, ui_support::Rect area, void*, void*) {
    AppStateBorrow borrow;
    if (!borrow.state()) {
        warn(fmt::format("window \"{}\": the app is busy or not installed", window));
        return;
    }
    if (slot().content) slot().content(*borrow.state(), window, area);
}

void secondary_window_callback(std::uint64_t window, ui_support::Rect area, void* a, void* b) {
    run_secondary_window(window, area, a, b);
}

}  // namespace brendosta::ui
