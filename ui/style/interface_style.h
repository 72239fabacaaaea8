#pragma once
// Small per-frame steps against the toolkit: the interface's spacing, text sizes and motion; the
// paste shortcuts the platform reports as a bare paste event instead of a key press.

#include <functional>
#include <optional>
#include <span>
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

// How long a scroll of `distance` points animates.
float scroll_animation_seconds(const InterfaceStyle& s, float distance);

struct PasteModifiers {
    bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
    bool operator==(const PasteModifiers&) const = default;
};

struct PasteWatchState {
    bool v_pressed = false;
    bool paste_handled = false;
    bool just_focused = false;
    PasteModifiers modifiers;
};

struct PasteWatchEvent {
    enum class Kind { modifiers, paste, key_v, key_paste_or_insert_release, focus_gained, focus_lost };
    Kind kind = Kind::modifiers;
    bool down = false;         // of a key
    PasteModifiers modifiers;  // of a modifier change or a key event
};

struct PasteWatchOutput {
    std::optional<std::string> pending_command;
    bool paste_seen = false;
};

// The command bound to V with the given modifiers (the shortcut table), none when unbound.
using CommandForV = std::function<std::optional<std::string>(const PasteModifiers&)>;

void paste_watch(PasteWatchState& state, std::span<const PasteWatchEvent> events,
                 const CommandForV& command_for_v, PasteWatchOutput& out);

}  // namespace brendosta::ui
