/*
 * Turns key names and chord texts into one canonical form, and chords into the text shown to
 * users. parse_chord splits a text with pieces, takes the modifier words out and gives the one
 * remaining piece to parse_key, which maps aliases and shifted characters to a base key plus
 * Shift. This lets a chord and a key press that are written differently compare equal.
 * format_shortcut shares the splitting but not parse_key, so it shows key names it has no symbol
 * for as they are.
 */
#include "engine/keys/key_chords.h"

#include <array>
#include <utility>
#include <vector>

#include "base/ascii.h"

namespace brendosta::engine {
namespace {

// The shift flag is set for names of characters typed with Shift: Plus becomes the = key with
// Shift, Colon the ; key with Shift.
struct NamedKey {
    std::string_view name;
    std::string_view key;
    bool shift;
};

// Case-sensitive spellings.
constexpr std::array<NamedKey, 33> kExactNames = {{
    {"Up", "ArrowUp", false},
    {"Del", "Delete", false},
    {"Esc", "Escape", false},
    {"Plus", "=", true},
    {"Pipe", "\\", true},
    {"Left", "ArrowLeft", false},
    {"Down", "ArrowDown", false},
    {"Colon", ";", true},
    {"Minus", "-", false},
    {"Quote", "'", false},
    {"Comma", ",", false},
    {"Slash", "/", false},
    {"Enter", "Enter", false},
    {"Right", "ArrowRight", false},
    {"Equals", "=", false},
    {"Period", ".", false},
    {"Delete", "Delete", false},
    {"Return", "Enter", false},
    {"Escape", "Escape", false},
    {"ArrowUp", "ArrowUp", false},
    {"Backtick", "`", false},
    {"Backslash", "\\", false},
    {"Semicolon", ";", false},
    {"Backspace", "Delete", false},
    {"ArrowLeft", "ArrowLeft", false},
    {"ArrowDown", "ArrowDown", false},
    {"ArrowRight", "ArrowRight", false},
    {"OpenBracket", "[", false},
    {"Questionmark", "/", true},
    {"CloseBracket", "]", false},
    {"Exclamationmark", "1", true},
    {"OpenCurlyBracket", "[", true},
    {"CloseCurlyBracket", "]", true},
}};

// The shifted punctuation of a US keyboard and the key under it.
constexpr std::array<std::pair<char, char>, 11> kShifted = {{{'!', '1'},
                                                             {'"', '\''},
                                                             {'+', '='},
                                                             {':', ';'},
                                                             {'<', ','},
                                                             {'>', '.'},
                                                             {'?', '/'},
                                                             {'_', '-'},
                                                             {'{', '['},
                                                             {'|', '\\'},
                                                             {'}', ']'}}};

// Whether the text is exactly one well-formed UTF-8 scalar value.
bool one_scalar(std::string_view t) {
    if (t.empty()) return false;
    const auto b0 = static_cast<unsigned char>(t[0]);
    // The first byte gives the length; 0 marks a byte that cannot start a character, such as 0x80.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || t.size() != len) return false;
    std::uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest value each length may hold, indexed by length. It rejects overlong forms: the
    // bytes C0 AF decode to 0x2F, below the 0x80 that two bytes need.
    constexpr std::array<std::uint32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Case is ignored here, unlike in kExactNames, and parse_key keeps the caller's spelling, so
// compare such keys without regard to case.
bool named_key(std::string_view t) {
    for (std::string_view n : {"Tab", "Space", "PageUp", "PageDown", "Home", "End"})
        if (base::ascii_iequal(t, n)) return true;
    for (std::string_view n : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"})
        if (base::ascii_iequal(t, n)) return true;
    return false;
}

// Empty pieces are kept, so Ctrl++ gives Ctrl and two empty pieces, and parse_chord refuses it.
// The views point into the chord's text, which must outlive them.
std::vector<std::string_view> pieces(std::string_view chord) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t plus = chord.find('+', start);
        if (plus == std::string_view::npos) {
            out.push_back(chord.substr(start));
            return out;
        }
        out.push_back(chord.substr(start, plus - start));
        start = plus + 1;
    }
}

// Sets the flag of a modifier word; false for any other piece.
bool modifier_word(std::string_view piece, KeyModifiers& m) {
    // The words are case-sensitive: ctrl is no modifier here, and parse_key then refuses it as a
    // key.
    if (piece == "Ctrl") return m.ctrl = true;
    if (piece == "Shift") return m.shift = true;
    if (piece == "Alt" || piece == "Option") return m.alt = true;
    if (piece == "Cmd") return m.cmd = true;
    return false;
}

}  // namespace

std::optional<ParsedKey> parse_key(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const NamedKey& k : kExactNames)
        if (name == k.name) return ParsedKey{std::string(k.key), k.shift};
    // This must come before one_scalar, which would accept + as a key of its own without Shift.
    if (name.size() == 1) {
        for (auto [shifted, key] : kShifted)
            if (name[0] == shifted) return ParsedKey{std::string(1, key), true};
    }
    if (one_scalar(name)) return ParsedKey{std::string(name), false};
    if (name.size() > 15) return std::nullopt;
    if (named_key(name)) return ParsedKey{std::string(name), false};
    return std::nullopt;
}

