#pragma once
// The default key bindings, compiled in: which command a key press runs in which editing context, and
// which shortcut a command shows. Lookups walk the table from the top and the first hit wins, so one id
// may have several rows and one chord may run different commands on the canvas and while editing text.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keys/key_chords.h"

namespace brendosta::engine {

enum class BindingContext : std::uint8_t { canvas = 0, text_editing = 1, any = 2 };

struct KeyBinding {
    std::string_view id;
    std::string_view label;                      // empty: the menu's or the command's own label
    std::vector<std::string_view> chords;        // macOS conventions
    std::vector<std::string_view> other_chords;  // when non-empty, these instead elsewhere
    std::uint8_t group = 0;                      // heading of the shortcut reference, 0..11
    BindingContext context = BindingContext::canvas;
};

// Gestures without a command, listed in the shortcut reference beside the bindings.
struct ShortcutHelpRow {
    std::string_view description;
    std::string_view mac_text;
    std::uint8_t group = 0;
    std::string_view other_text;
};

std::span<const KeyBinding> default_key_bindings();
std::span<const ShortcutHelpRow> shortcut_help_rows();
// "Essential", "Tools", … "Prototype", by group number.
std::string_view shortcut_group_heading(std::uint8_t group);

// The chords a row answers to on the platform.
const std::vector<std::string_view>& platform_chords(const KeyBinding& binding, bool non_mac);

// `context` 0 on the canvas, 1 while a text layer is edited; `key` any name parse_key accepts.
const KeyBinding* command_for_key_chord(bool non_mac, std::uint8_t context, std::string_view key,
                                        const KeyModifiers& modifiers);

// The first chord of the first row for the id that has chords on the platform, in chord notation (not yet
// formatted for display).
std::optional<std::string_view> shortcut_for(std::string_view id, bool non_mac);

// The row's own label, else the label of the menu row for the id, else the registered command's title,
// else the id.
std::string binding_label(const KeyBinding& binding);

}  // namespace brendosta::engine
