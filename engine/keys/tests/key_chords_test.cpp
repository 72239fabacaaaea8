/*
 * Pins how key names, chords and shortcut labels are read and shown, with a table or list of
 * inputs per test. Names resolve to a key plus an implied Shift, chords gather modifiers around
 * exactly one key, and one chord is checked against its label on both platforms. Failures print
 * the input, and EXPECT_EQ lets the remaining cases run.
 */
#include <gtest/gtest.h>

#include "engine/keys/key_chords.h"

namespace brendosta::engine {
namespace {

TEST(ParseKey, NamesAndShiftedCharacters) {
    struct Case {
        const char* name;
        std::optional<ParsedKey> expected;
    };
    // Case matters for some names only: left is refused while Left gives ArrowLeft, yet tab and f5
    // pass through as written.
    const Case cases[] = {
        {"f5", ParsedKey{"f5", false}},
        {"F13", std::nullopt},
        {"\xC3\xA9", ParsedKey{"\xC3\xA9", false}},
        {"Backspace", ParsedKey{"Delete", false}},
        {"?", ParsedKey{"/", true}},
        {"+", ParsedKey{"=", true}},
        {"Plus", ParsedKey{"=", true}},
        {"left", std::nullopt},
        {"Left", ParsedKey{"ArrowLeft", false}},
        {"tab", ParsedKey{"tab", false}},
        {"", std::nullopt},
        {"k", ParsedKey{"k", false}},
        {"\xFF", std::nullopt},
        {"PageDownPageDownX", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_key(c.name), c.expected) << c.name;
}

TEST(ParseChord, ModifiersAndExactlyOneKey) {
    auto chord = [](bool shift, bool alt, bool cmd, bool ctrl, const char* key) {
        return ParsedChord{KeyModifiers{shift, alt, cmd, ctrl}, key};
    };
    EXPECT_EQ(parse_chord("Ctrl+Shift+?"), chord(true, false, false, true, "/"));
    EXPECT_EQ(parse_chord("Cmd+Plus"), chord(true, false, true, false, "="));
    EXPECT_EQ(parse_chord("K+Cmd"), chord(false, false, true, false, "K"));
    EXPECT_EQ(parse_chord("Option+Alt+Cmd+Cmd+\\"), chord(false, true, true, false, "\\"));
    // A plus sign separates parts, so Cmd++ fails and the key has to be spelled Plus. Modifier
    // names are case-sensitive.
    for (const char* invalid : {"Cmd++", "Cmd+K+L", "Cmd", "", "cmd+K", "Cmd+Nope"})
        EXPECT_EQ(parse_chord(invalid), std::nullopt) << invalid;
}

TEST(FormatShortcut, BothPlatforms) {
    struct Case {
        const char* chord;
        const char* non_mac;
        const char* mac;
    };
    // Off the Mac, Cmd shows as Ctrl, so Ctrl+Cmd+F collapses to one Ctrl. Labels may lack a key,
    // unlike parsed chords.
    const Case cases[] = {
        {"Shift+Cmd+S", "Ctrl+Shift+S", "\u21E7\u2318S"},
        {"Ctrl+Cmd+F", "Ctrl+F", "\u2303\u2318F"},
        {"Cmd+=", "Ctrl++", "\u2318+"},
        {"Shift+=", "+", "+"},
        {"Shift+Delete", "Shift+Backspace", "\u21E7\u232B"},
        {"Alt+Cmd+Enter", "Ctrl+Alt+Enter", "\u2325\u2318\u21B5"},
        {"PageDown", "PgDn", "\u21DF"},
        {"Ctrl+Alt+Shift+Cmd+K", "Ctrl+Alt+Shift+K", "\u2303\u2325\u21E7\u2318K"},
        {"Escape", "Esc", "Esc"},
        {"Shift+Tab", "Shift+Tab", "\u21E7\u21E5"},
        {"Alt+Shift", "Alt+Shift", "\u2325\u21E7"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_shortcut(c.chord, true), c.non_mac) << c.chord;
        EXPECT_EQ(format_shortcut(c.chord, false), c.mac) << c.chord;
    }
}

}  // namespace
}  // namespace brendosta::engine
