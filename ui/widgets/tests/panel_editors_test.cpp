/*
 * Checks search matching, the sort menu, two toggles and the translation lookups, mostly by
 * comparing returned values or what a headless UI painted and stored. The menu and toggle tests
 * draw a frame, send a click or a move and draw again before looking at the result, since a widget
 * handles input while it is being drawn. The translation test works on one installed table that
 * outlives it, so its fixture empties the table afterwards.
 */
#include "ui/widgets/panel_editors.h"

#include <gtest/gtest.h>

#include "ui/menus/palette_lookup.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

// An empty filter lets any kind through, as "all" does, and an empty query matches even empty
// texts. The two texts are lowered before the comparison, beyond ASCII too: "été" finds "ÉTÉ".
TEST(SearchMatches, KindFilterThenQueryInEitherText) {
    struct Case {
        std::string_view filter, query, kind, first, second;
        bool matches;
    };
    const Case cases[] = {
        {"all", "", "frame", "Anything", "", true},
        {"", "", "frame", "", "", true},
        {"text", "", "frame", "Anything", "", false},
        {"frame", "card", "frame", "Product Card", "", true},
        {"all", "card", "frame", "Header", "the card row", true},
        {"all", "card", "frame", "Header", "Footer", false},
        {"all", "Card", "frame", "Card", "Card", false},  // the query is compared as given
        {"all", "\u00e9t\u00e9", "frame", "\u00c9T\u00c9", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search_matches(c.filter, c.query, c.kind, c.first, c.second), c.matches) << c.query;
    // The palette lowers what the user typed before asking.
    EXPECT_TRUE(search_matches_either("Card", "Product card", ""));
}

// The sort menu's rows top-down (22-point headings, 26-point rows), clicking the row at `y`.
std::pair<std::vector<std::string>, std::optional<SortChoice>> sort_menu_click(SortChoice current, bool dates,
                                                                               std::optional<float> y) {
    testing::HeadlessUi h;
    std::optional<SortChoice> action;
    auto draw = [&](ui_support::Ui& ui) {
        sort_menu(ui, SortMenuArgs{ui.tokens()[6], dates, current, &action});
    };
    h.frame(draw);
    // The rows are read before the click, so they show the menu as it opens with `current`; the
    // action comes from the frames after the click.
    std::vector<std::string> rows;
    for (const PaintShape* g : h.painter.of_kind(PaintShape::Kind::galley))
        rows.push_back(g->text);
    if (y) {
        h.click(20, *y);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
    }
    return {rows, action};
}

TEST(SortMenu, KeysAndOrderWithTheirNaturalDirections) {
    // The heading ends at 22 and each row takes 26, so the second row spans 48 to 74 and 61 is its
    // middle. For "Z to A", two rows end at 74, the second heading at 96 and "A to Z" at 122,
    // which puts the middle at 135.
    const auto [rows, none] = sort_menu_click({SortKey::alphabetical, false}, false, std::nullopt);
    EXPECT_EQ(rows, (std::vector<std::string>{"Sort by", "\u2713 Alphabetical", "    Last modified", "Order",
                                              "\u2713 A to Z", "    Z to A"}));
    EXPECT_FALSE(none);
    // "Last modified" from Name A to Z: newest first.
    EXPECT_EQ(sort_menu_click({SortKey::alphabetical, false}, false, 22 + 26 + 13).second,
              (SortChoice{SortKey::last_modified, true}));
    // "Z to A" keeps the key.
    EXPECT_EQ(sort_menu_click({SortKey::alphabetical, false}, false, 22 + 2 * 26 + 22 + 26 + 13).second,
              (SortChoice{SortKey::alphabetical, true}));
    // With dates on, "Date created" becomes the second row, so the same 61 now picks it, with
    // newest first.
    const auto [dated, picked] = sort_menu_click({SortKey::last_modified, true}, true, 22 + 26 + 13);
    EXPECT_EQ(dated, (std::vector<std::string>{"Sort by", "    Alphabetical", "    Date created",
                                               "\u2713 Last modified", "Order", "    Oldest first",
                                               "\u2713 Newest first"}));
    EXPECT_EQ(picked, (SortChoice{SortKey::date_created, true}));
    EXPECT_EQ(natural_sort(SortKey::alphabetical), (SortChoice{SortKey::alphabetical, false}));
}

TEST(IndividualPadding, OneFlipPerClickSharedByEveryone) {
    testing::HeadlessUi h;
    auto draw = [&](ui_support::Ui& ui) {
        individual_padding_toggle(ui, individual_padding_flag(ui.memory()));
    };
    h.frame(draw);
    EXPECT_FALSE(individual_padding_flag(h.memory));
    // The second click on the same spot must undo the first. The flag is read from the UI's
    // memory, where the toggle keeps it.
    for (bool expected : {true, false}) {
        h.click(12, 12);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        EXPECT_EQ(individual_padding_flag(h.memory), expected);
    }
}

TEST(ValueOrExpression, TheTooltipSaysWhatAClickDoes) {
    for (const bool expression : {false, true}) {
        // Each state gets its own UI, so a tooltip from the first pass cannot satisfy the second.
        testing::HeadlessUi h;
        std::optional<std::pair<ui_support::WidgetId, std::string>> tip;
        auto draw = [&](ui_support::Ui& ui) {
            value_or_expression_toggle(ui, ui_support::key_id("value_or_expression"), expression);
            tip = ui.tooltip();
        };
        h.frame(draw);
        h.move(12, 12);
        h.frame(draw);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->second, expression ? "Use a fixed value" : "Use an expression, e.g. count + 1");
    }
}

class Translations : public ::testing::Test {
  protected:
    void TearDown() override { install_translations({}); }
};

TEST_F(Translations, LookupPluralsAndPlaceholders) {
    // With no table installed, a lookup gives back the text it was asked for.
    EXPECT_EQ(tr("Cancel"), "Cancel");
    EXPECT_EQ(tr_owned("Cancel"), "Cancel");
    // The singular form is for 1 alone; 0 takes the plural.
    for (const auto& [n, text] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, "0 layers"}, {1, "1 layer"}, {2, "2 layers"}, {5, "5 layers"}})
        EXPECT_EQ(tr_plural("{n} layer", "{n} layers", n), text);
    EXPECT_EQ(tr_format("Delete \u201c{name}\u201d?", {{"name", "Card"}}), "Delete \u201cCard\u201d?");
    // A name without a value, empty braces and an unclosed brace stay in the text as written.
    EXPECT_EQ(format_placeholders("{a} {missing} {} {b", {{"a", "x"}}), "x {missing} {} {b");
    EXPECT_EQ(format_placeholders("{{a}}", {{"a", "x"}}), "{x}");
    install_translations({{"Cancel", "Abbrechen"}, {"{n} layer", "{n} Ebene"}, {"{n} layers", "{n} Ebenen"}});
    EXPECT_EQ(tr("Cancel"), "Abbrechen");
    // The lookup uses the text with `{n}` still in it, and the number goes into the translation.
    EXPECT_EQ(tr_plural("{n} layer", "{n} layers", 5), "5 Ebenen");
    EXPECT_EQ(tr_plural("{n} layer", "{n} layers", 1), "1 Ebene");
}

}  // namespace
}  // namespace brendosta::ui
