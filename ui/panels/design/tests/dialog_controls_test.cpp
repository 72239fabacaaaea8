
/*
 * Drives the design panel's dialog and search widgets through a headless UI, and tests the token
 * append directly as a plain string edit. The interactive cases draw one frame, send a click, key
 * or text, then draw more frames before checking the string that the widget edits in place.
 */
#include <gtest/gtest.h>

#include "engine/layers/layer_lists.h"
#include "model/node.h"
#include "ui/panels/design/dialog_controls.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

TEST(DialogControls, RenameTokensAppendWithoutTrimming) {
    std::string pattern = "Icon $n";
    append_rename_token(pattern, 2);  // after a placeholder, never trimmed
    EXPECT_EQ(pattern, "Icon $n$N");
    append_rename_token(pattern, 0);
    EXPECT_EQ(pattern, "Icon $n$N$&");
}

TEST(DialogControls, TokenButtonAppendsAndGivesTheFocusBack) {
    testing::HeadlessUi h(600, 200);
    std::string pattern = "A";
    const ui_support::WidgetId field = ui_support::key_id("pattern_field");
    const auto draw = [&](ui_support::Ui& ui) { rename_token_buttons(ui, {0, 0, 600, 24}, pattern, field); };
    h.frame(draw);
    h.click(10, 12);  // "Current name", the first button
    // The same lambda redraws the buttons over the same string, so one click must append once: "A"
    // becomes "A$&", not "A$&$&".
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(pattern, "A$&");
    EXPECT_EQ(h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus")), field);
}

TEST(HomeSearch, EscapeEmptiesTheFocusedField) {
    testing::HeadlessUi h(600, 200);
    std::string query;
    const auto draw = [&](ui_support::Ui& ui) { home_search_field(ui, {10, 10, 310, 34}, query); };
    h.frame(draw);
    h.click(100, 20);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // The click at (100, 20) falls inside the field and focuses it, so the typed text has
    // somewhere to go.
    h.type("logo");
    for (int i = 0; i < 2; ++i)
        h.frame(draw);
    EXPECT_EQ(query, "logo");
    h.key("Escape");
    for (int i = 0; i < 2; ++i)
        h.frame(draw);
    EXPECT_EQ(query, "");
}

}  // namespace
}  // namespace brendosta::ui
