#pragma once
// The UI thread's side of the control hand-over: each window's frame serves the requests aimed at it,
// the background pass serves those of windows that cannot draw, and screenshots are answered frames later
// when the window delivers its image (or after 60 seconds with an error).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/control/control_methods.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr double kScreenshotTimeout = 60;
// After requests answered between frames, the frame that shows their effect comes within this (seconds).
inline constexpr double kFrameAfterRequests = 0.016;
// A screenshot waits at most this long (seconds) for the canvas to show what was asked of it.
inline constexpr double kCanvasCatchUp = 2;
inline constexpr std::string_view kNoScreenshotText =
    "the window didn't deliver a screenshot (is it visible?)";

struct PendingScreenshot {
    ControlRequest request;
    std::optional<std::string> path;
    std::uint64_t window = 0;
    double requested = 0;  // input clock
    // Asked with `"drawn": true`: the image is taken in a frame that also reports what it drew (see
    // drawn_report.h), and the answer carries that report under "drawn".
    bool drawn = false;
    std::optional<json::Json> report;
    bool asked = false;  // the window was asked for its image
};

// Outstanding screenshots of every window.
struct ScreenshotQueue {
    std::vector<PendingScreenshot> pending;
};

// The window a request targets: `window` when it is a non-negative integer, else the focused window.
std::uint64_t control_target(const AppState& app, const json::Json& params);

// Once per frame of the current window, with the images that arrived in this frame. `canvas_current`:
// the frame drew the canvas as it is asked for; screenshots wait for that (at most kCanvasCatchUp), so
// that one taken right after an edit shows it.
void control_request_pump(AppState& app, Toolkit& toolkit, ScreenshotQueue& screenshots,
                          std::span<const ScreenshotImage> images, bool canvas_current = true);
// Whether a screenshot of `window` waits for a frame that reports what it draws: that frame notes its
// texts and builds its accessibility tree from its start.
bool drawn_report_wanted(const ScreenshotQueue& screenshots, std::uint64_t window);
// At the end of such a frame: the report goes to those screenshots, whose image this frame then gives.
void attach_drawn_report(ScreenshotQueue& screenshots, std::uint64_t window, const json::Json& report);

// Once per pass of the application's per-frame logic, also while windows are hidden.
void control_background_pass(AppState& app, Toolkit& toolkit);

// Whether the method is answered from the session alone, needing no frame: the engine's commands and
// the document queries.
bool frameless_control_method(std::string_view method);
// Between frames, on the interface thread: answers in order the waiting requests of the current window
// whose method needs no frame, up to the first one that does, and asks for a frame within
// kFrameAfterRequests when it answered any. True when a frame must be drawn now for the rest. Like the
// pump, it first serves what an edit answered on another thread asked of the interface.
bool control_between_frames(AppState& app, Toolkit& toolkit);

// Whether the request only reads the session or the command list, so that a thread other than the
// interface's may answer it while that thread is idle: no toolkit, window, clipboard or dialog is reached.
bool control_request_reads_only(const ControlRequest& request);
// Whether the request runs an engine command that reaches the session alone: one a plug-in may run (the
// document, its selection, the view), the history, a tool choice, or a file or tab command. None reaches
// the toolkit, a window, the clipboard, a connection or a plug-in's runtime, so another thread may run it
// while the interface thread leaves the state alone; what it asks of the interface (a dialog, a panel)
// stays for the interface thread.
bool control_request_reaches_session_only(const AppState& app, const ControlRequest& request);

enum class LentAnswer : std::uint8_t {
    none,  // left untouched, for the interface thread
    read,  // answered; nothing shown changed
    edit,  // answered; a frame must show the change, and the interface serve what the command asked of it
};
// On a thread that holds the application state alone while the interface thread waits or presents a
// frame: answers the request when it reads only or reaches the session alone, targets the current window,
// and nothing waits ahead of it (no request, nothing asked of the interface by an earlier one).
LentAnswer answer_control_request_here(AppState& app, ControlRequest& request);

}  // namespace brendosta::ui
