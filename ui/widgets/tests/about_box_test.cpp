/*
 * Checks the about box from its text and size helpers up to a full pointer interaction. The
 * helpers are compared directly with expected values, while the box itself is drawn frame by frame
 * in a headless UI whose recorded shapes give its colours and positions. The button's rectangle
 * comes from the first frame and the pointer is then aimed at it, so a frame has to be drawn
 * before moving or clicking.
 */
#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"
#include "ui/widgets/about_box.h"

namespace brendosta::ui {
namespace {

const AppInfo kInfo{"Pelto", "vantrel-pelto", "1.0", "b"};

TEST(AboutBox, Placeholders) {
    struct Case {
        std::string_view templ, want;
    };
    // Upper case, inner spaces or an unknown word leave the braces standing as ordinary text.
    for (const Case& c : std::vector<Case>{
             {"{package}/{app}", "vantrel-pelto/Pelto"},
             {"{app} and {app}", "Pelto and Pelto"},
             {"{APP} { app } {other}", "{APP} { app } {other}"},
             {"plain", "plain"},
         })
        EXPECT_EQ(expand_app_placeholders(c.templ, kInfo), c.want) << c.templ;
    // An empty name still replaces its placeholder, and the spaces on both sides stay: "a " and "
    // b" join as "a  b".
    EXPECT_EQ(expand_app_placeholders("a {app} b", AppInfo{"", "p", "", ""}), "a  b");
    // The package pass runs over the name's output, not the other way round.
    EXPECT_EQ(expand_app_placeholders("{app}", AppInfo{"{package}", "x", "", ""}), "x");
    EXPECT_EQ(expand_app_placeholders("{package}", AppInfo{"n", "{app}", "", ""}), "{app}");
    EXPECT_TRUE(maker_line(kInfo).starts_with("Pelto"));
}

TEST(AboutBox, ButtonSizeAndPalettes) {
    // The width is the text's 25 plus 34 both times. The height does not follow the text by a
    // fixed margin: 16 gives 20, but 12 gives 17, not 16.
    EXPECT_EQ(about_button_size({25, 16}), (ui_support::Point{59, 20}));
    EXPECT_EQ(about_button_size({25, 12}), (ui_support::Point{59, 17}));
    const AboutPalette dark = about_palette(true);
    EXPECT_EQ(dark.button, (ui_support::Colour{0x38, 0x38, 0x38, 255}));
    EXPECT_EQ(dark.button_hovered, (ui_support::Colour{0x45, 0x45, 0x45, 255}));
    EXPECT_EQ(dark.text, (ui_support::Colour{0xD0, 0xD0, 0xD0, 255}));
    EXPECT_EQ(about_palette(false).rule, (ui_support::Colour{0xC6, 0xC6, 0xC6, 255}));
    EXPECT_EQ(box_background(true), (ui_support::Colour{0x29, 0x29, 0x29, 255}));
    EXPECT_EQ(box_background(false), (ui_support::Colour{0xF3, 0xF3, 0xF3, 255}));
}

TEST(AboutBox, ClickSetsTheMoreInfoFlagAndHoverOnlyChangesTheFill) {
    testing::HeadlessUi h(600, 300);
    std::vector<std::string> asked;
    const TranslateText translate = [&](std::string_view s) {
        asked.emplace_back(s);
        return std::string(s);
    };
    bool clicked = false;
    auto draw = [&](ui_support::Ui& ui) { clicked = about_box(ui, kInfo, translate); };
    h.frame(draw);
    // The list grows with every draw, so this exact comparison has to come before the second
    // frame.
    EXPECT_EQ(asked, (std::vector<std::string>{"Info", "More info"}));
    const auto fills = h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect);
    ASSERT_EQ(fills.size(), 1u);
    const ui_support::Rect button = fills[0]->rect;
    EXPECT_EQ(fills[0]->colour, about_palette(false).button);
    EXPECT_FLOAT_EQ(fills[0]->radius, 3);
    const auto circles = h.painter.of_kind(ui_support::PaintShape::Kind::circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_FLOAT_EQ(circles[0]->width, 1.1f);
    EXPECT_FLOAT_EQ((circles[0]->rect.x0 + circles[0]->rect.x1) / 2, button.x1 - 14.5f);

    h.move((button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
    h.frame(draw);
    h.frame(draw);
    // Each frame overwrites clicked, so this sees the last one alone; the flag in memory covers
    // both frames.
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(more_info_requested(h.memory));
    EXPECT_EQ(h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect)[0]->colour,
              about_palette(false).button_hovered);

    h.click((button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
    // Gathers the result over three frames, because a later frame without a click would reset
    // clicked to false.
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        h.frame(draw);
        any = any || clicked;
    }
    EXPECT_TRUE(any);
    EXPECT_TRUE(more_info_requested(h.memory));
    request_more_info(h.memory);  // a second request leaves it set
    EXPECT_TRUE(more_info_requested(h.memory));
}

}  // namespace
}  // namespace brendosta::ui
