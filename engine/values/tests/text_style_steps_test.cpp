/*
 * Checks the single-step edits of a character style, mostly by running tables of start values
 * through one step and comparing the result exactly. The size, line-height and weight-step tables
 * give each step a fresh or copied style, so one case cannot affect the next. The tracking, toggle
 * and variation tests chain calls on a single style instead, so their statements depend on the
 * order they stand in. Many of the chosen values sit at a limit or a band edge, where a changed
 * comparison would show first.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/values/text_style_steps.h"

namespace brendosta::engine {
namespace {

model::TextStyle style(double size, model::LineHeight lh = model::LineHeightAuto{}) {
    model::TextStyle s;
    s.font_size = size;
    s.line_height = lh;
    return s;
}

// std::get throws when the line height is not held in pixels, so a step that left auto or per cent
// in place fails the test as well.
double pixels(const model::TextStyle& s) {
    return std::get<model::LineHeightPixels>(s.line_height).value;
}

TEST(TextStyleSteps, FontSize) {
    // The cap applies after the addition, so a size already over it comes down: 6000 + 1 becomes
    // 5000.
    const std::pair<double, double> up[] = {{12, 13}, {5000, 5000}, {6000, 5000}};
    for (auto [from, to] : up) {
        auto s = style(from);
        font_size_up(s);
        EXPECT_EQ(s.font_size, to) << from;
    }
    // 1.5 - 1 gives 0.5, which is raised to the lower limit of 1.
    const std::pair<double, double> down[] = {{12, 11}, {1.5, 1}, {1, 1}};
    for (auto [from, to] : down) {
        auto s = style(from);
        font_size_down(s);
        EXPECT_EQ(s.font_size, to) << from;
    }
}

TEST(TextStyleSteps, LineHeight) {
    struct Case {
        model::TextStyle s;
        double up, down;
    };
    // Both steps start from the rounded pixel value and leave pixels behind, whatever unit the
    // case began with. From 0 the down step stays at 0.
    const Case cases[] = {
        {style(12), 16, 14},                                       // auto: 14.52 rounds to 15
        {style(10, model::LineHeightPercent{150}), 16, 14},        // 15
        {style(10, model::LineHeightPixels{-3}), 1, 0},            // negative counts 0
        {style(10, model::LineHeightPixels{std::nan("")}), 1, 0},  // NaN counts 0
    };
    for (const Case& c : cases) {
        auto a = c.s;
        line_height_up(a);
        EXPECT_EQ(pixels(a), c.up);
        auto b = c.s;
        line_height_down(b);
        EXPECT_EQ(pixels(b), c.down);
    }
}

TEST(TextStyleSteps, Tracking) {
    auto s = style(0.5);
    s.letter_spacing = model::LetterSpacingPixels{2};
    EXPECT_EQ(letter_spacing_percent(s), 200);  // divided by 1, not by 0.5
    // The first step turns the pixel spacing into per cent, and the later ones move that number by
    // 1: 200, 201, 200, 199.
    tracking_up(s);
    EXPECT_EQ(std::get<model::LetterSpacingPercent>(s.letter_spacing).value, 201);
    tracking_down(s);
    tracking_down(s);
    EXPECT_EQ(std::get<model::LetterSpacingPercent>(s.letter_spacing).value, 199);
}

TEST(TextStyleSteps, WeightNames) {
    // The pairs 149/150, 349/350, 449/450 and 849/850 pin both sides of a band edge. Weights
    // beyond the ends fall into the first or last band.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "Thin"},        {0, "Thin"},      {149, "Thin"},   {150, "Extra Light"}, {349, "Light"},
        {350, "Regular"},    {449, "Regular"}, {450, "Medium"}, {600, "Semi Bold"},   {700, "Bold"},
        {849, "Extra Bold"}, {850, "Black"},   {1000, "Black"}};
    for (auto [w, name] : cases)
        EXPECT_EQ(weight_style_name(w), name) << w;
    EXPECT_EQ(with_italic("Regular", true), "Italic");
    EXPECT_EQ(with_italic("Bold", true), "Bold Italic");
    EXPECT_EQ(with_italic("Bold", false), "Bold");
}

TEST(TextStyleSteps, WeightStep) {
    struct Case {
        const char* font_style;
        std::optional<double> wght;
        bool up;
        const char* result;
    };
    // A finite axis value overrides the name and is rounded: 349.6 counts as 350 and steps to 450,
    // "Medium", while 349.4 counts as 349 and reaches only 449, "Regular". NaN and infinity are
    // ignored, so "Bold" steps from 700.
    const Case cases[] = {
        {"Bold Italic", std::nullopt, false, "Semi Bold Italic"},
        {"Black", std::nullopt, true, "Black"},
        {"Thin", std::nullopt, false, "Thin"},
        {"Regular", 349.6, true, "Medium"},
        {"Regular", 349.4, true, "Regular"},
        {"Bold", std::numeric_limits<double>::quiet_NaN(), true, "Extra Bold"},
        {"Bold", std::numeric_limits<double>::infinity(), false, "Semi Bold"},
    };
    for (const Case& c : cases) {
        model::TextStyle s;
        s.font_style = c.font_style;
        if (c.wght) s.variations["wght"] = *c.wght;
        // A slant axis of 0 does not cancel the italic in the name, and it is removed with the
        // weight axis. The optical size axis has no part in weight or slant and must survive.
        s.variations["slnt"] = 0;
        s.variations["opsz"] = 14;
        weight_step(s, c.up);
        EXPECT_EQ(s.font_style, c.result) << c.font_style;
        EXPECT_EQ(s.variations, (std::map<std::string, double>{{"opsz", 14}})) << c.font_style;
    }
}

TEST(TextStyleSteps, BoldAndSlantToggles) {
    model::TextStyle s;
    s.font_style = "Bold Italic";
    // The flag is the caller's finding, not something the step works out. Bold off gives
    // "Regular", which together with the kept slant is spelled "Italic".
    bold_toggle(s, true);
    EXPECT_EQ(s.font_style, "Italic");
    s.font_style = "Light";
    bold_toggle(s, false);
    EXPECT_EQ(s.font_style, "Bold");

    s.font_style = "Regular";
    slant_toggle(s, false);
    EXPECT_EQ(s.font_style, "Italic");
    slant_toggle(s, true);
    EXPECT_EQ(s.font_style, "Regular");
    // The name is read as weight 600 and written back in the spelling of weight_style_name, with a
    // space.
    s.font_style = "Semibold";
    slant_toggle(s, false);
    EXPECT_EQ(s.font_style, "Semi Bold Italic");
}

TEST(TextStyleSteps, Variations) {
    model::TextStyle s;
    s.variations = {{"wght", 500}, {"wdth", 90}};
    const std::vector<std::pair<std::string, std::optional<double>>> edits = {{"wdth", std::nullopt},
                                                                              {"opsz", 12}};
    set_variations(s, false, edits);
    EXPECT_EQ(s.variations, (std::map<std::string, double>{{"opsz", 12}, {"wght", 500}}));
    // Replacing with an empty list is how all axes are cleared at once.
    set_variations(s, true, {});
    EXPECT_TRUE(s.variations.empty());

    toggle_decoration(s, model::TextDecoration::underline, false);
    EXPECT_EQ(s.decoration, model::TextDecoration::underline);
    toggle_decoration(s, model::TextDecoration::underline, true);
    EXPECT_EQ(s.decoration, model::TextDecoration::none);
}

}  // namespace
}  // namespace brendosta::engine
