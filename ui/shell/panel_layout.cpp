/*
 * Turns a dragged pointer position into a panel width, holds both widths within their limits, and
 * separately fits them to the window's current width, without keeping any state.
 */
#include "ui/shell/panel_layout.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

namespace {

constexpr float kDefault = static_cast<float>(kDefaultPanelWidth);
constexpr float kLeftPanelMin = static_cast<float>(kMinLeftWidth),
                kLeftPanelMax = static_cast<float>(kMaxLeftWidth);
constexpr float kRightPanelMin = static_cast<float>(kMinRightWidth),
                kRightPanelMax = static_cast<float>(kMaxRightWidth);

float finite_or_default(float v) {
    // A NaN would pass through std::clamp unchanged.
    return std::isfinite(v) ? v : kDefault;
}

}  // namespace

std::pair<float, float> fit_panel_widths(float available, bool show_left, float left, float right) {
    const float avail = std::isfinite(available) ? available : 0;
    // The right panel is fitted first, counting the left one at its minimum. The outer clamp keeps
    // r_max from falling below the lower bound the next std::clamp uses; in a very narrow window
    // the panels hold their minimums and the canvas gets less than kCanvasKeep.
    const float r_max =
        std::clamp(avail - (show_left ? kLeftPanelMin : 0) - kCanvasKeep, kRightPanelMin, kRightPanelMax);
    const float r = std::clamp(finite_or_default(right), kRightPanelMin, r_max);
    if (!show_left) return {0.0f, r};
    const float l_max = std::clamp(avail - r - kCanvasKeep, kLeftPanelMin, kLeftPanelMax);
    return {std::clamp(finite_or_default(left), kLeftPanelMin, l_max), r};
}

std::pair<float, float> clamp_panel_widths(float left, float right) {
    return {std::clamp(finite_or_default(left), kLeftPanelMin, kLeftPanelMax),
            std::clamp(finite_or_default(right), kRightPanelMin, kRightPanelMax)};
}

float dragged_panel_width(const PanelEdge& edge, float pointer_x, float grab_offset) {
    // A right panel widens as its edge moves left: width 300, edge at 1000, grab offset 2 and
    // pointer at 982 give 300 - (982 - 2 - 1000) = 320.
    return edge.width + edge.direction() * (pointer_x - grab_offset - edge.x);
}

std::pair<float, float> widths_after_edge(EdgeSide side, float candidate, float stored_left,
                                          float stored_right) {
    return side == EdgeSide::left ? clamp_panel_widths(candidate, stored_right)
                                  : clamp_panel_widths(stored_left, candidate);
}

}  // namespace brendosta::ui
