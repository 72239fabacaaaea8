#pragma once
// The per-frame logic of the main window, run before each UI pass: the control requests taken over
// from the control queue, the stages of other subsystems through a table of hooks, the window title
// and the recovery tick. The toolkit is reached only through the hooks, so that the order can be driven
// without a window.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/session.h"

namespace brendosta::app {

inline constexpr std::size_t kMaxTakenRequests = 8;

// "Plan • – Pelto" with unsaved changes, "Plan – Pelto" saved, "Pelto" without an active tab of the
// main window.
std::string window_title(const engine::Session& session, bool active_tab_in_extra_window);

// Moves requests from the front of `queue` into `taken` until `taken` holds kMaxTakenRequests, after
// dropping from both those whose client no longer waits.
template <class Request, class StillWaits>
void take_control_requests(std::vector<Request>& taken, std::vector<Request>& queue, StillWaits still_waits) {
    std::erase_if(taken, [&](const Request& r) { return !still_waits(r); });
    std::erase_if(queue, [&](const Request& r) { return !still_waits(r); });
    std::size_t room = taken.size() >= kMaxTakenRequests ? 0 : kMaxTakenRequests - taken.size();
    std::size_t n = std::min(room, queue.size());
    for (std::size_t i = 0; i < n; ++i)
        taken.push_back(std::move(queue[i]));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
}

// The stages of the frame that belong to other subsystems; an empty slot does nothing.
struct FrameHooks {
    std::function<void()> fill_context_slot;
    std::function<void()> take_control_requests;
    std::function<void()> control_requests_before_frame;
    std::function<void()> windows_logic;
    std::function<bool()> active_tab_in_extra_window;
    std::function<void(const std::string&)> set_window_title;
    // Seconds after which a repaint is wanted, or none.
    std::function<std::optional<double>(double input_time)> recovery_tick;
    std::function<void(double seconds)> request_repaint_after;
};

// Start-up frees its scratch (the interface's fonts, the installed fonts' index, the first canvas images)
// within its first seconds, and the allocator keeps freed pages for later allocations: they are given
// back once, this long after the first frame and once the installed fonts are indexed.
inline constexpr double kStartupSettleSeconds = 2.0;

struct StartupSettle {
    std::optional<double> first;  // the input time of the first frame
    bool done = false;
    // Each frame: 0 once, when the heap is to be given back now; else the seconds until a frame should
    // look again; none when done or waiting for the fonts (their indexing thread asks for a frame).
    std::optional<double> step(double now, bool fonts_ready);
};

struct FrameLogic {
    std::string title_cache;
};

// One run of the per-frame logic. `session` is none when the application state is borrowed or empty:
// then only the context slot is filled.
void run_frame_logic(FrameLogic& logic, const FrameHooks& hooks, const engine::Session* session,
                     double input_time);

}  // namespace brendosta::app
