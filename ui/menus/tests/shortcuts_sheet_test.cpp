/*
 * Checks which entries the shortcuts sheet yields for a search text, a section and a key style,
 * then how the sheet is laid out and scrolled. The list tests fill a ShortcutsSheetState and read
 * back shortcut_sheet_entries, where an entry without a binding is a gesture. The drawing and
 * wheel tests also need an AppState with shortcuts_shown set and a ShortcutsSheetHost, whose
 * first_row carries the scroll position from one input call to the next.
 */
#include "ui/menus/shortcuts_sheet.h"

#include <gtest/gtest.h>

#include "ui/menus/tests/menus_fixture.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

TEST(ShortcutsSheet, PresentingListsTheSixGesturesAfterTheMatchingBindings) {
    ShortcutsSheetState s;
    // The spaces around the word belong to the test: six gestures must still be found, so the
    // query has to match as if trimmed.
    s.search = "  Presenting ";
    s.section = 4;  // ignored while searching
    const std::vector<SheetEntry> entries = shortcut_sheet_entries(s);
    std::size_t gestures = 0;
    bool gesture_seen = false;
    for (const SheetEntry& e : entries) {
        // Once a gesture has been seen, a later binding fails the test, which pins the order
        // without naming the bindings.
        if (!e.binding) {
            ++gestures;
            gesture_seen = true;
            EXPECT_TRUE(e.english.starts_with("Presenting")) << e.english;
        } else {
            EXPECT_FALSE(gesture_seen) << "a binding after the gestures: " << e.english;
        }
    }
    EXPECT_EQ(gestures, 6u);
}

TEST(ShortcutsSheet, TheSectionFiltersOnlyWithoutAQuery) {
    ShortcutsSheetState s;
    s.section = 11;
    for (const SheetEntry& e : shortcut_sheet_entries(s))
        if (e.binding) {
            EXPECT_EQ(e.binding->group, 11);
        }
    s.search = "zoom";
    // One match outside group 11 is enough to show that the query searches past the chosen
    // section.
    bool other = false;
    for (const SheetEntry& e : shortcut_sheet_entries(s))
        other = other || (e.binding && e.binding->group != 11);
    EXPECT_TRUE(other);
}

TEST(ShortcutsSheet, KeyStyleWritesGestureKeys) {
    ShortcutsSheetState s;
    s.search = "deep select";
    s.key_style = true;
    std::vector<SheetEntry> entries = shortcut_sheet_entries(s);
    ASSERT_FALSE(entries.empty());
    // back() is the gesture because gestures follow the bindings in the list.
    EXPECT_EQ(entries.back().keys, std::vector<std::string>{"Ctrl+click"});
    s.key_style = false;
    entries = shortcut_sheet_entries(s);
    EXPECT_EQ(entries.back().keys, std::vector<std::string>{"⌘ click"});
}

TEST(ShortcutsSheet, TwoChordsThatPrintAlikeShowOnce) {
    engine::KeyBinding b;
    b.id = "view.zoomIn";
    // The first two chords print alike and give one entry. Cmd+Z in third place does not move up
    // to fill the gap, just as Cmd+X is left out below.
    b.chords = {"Cmd+Equals", "Cmd+Equals", "Cmd+Z"};
    EXPECT_EQ(sheet_binding_keys(b, true), std::vector<std::string>{"Ctrl+Equals"});
    b.chords = {"Cmd+Equals", "Cmd+Z", "Cmd+X"};
    EXPECT_EQ(sheet_binding_keys(b, true), (std::vector<std::string>{"Ctrl+Equals", "Ctrl+Z"}));
}

TEST(ShortcutsSheet, AnEnglishWordFindsATranslatedLabel) {
    install_translations({{"Deep select", "Tief auswählen"}});
    ShortcutsSheetState s;
    s.search = "deep";
    const std::vector<SheetEntry> entries = shortcut_sheet_entries(s);
    // Reset before the assertions, since a failed ASSERT leaves the test at once and would keep
    // the German text installed for later tests. The entries built above hold on to their
    // translated label.
    install_translations({});
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().label, "Tief auswählen");
}

TEST(ShortcutsSheet, TheListKeepsItsHeight) {
    EXPECT_EQ(shortcut_sheet_rows(), 9u);
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.shortcuts_shown = true;
    ShortcutsSheetHost host;
    MenuInput in;
    in.window_width = 1200;
    in.window_height = 800;
    // Gives the lowest edge of the drawn text; other steps are skipped, so a background or frame
    // cannot hide a change in the list.
    auto list_bottom = [&] {
        float bottom = 0;
        for (const MenuDrawStep& st : shortcuts_sheet_drawing(app, host, in, testing::kMeasure))
            if (st.kind == MenuDrawStep::Kind::text) bottom = std::max(bottom, st.rect.y1);
        return bottom;
    };
    host.state.search = "qqqqqq";
    const float none = list_bottom();
    host.state.search = "";
    host.state.section = 2;
    const float full = list_bottom();
    // "No shortcuts match" sits in the middle of the same list area the full grid fills.
    const MenuRect area = shortcuts_sheet_area(1200, 800);
    EXPECT_LT(none, area.y1);
    EXPECT_LT(full, area.y1);
    EXPECT_GT(full, none);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(ShortcutsSheet, TheWheelScrollsAListLongerThanItsHeight) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.shortcuts_shown = true;
    ShortcutsSheetHost host;
    host.state.search = "e";  // far more than nine rows
    // The list must be long enough to have three rows to scroll past.
    ASSERT_GT(shortcut_sheet_entries(host.state).size(), 27u * 2);
    const MenuRect area = shortcuts_sheet_area(1200, 800);
    MenuInput in;
    in.window_width = 1200;
    in.window_height = 800;
    in.x = (area.x0 + area.x1) / 2;
    in.y = area.y1 - 40;
    shortcuts_sheet_input(app, host, in, {}, testing::kMeasure);
    EXPECT_EQ(host.first_row, 0u);
    // A negative wheel moves down the list: three row heights bring row 3 to the top.
    in.wheel_y = -3 * kSheetRowHeight;
    shortcuts_sheet_input(app, host, in, {}, testing::kMeasure);
    EXPECT_EQ(host.first_row, 3u);
    // A hundred rows up from row 3 must stop at row 0.
    in.wheel_y = 100 * kSheetRowHeight;
    shortcuts_sheet_input(app, host, in, {}, testing::kMeasure);
    EXPECT_EQ(host.first_row, 0u);
    EXPECT_TRUE(app.shortcuts_shown);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(ShortcutsSheet, WidthFollowsTheWindowWithinItsBoundsAtTheBottomCentre) {
    // 1920 is held at the upper bound of 1040 and 400 at the lower bound of 480, even though that
    // is wider than the window; in between, 800 gives 800 - 48 = 752.
    EXPECT_FLOAT_EQ(shortcuts_window_width(1920), 1040);
    EXPECT_FLOAT_EQ(shortcuts_window_width(400), 480);
    EXPECT_FLOAT_EQ(shortcuts_window_width(800), 752);
    const MenuRect a = shortcuts_sheet_area(1920, 1080);
    // Centred: (1920 - 1040) / 2 = 440.
    EXPECT_FLOAT_EQ(a.x0, 440);
    EXPECT_FLOAT_EQ(a.y1, 1080 - 16);
}

}  // namespace
}  // namespace brendosta::ui
