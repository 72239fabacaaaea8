#pragma once
// The status message shown as a toast: new, drawn once, then timed for three seconds from its second
// drawn frame, so a message set while nothing is drawn still gets its full time.

#include <optional>
#include <string>

#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr double kToastSeconds = 3;
inline constexpr double kToastBottomOffset = 96;
inline constexpr double kToastMargin = 64;
inline constexpr double kToastMinWrap = 120;
inline constexpr double kToastMaxWrap = 480;

// The text wraps at the window width less the margin, within 120..480 points.
double toast_wrap_width(double window_width);

// What one window frame does with the toast.
struct ToastFrame {
    std::optional<std::string> text;  // drawn when set
    double wrap_width = 0;
    bool repaint_now = false;
    std::optional<double> repaint_after;  // seconds
};

// Advances the phase for a frame at input time `now` in a window `window_width` points wide.
ToastFrame advance_toast(StatusMessage& status, double now, double window_width);

}  // namespace brendosta::ui
