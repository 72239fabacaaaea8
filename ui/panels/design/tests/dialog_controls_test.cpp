#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/layers/layer_lists.h"
#include "json/value.h"
#include "model/node.h"
#include "ui/panels/design/dialog_controls.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using json::Json;

TEST(DialogControls, InterfaceScaleLabelsAndChecks) {
    EXPECT_EQ(ui_scale_label(1.1), "110%");
    EXPECT_EQ(ui_scale_label(0.75), "75%");
    EXPECT_EQ(ui_scale_label(2.0), "200%");
    EXPECT_EQ(ui_scale_label(5000), "100000%");
    EXPECT_TRUE(ui_scale_checked(1.1000004, 1.1));
    EXPECT_FALSE(ui_scale_checked(1.102, 1.1));
    EXPECT_FALSE(ui_scale_checked(std::numeric_limits<double>::quiet_NaN(), 1.0));
}

TEST(DialogControls, CreditsSortDirections) {
    for (std::size_t c : {0u, 8u, 9u})
        EXPECT_EQ(credits_sort_for(c), (CreditsSort{c, true}));
    for (std::size_t c = 1; c <= 7; ++c)
        EXPECT_EQ(credits_sort_for(c), (CreditsSort{c, false}));
}

TEST(DialogControls, LinkAndOffsetCommands) {
    EXPECT_EQ(link_command("  https://a.example/x \n"),
              (MenuCommand{"text.link", Json{{"url", "https://a.example/x"}}}));
    EXPECT_EQ(link_command(" \t "), std::nullopt);
    EXPECT_EQ(clamp_offset(250000), 100000);
    EXPECT_EQ(clamp_offset(-250000), -100000);
    EXPECT_EQ(clamp_offset(12.5), 12.5);
    EXPECT_EQ(offset_command(std::numeric_limits<double>::quiet_NaN()).params, (Json{{"offset", nullptr}}));
    EXPECT_EQ(nudge_params(1, std::numeric_limits<double>::infinity()),
              (Json{{"small", json::json_f64(1)}, {"big", nullptr}}));
}

TEST(DialogControls, RenamePieces) {
    std::string pattern = "Icon $n";
    append_rename_token(pattern, 2);  // after a placeholder, never trimmed
    EXPECT_EQ(pattern, "Icon $n$N");
    append_rename_token(pattern, 0);
    EXPECT_EQ(pattern, "Icon $n$N$&");
    EXPECT_FALSE(rename_requested(false, false, true));  // Enter while Rename is disabled
    EXPECT_FALSE(rename_requested(false, true, false));
    EXPECT_TRUE(rename_requested(true, false, true));
    EXPECT_TRUE(rename_requested(true, true, false));
    EXPECT_EQ(clamp_start_number(2.6), 3u);
    EXPECT_EQ(clamp_start_number(-4), 0u);
    EXPECT_EQ(clamp_start_number(5e6), 1000000u);
    EXPECT_TRUE(theme_selected("dark", "Dark"));
    EXPECT_FALSE(theme_selected("system", "Dark"));
}

TEST(DialogControls, TokenButtonAppendsAndGivesTheFocusBack) {
    testing::HeadlessUi h(600, 200);
    std::string pattern = "A";
    const ui_support::WidgetId field = ui_support::key_id("pattern_field");
    const auto draw = [&](ui_support::Ui& ui) { rename_token_buttons(ui, {0, 0, 600, 24}, pattern, field); };
    h.frame(draw);
    h.click(10, 12);  // "Current name", the first button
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
