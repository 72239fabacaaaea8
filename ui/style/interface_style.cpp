/*
 * Turns the reduced-motion choice into a set of style values, and copies the spacing ones, with
 * fixed corner roundings, onto ImGui's style record.
 */
#include "ui/style/interface_style.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>

namespace brendosta::ui {

InterfaceStyle interface_style(bool reduced_motion) {
    InterfaceStyle s;
    if (reduced_motion) {
        s.animation_time = 0;
        // An infinite speed with both time limits at zero leaves no duration for a scroll to
        // animate over.
        s.scroll_speed = std::numeric_limits<float>::infinity();
        s.scroll_min_time = s.scroll_max_time = 0;
    }
    return s;
}

void apply_interface_style(ImGuiStyle& style, const InterfaceStyle& s) {
    style.ItemSpacing = ImVec2(s.item_spacing_x, s.item_spacing_y);
    style.FramePadding = ImVec2(s.button_padding_x, s.button_padding_y);
    style.WindowPadding = ImVec2(s.window_margin, s.window_margin);
    style.PopupRounding = 13;
    style.WindowRounding = 13;
    style.FrameRounding = 5;
}

}  // namespace brendosta::ui
