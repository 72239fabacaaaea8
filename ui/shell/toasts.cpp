/*
 * Moves a status message one phase further per drawn frame and reports what that frame draws and
 * when the next is needed. The clock starts only on the second drawn frame.
 */
#include "ui/shell/toasts.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

double toast_wrap_width(double window_width) {
    const double w = window_width - kToastMargin;
    // NaN differs from itself and would pass through clamp unchanged, so it takes the minimum
    // here.
    if (!(w == w)) return kToastMinWrap;
    return std::clamp(w, kToastMinWrap, kToastMaxWrap);
}

ToastFrame advance_toast(StatusMessage& status, double now, double window_width) {
    ToastFrame frame;
    double remaining = kToastSeconds;
    switch (status.phase) {
        case ToastPhase::none:
            return frame;
        case ToastPhase::fresh:
            status.phase = ToastPhase::shown;
            frame.repaint_now = true;
            break;
        case ToastPhase::shown:
            status.phase = ToastPhase::timing;
            status.start = now;
            break;
        case ToastPhase::timing:
            // Started at 10 with now at 12, this leaves 1 second.
            remaining = status.start + kToastSeconds - now;
            if (remaining <= 0) {
                status = StatusMessage{};
                return frame;
            }
            break;
    }
    if (status.phase == ToastPhase::timing && std::isfinite(remaining))
        frame.repaint_after = std::max(remaining, 0.0);
    frame.text = status.text;
    frame.wrap_width = toast_wrap_width(window_width);
    return frame;
}

}  // namespace brendosta::ui
