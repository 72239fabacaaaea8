#pragma once
// The UI thread's side of the control hand-over: each window's frame serves the requests aimed at it,
// the background pass serves those of windows that cannot draw, and screenshots are answered frames later
// when the window delivers its image (or after 60 seconds with an error).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/app_state.h"
#include "ui/control_methods.h"

namespace brendosta::ui {

inline constexpr double kScreenshotTimeout = 60;
inline constexpr std::string_view kNoScreenshotText =
    "the window didn't deliver a screenshot (is it visible?)";

struct PendingScreenshot {
    ControlRequest request;
    std::optional<std::string> path;
    std::uint64_t window = 0;
    double requested = 0;  // input clock
};

// Outstanding screenshots of every window.
struct ScreenshotQueue {
    std::vector<PendingScreenshot> pending;
};

// The window a request targets: `window` when it is a non-negative integer, else the focused window.
std::uint64_t control_target(const AppState& app, const json::Json& params);

// Once per frame of the current window, with the images that arrived in this frame.
void control_request_pump(AppState& app, Toolkit& toolkit, ScreenshotQueue& screenshots,
                          std::span<const ScreenshotImage> images);
// Once per pass of the application's per-frame logic, also while windows are hidden.
void control_background_pass(AppState& app, Toolkit& toolkit);

}  // namespace brendosta::ui
