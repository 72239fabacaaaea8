/*
 * Runs the main window's per-frame steps in a fixed order, deriving the title from the session and
 * reaching the toolkit through hooks. StartupSettle is a separate small timer that its caller
 * steps once a frame.
 */
#include "apps/brendosta/frame_logic.h"

namespace brendosta::app {

std::string window_title(const engine::Session& session, bool active_tab_in_extra_window) {
    if (active_tab_in_extra_window || session.active >= session.tabs.size()) return "Pelto";
    const engine::DocumentTab& tab = session.tabs[session.active];
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    std::string title = doc ? doc->name : std::string();
    if (engine::has_unsaved_changes(tab)) title += " \u2022";
    title += " \u2013 Pelto";
    return title;
}

std::optional<double> StartupSettle::step(double now, bool fonts_ready) {
    if (done) return std::nullopt;
    // The clock starts before the fonts are checked, so waiting for them counts towards the delay.
    // With first = 10.0, a step at 11.5 answers 0.5 and one at 12.0 answers 0 and sets done.
    if (!first) first = now;
    if (!fonts_ready) return std::nullopt;
    const double left = *first + kStartupSettleSeconds - now;
    if (left > 0) return left;
    done = true;
    return 0.0;
}

void run_frame_logic(FrameLogic& logic, const FrameHooks& hooks, const engine::Session* session,
                     double input_time) {
    if (hooks.fill_context_slot) hooks.fill_context_slot();
    if (!session) return;
    if (hooks.take_control_requests) hooks.take_control_requests();
    if (hooks.control_requests_before_frame) hooks.control_requests_before_frame();
    if (hooks.windows_logic) hooks.windows_logic();
    // Asked after windows_logic, so the title follows what that stage changed.
    const bool in_extra = hooks.active_tab_in_extra_window && hooks.active_tab_in_extra_window();
    std::string title = window_title(*session, in_extra);
    // The cache spares the toolkit a call on frames where the title is unchanged.
    if (title != logic.title_cache) {
        if (hooks.set_window_title) hooks.set_window_title(title);
        logic.title_cache = std::move(title);
    }
    if (hooks.recovery_tick) {
        if (auto after = hooks.recovery_tick(input_time); after && hooks.request_repaint_after)
            hooks.request_repaint_after(*after);
    }
}

}  // namespace brendosta::app
