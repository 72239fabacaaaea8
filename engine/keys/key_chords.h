#pragma once
// The keyboard vocabulary: key names, chord texts such as "Shift+Cmd+S" and the shortcut text users see.
// A chord is modifier words ("Ctrl", "Shift", "Alt" or "Option", "Cmd") and exactly one key joined by
// "+"; "Cmd" is the primary modifier (Command on macOS, Control elsewhere). A "+" key is written "Plus"
// or "Shift+=".

#include <optional>
#include <string>
#include <string_view>

namespace brendosta::engine {

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool cmd = false;
    bool ctrl = false;
    bool operator==(const KeyModifiers&) const = default;
};

struct ParsedKey {
    std::string key;  // canonical name
    bool implies_shift = false;
    bool operator==(const ParsedKey&) const = default;
};
struct ParsedChord {
    KeyModifiers modifiers;
    std::string key;
    bool operator==(const ParsedChord&) const = default;
};

// "Backspace" is "Delete", "?" is Shift with "/", any single character is itself; none for an unknown name.
std::optional<ParsedKey> parse_key(std::string_view name);
// None when a piece is empty or no key name, or when there are two keys or none.
std::optional<ParsedChord> parse_chord(std::string_view chord);
// "Ctrl+Alt+Shift+K" with `non_mac`, "⌃⌥⇧⌘K" on macOS.
std::string format_shortcut(std::string_view chord, bool non_mac);

}  // namespace brendosta::engine
