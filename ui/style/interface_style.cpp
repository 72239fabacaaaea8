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

float scroll_animation_seconds(const InterfaceStyle& s, float distance) {
    if (!(s.scroll_max_time > 0) || std::isinf(s.scroll_speed)) return 0;
    return std::clamp(std::abs(distance) / s.scroll_speed, s.scroll_min_time, s.scroll_max_time);
}

void paste_watch(PasteWatchState& state, std::span<const PasteWatchEvent> events,
                 const CommandForV& command_for_v, PasteWatchOutput& out) {
    using K = PasteWatchEvent::Kind;
    for (const PasteWatchEvent& e : events) {
        switch (e.kind) {
            case K::modifiers:
                state.modifiers = e.modifiers;
                break;
            case K::paste: {
                if (state.modifiers.command) {
                    const std::optional<std::string> cmd =
                        command_for_v ? command_for_v(state.modifiers) : std::nullopt;
                    if (cmd && *cmd == "edit.paste") {
                        state.paste_handled = true;
                        break;
                    }
                    out.paste_seen = true;
                    if (!state.v_pressed && !state.paste_handled && !out.pending_command)
                        out.pending_command = cmd;
                } else {
                    out.paste_seen = true;
                }
                state.paste_handled = true;
                break;
            }
            case K::key_v:
                if (e.down) {
                    state.v_pressed = true;
                } else {
                    if (!state.v_pressed && !state.paste_handled &&
                        (e.modifiers.command || !state.just_focused) && !out.pending_command) {
                        PasteModifiers m = e.modifiers;
                        m.command = true;
                        if (command_for_v) out.pending_command = command_for_v(m);
                    }
                    state.v_pressed = state.paste_handled = state.just_focused = false;
                }
                break;
            case K::key_paste_or_insert_release:
                state.paste_handled = false;
                break;
            case K::focus_gained:
                state.just_focused = true;
                break;
            case K::focus_lost:
                state.v_pressed = state.paste_handled = false;
                state.modifiers = {};
                break;
        }
    }
}

}  // namespace brendosta::ui