// Pieces may come in any order, and a repeated modifier changes nothing.
std::optional<ParsedChord> parse_chord(std::string_view chord) {
    ParsedChord out;
    bool have_key = false;
    for (std::string_view piece : pieces(chord)) {
        if (modifier_word(piece, out.modifiers)) continue;
        if (have_key) return std::nullopt;
        auto key = parse_key(piece);
        if (!key) return std::nullopt;
        out.key = std::move(key->key);
        // Ctrl+? and Ctrl+Shift+/ thus parse to the same chord.
        out.modifiers.shift = out.modifiers.shift || key->implies_shift;
        have_key = true;
    }
    if (!have_key) return std::nullopt;
    return out;
}

// Does not validate the chord; if it holds several keys, the last one is shown.
std::string format_shortcut(std::string_view chord, bool non_mac) {
    if (chord.empty()) return {};
    KeyModifiers m;
    std::string key;
    for (std::string_view piece : pieces(chord))
        if (!modifier_word(piece, m)) key = std::string(piece);
    // Shift is dropped because + already implies it, so Shift+= is shown as a plain +.
    if (key == "=") {
        key = "+";
        m.shift = false;
    } else if (key == "Escape") {
        key = "Esc";
    } else if (key == "ArrowUp") {
        key = "\u2191";
    } else if (key == "ArrowDown") {
        key = "\u2193";
    } else if (key == "ArrowLeft") {
        key = "\u2190";
    } else if (key == "ArrowRight") {
        key = "\u2192";
    } else if (key == "Tab") {
        key = non_mac ? "Tab" : "\u21E5";
    } else if (key == "Enter") {
        key = non_mac ? "Enter" : "\u21B5";
    } else if (key == "Delete") {
        key = non_mac ? "Backspace" : "\u232B";
    } else if (key == "PageUp") {
        key = non_mac ? "PgUp" : "\u21DE";
    } else if (key == "PageDown") {
        key = non_mac ? "PgDn" : "\u21DF";
    }
    std::string out;
    if (non_mac) {
        auto add = [&](std::string_view part) {
            if (!out.empty()) out += '+';
            out += part;
        };
        // Ctrl and Cmd share one word, so Ctrl+Cmd+M reads Ctrl+M and Shift+Cmd+S reads
        // Ctrl+Shift+S.
        if (m.ctrl || m.cmd) add("Ctrl");
        if (m.alt) add("Alt");
        if (m.shift) add("Shift");
        if (!key.empty()) add(key);
        return out;
    }
    // The order of the symbols is fixed whatever order the chord uses, with no separator:
    // Shift+Cmd+S reads ⇧⌘S.
    if (m.ctrl) out += "\u2303";
    if (m.alt) out += "\u2325";
    if (m.shift) out += "\u21E7";
    if (m.cmd) out += "\u2318";
    return out + key;
}

}  // namespace brendosta::engine
