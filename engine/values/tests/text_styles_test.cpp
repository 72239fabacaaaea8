/*
 * Checks the edits and queries that work on whole text styles: the optional decoration look, the
 * choice of a style name in a new font family, the comparison texts of a layer, and the style in
 * force at each character. The tests build styles and text data in memory and compare results
 * exactly. Several reuse one style across steps, so each expectation rests on the edits before it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/values/text_styles.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(TextStyles, DecorationLookIsDroppedWhenAllDefault) {
    model::TextStyle style;
    set_decoration_metric(style, DecorationMetric::thickness, 2.0);
    ASSERT_TRUE(style.decoration_look);
    EXPECT_EQ(style.decoration_look->thickness, model::LineHeight(model::LineHeightPixels{2}));
    set_decoration_color(style, model::make_color(1, 0, 0, 1));
    set_decoration_metric(style, DecorationMetric::offset, -1.0);
    EXPECT_TRUE(style.decoration_look->color);
    // "auto" colour: none; then clearing the metrics leaves nothing of the look.
    set_decoration_color(style, std::nullopt);
    // Thickness is back to auto here, but the offset of -1 still differs from the default, so the
    // look has to stay until that is cleared too.
    set_decoration_metric(style, DecorationMetric::thickness, std::nullopt);
    EXPECT_TRUE(style.decoration_look);
    set_decoration_metric(style, DecorationMetric::offset, std::nullopt);
    EXPECT_FALSE(style.decoration_look);
    // A look with its own style stays when its metrics are cleared.
    model::DecorationLook wavy;
    wavy.style = model::DecorationStyle::wavy;
    style.decoration_look = wavy;
    // The colour was already unset, so this call changes nothing in the look. It still runs the
    // check that drops default looks, and the wavy style must hold the look in place.
    set_decoration_color(style, std::nullopt);
    ASSERT_TRUE(style.decoration_look);
    EXPECT_EQ(style.decoration_look->style, model::DecorationStyle::wavy);
}

TEST(TextStyles, NewFamilyPicksTheNearestWeight) {
    const std::vector<std::string> family = {"Regular", "Semibold", "Heavy"};
    model::TextStyle style;
    style.font_style = "Bold";
    // "Bold" is not in the list, so distances from 700 decide: "Regular" is 300 away, "Semibold"
    // 100 and "Heavy" 200.
    apply_font_family(style, "Other", family);
    EXPECT_EQ(style.font_family, "Other");
    EXPECT_EQ(style.font_style, "Semibold");  // 600 is nearer 700 than 900 is

    model::TextStyle axis;
    axis.font_style = "Light";
    // The axis outranks the name "Light" and is limited to 1000, so the heaviest style is the
    // nearest.
    axis.variations["wght"] = 1200;
    EXPECT_EQ(weight_text(axis), "1000");
    apply_font_family(axis, "Other", family);
    EXPECT_EQ(axis.font_style, "Heavy");

    model::TextStyle kept;
    kept.font_style = "Semibold";
    // An exact name match is kept without comparing weights.
    apply_font_family(kept, "Other", family);
    EXPECT_EQ(kept.font_style, "Semibold");
    kept.font_style = "Bold";
    // With no styles to choose from the style name stays as it was.
    apply_font_family(kept, "Empty", {});
    EXPECT_EQ(kept.font_style, "Bold");

    // Equal distance: the first of the list wins.
    model::TextStyle medium;
    medium.font_style = "Medium";  // 500
    // Both names are 100 away from 500. Listing the heavier one first shows that list order
    // decides, not the lower weight.
    const std::vector<std::string> tie = {"Semibold", "Regular"};
    apply_font_family(medium, "Tie", tie);
    EXPECT_EQ(medium.font_style, "Semibold");
}

TEST(TextStyles, TextCompareTextsJoinBaseAndRuns) {
    model::TextData data;
    data.characters = "abcd";
    data.style.font_size = 12;
    data.style.line_height = model::LineHeightPixels{18.5};
    model::TextStyle bold = data.style;
    bold.font_style = "Bold";
    bold.font_size = 14.25;
    bold.line_height = model::LineHeightPercent{150};
    bold.letter_spacing = model::LetterSpacingPixels{-0.5};
    // The run covers only "b", so the text has three stretches, yet the comparison texts have two
    // parts: one for the base style and one for the run.
    data.runs = {{1, 2, bold}};
    model::Node text = model::new_node(5, model::Text{data}, "t", 10, 10);
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontFamily), "Inter,Inter");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontStyle), "Regular,Bold");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontWeight), "400,700");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::fontSize), "12,14.25");
    EXPECT_EQ(text_compare_text(text, TextCompareProp::lineHeight), "Pixels(18.5),Percent(150)");
    // The base part shows the default letter spacing, which is held as 0 per cent.
    EXPECT_EQ(text_compare_text(text, TextCompareProp::letterSpacing), "Percent(0),Pixels(-0.5)");
    model::Node rect = model::new_node(6, model::Rectangle{}, "r", 10, 10);
    // A layer that is not text gives no value at all, which a caller can tell apart from an empty
    // text.
    EXPECT_EQ(text_compare_text(rect, TextCompareProp::fontSize), std::nullopt);
}

TEST(TextStyles, CharStylesFollowRunsElseTheBaseStyle) {
    model::TextData text;
    text.characters = "abcdef";
    text.style.font_size = 10;
    model::TextStyle big;
    big.font_size = 20;
    model::TextStyle bigger;
    bigger.font_size = 30;
    // Overlapping runs: the first that holds a position wins.
    text.runs = {{2, 4, big}, {3, 5, bigger}};
    // The range covers positions 1 to 5. Position 3 lies in both runs and takes 20 from the first;
    // position 4 takes 30; position 5 is back to the base size because run ends are exclusive.
    auto styles = char_styles_in_range(text, 1, 6);
    std::vector<double> sizes;
    for (const auto& s : styles)
        sizes.push_back(s.font_size);
    EXPECT_EQ(sizes, (std::vector<double>{10, 20, 20, 30, 10}));
    EXPECT_TRUE(char_styles_in_range(text, 3, 3).empty());
    text.runs.clear();
    for (const auto& s : char_styles_in_range(text, 0, 6))
        EXPECT_EQ(s, text.style);
}

}  // namespace
}  // namespace brendosta::engine
