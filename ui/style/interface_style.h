#pragma once
// The interface's spacing, text sizes and motion on the toolkit's style.

#include <string>

#include "ui-support/galley.h"

struct ImGuiStyle;

namespace brendosta::ui {

struct TextStyleSetting {
    float size = 11;
    ui_support::FontFamily family = ui_support::FontFamily::proportional;
};

struct InterfaceStyle {
    float item_spacing_x = 8, item_spacing_y = 6;
    float button_padding_x = 8, button_padding_y = 4;
    float min_control = 24;
    float window_margin = 12;
    float menu_margin = 8;
    float tooltip_delay = 0.4f;
    TextStyleSetting small{10}, body{11}, button{11}, heading{13, ui_support::FontFamily::semibold},
        monospace{11, ui_support::FontFamily::monospace};
    float animation_time = 0.2f;
    float scroll_speed = 1000;  // points per second; infinite: scrolling jumps
    float scroll_min_time = 0.1f, scroll_max_time = 0.3f;
};

InterfaceStyle interface_style(bool reduced_motion);
// The spacing part of the style on the toolkit's own style record.
void apply_interface_style(ImGuiStyle& style, const InterfaceStyle& s);

}  // namespace brendosta::ui
