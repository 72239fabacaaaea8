/*
 * Checks the default table and its lookups through the public functions, on both platforms and in
 * both editing contexts. The runs helper reduces a lookup to the id it finds, so a case reads as
 * one press and one expected command. The expected values are tied to the real table, and the
 * label cases also to the menu and the command registry, so changing any of these can mean
 * changing the tests.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "engine/keys/key_bindings.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

std::optional<std::string_view> runs(bool non_mac, std::uint8_t context, std::string_view key,
                                     KeyModifiers m = {}) {
    const KeyBinding* b = command_for_key_chord(non_mac, context, key, m);
    return b ? std::optional<std::string_view>(b->id) : std::nullopt;
}

// The fields are in the order shift, alt, cmd, ctrl.
constexpr KeyModifiers kCmd{false, false, true, false};
constexpr KeyModifiers kCtrl{false, false, false, true};
constexpr KeyModifiers kShift{true, false, false, false};

TEST(KeyBindings, TableShape) {
    auto rows = default_key_bindings();
    // Adding or removing a row means changing this count.
    ASSERT_EQ(rows.size(), 151u);
    EXPECT_EQ(rows.front().id, "app.actions");
    EXPECT_EQ(rows.back().id, "proto.preview");
    EXPECT_EQ(shortcut_help_rows().size(), 23u);
    // The chords of both lists must parse, since chord_matches silently passes over one that does
    // not, and its shortcut would never fire.
    for (const KeyBinding& b : rows) {
        EXPECT_LE(b.group, 11) << b.id;
        EXPECT_FALSE(b.chords.empty()) << b.id;
        for (const auto* list : {&b.chords, &b.other_chords})
            for (std::string_view chord : *list)
                EXPECT_TRUE(parse_chord(chord)) << b.id << " " << chord;
    }
    EXPECT_EQ(shortcut_group_heading(0), "Essential");
    EXPECT_EQ(shortcut_group_heading(11), "Prototype");
}

TEST(KeyBindings, ContextsChooseBetweenRowsOfOneChord) {
    EXPECT_EQ(runs(false, 0, "K", kCmd), "app.actions");
    EXPECT_EQ(runs(true, 0, "k", kCtrl), "app.actions");
    // app.actions has the same chord but is for the canvas only.
    EXPECT_EQ(runs(true, 1, "K", kCmd), "text.link");
    EXPECT_EQ(runs(true, 0, "]", kCmd), "arrange.forward");
    EXPECT_EQ(runs(true, 1, "]", kCmd), "text.listIndent");
    EXPECT_EQ(runs(true, 0, "K"), "tool.scale");
    // tool.scale is a canvas row, so the plain letter finds nothing while text is edited.
    EXPECT_EQ(runs(true, 1, "K"), std::nullopt);
    EXPECT_EQ(runs(true, 1, "S", kCmd), "file.save");  // a row for any context
}

TEST(KeyBindings, PlatformChordsReplaceThePrimaryOnes) {
    EXPECT_EQ(runs(true, 0, "F11"), "view.fullscreen");
    // Off macOS both modifiers count as one, so this press equals Cmd+F; view.fullscreen stands
    // higher but answers only to F11 here.
    EXPECT_EQ(runs(true, 0, "F", KeyModifiers{false, false, true, true}), "edit.findReplace");
    EXPECT_EQ(runs(false, 0, "F", KeyModifiers{false, false, true, true}), "view.fullscreen");
    // edit.pickColor stands higher with Ctrl+C, but its second list leaves that chord out.
    EXPECT_EQ(runs(true, 0, "C", kCtrl), "edit.copy");
    EXPECT_EQ(runs(false, 0, "C", kCtrl), "edit.pickColor");
    EXPECT_EQ(runs(true, 0, "I"), "edit.pickColor");
}

TEST(KeyBindings, ShiftImpliedByTheKeyAndBackspace) {
    EXPECT_EQ(runs(true, 0, "+"), "view.zoomIn");
    EXPECT_EQ(runs(true, 0, "+", kShift), "view.zoomIn");
    // Every chord of view.zoomIn needs Cmd or Shift.
    EXPECT_EQ(runs(true, 0, "="), std::nullopt);
    EXPECT_EQ(runs(true, 0, "=", kCtrl), "view.zoomIn");
    EXPECT_EQ(runs(false, 0, "=", kCmd), "view.zoomIn");
    EXPECT_EQ(runs(true, 0, "Backspace"), "edit.delete");
    EXPECT_EQ(runs(true, 0, "Backspace", kShift), "vector.deleteHeal");
    EXPECT_EQ(runs(true, 0, "?", KeyModifiers{false, false, false, true}), "help.shortcuts");
    EXPECT_EQ(runs(true, 0, "no such key"), std::nullopt);
}

TEST(KeyBindings, ShortcutOfACommand) {
    // Two rows carry this id; the upper one decides.
    EXPECT_EQ(shortcut_for("view.assets", true), "Alt+2");
    EXPECT_EQ(shortcut_for("plugins.runLast", true), "Ctrl+Alt+Shift+P");
    EXPECT_EQ(shortcut_for("plugins.runLast", false), "Alt+Cmd+P");
    EXPECT_EQ(shortcut_for("view.fullscreen", true), "F11");
    EXPECT_EQ(shortcut_for("view.zoomIn", true), "Cmd+=");
    EXPECT_EQ(shortcut_for("view.get", true), std::nullopt);
    // Cmd stays in the stored chord on both platforms and becomes Ctrl only when formatted.
    EXPECT_EQ(format_shortcut(*shortcut_for("file.saveAs", true), true), "Ctrl+Shift+S");
}

TEST(KeyBindings, LabelsComeFromTheRowTheMenuTheCommandOrTheId) {
    const auto rows = default_key_bindings();
    auto row_for = [&](std::string_view id) -> const KeyBinding& {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const KeyBinding& b) { return b.id == id; });
        EXPECT_NE(it, rows.end()) << id;
        return *it;
    };
    // The binding is held by value, so a hand-made row can stand beside copies from the table.
    struct Case {
        KeyBinding binding;
        std::string_view label;
    };
    const Case cases[] = {
        // The row's own label wins over the menu's "Actions".
        {row_for("app.actions"), "Actions\u2026"},
        // The menu's wording, not the registered title "Open".
        {row_for("file.open"), "Open\u2026"},
        {row_for("view.outlines"), "Show outlines"},
        // No menu row: the registered title.
        {row_for("collab.cursorChat"), "Cursor chat"},
        {KeyBinding{"no.such", "", {"X"}, {}, 0, BindingContext::canvas}, "no.such"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(binding_label(c.binding), c.label) << c.binding.id;
}

}  // namespace
}  // namespace brendosta::engine
