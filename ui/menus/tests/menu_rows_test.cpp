#include "ui/menus/menu_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brendosta::ui {
namespace {

const MeasureText kMeasure = [](std::string_view text, float) {
    return std::pair{6.0f * static_cast<float>(text.size()), 12.0f};
};

MenuRow item(std::string label, std::string shortcut = {}, float indent = 0) {
    return MenuRow{MenuRow::Kind::item, std::move(label), std::move(shortcut), true, false, indent};
}

TEST(MenuRows, RowWidths) {
    struct Case {
        MenuRow row;
        float width;
    };
    const Case cases[] = {
        {item("Copy"), 28 + 24 + 8},                  // no shortcut: the narrower tail
        {item("Copy", "Ctrl+C"), 28 + 24 + 36 + 26},  // the shortcut and its gap
        {item("Copy", {}, 96), 28 + 96 + 24 + 8},
        {MenuRow{MenuRow::Kind::submenu, "Select layer", {}, true, false, 0}, 72 + 56},
        {MenuRow{MenuRow::Kind::separator, "-", {}, true, false, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(menu_row_width(c.row, kMeasure), c.width) << c.row.label;
}

TEST(MenuRows, LayoutWidensForItsWidestRowAndStaysInTheWindow) {
    const std::vector<MenuRow> narrow{
        item("Copy"), MenuRow{MenuRow::Kind::separator, "-", {}, true, false, 0}, item("Paste")};
    MenuLayout l = layout_menu(narrow, 100, 50, 0, kMeasure, std::nullopt);
    EXPECT_EQ(l.area, (MenuRect{100, 50, 100 + 240 + 16, 50 + 28 + 9 + 28 + 16}));
    EXPECT_EQ(l.rows[2], (MenuRect{108, 58 + 37, 108 + 240, 58 + 37 + 28}));
    // A remembered width holds; a row wider than both widens the menu at once.
    EXPECT_FLOAT_EQ(layout_menu(narrow, 0, 0, 300, kMeasure, std::nullopt).area.width(), 316);
    const std::vector<MenuRow> wide{item(std::string(60, 'x'))};
    EXPECT_FLOAT_EQ(layout_menu(wide, 0, 0, 0, kMeasure, std::nullopt).area.width(), 28 + 360 + 8 + 16);
    // Pushed back inside a 500 × 300 window; a NaN corner starts at the origin.
    l = layout_menu(narrow, 400, 290, 0, kMeasure, std::pair{500.0f, 300.0f});
    EXPECT_FLOAT_EQ(l.area.x1, 500);
    EXPECT_FLOAT_EQ(l.area.y1, 300);
    l = layout_menu(narrow, std::nanf(""), 10, 0, kMeasure, std::nullopt);
    EXPECT_FLOAT_EQ(l.area.x0, 0);
    // Separators do not react to the pointer; a shared edge belongs to the lower row.
    l = layout_menu(narrow, 0, 0, 0, kMeasure, std::nullopt);
    EXPECT_FALSE(menu_row_at(narrow, l, 20, 8 + 28 + 4));
    EXPECT_EQ(menu_row_at(narrow, l, 20, 8 + 28 + 9), std::optional<std::size_t>{2});
    EXPECT_FALSE(menu_row_at(narrow, l, 300, 20));
}

TEST(MenuRows, HighlightRecoloursTheShortcutAndDisabledRowsStayDim) {
    const MenuColors colors;
    std::vector<MenuRow> rows{item("Copy", "Ctrl+C"), item("Cut", "Ctrl+X")};
    rows[1].enabled = false;
    const MenuLayout l = layout_menu(rows, 0, 0, 0, kMeasure, std::nullopt);
    auto text_colour = [&](std::optional<std::size_t> lit, std::string_view text) {
        std::vector<MenuDrawStep> steps;
        draw_menu(steps, rows, l, lit, colors, kMeasure);
        for (const MenuDrawStep& s : steps)
            if (s.kind == MenuDrawStep::Kind::text && s.text == text) return s.colour;
        return Rgba{};
    };
    EXPECT_EQ(text_colour(std::nullopt, "Ctrl+C"), colors.dimmed);
    EXPECT_EQ(text_colour(0, "Ctrl+C"), colors.text);
    EXPECT_EQ(text_colour(1, "Cut"), colors.dimmed);
    EXPECT_EQ(text_colour(1, "Ctrl+X"), colors.dimmed);
    std::vector<MenuDrawStep> steps;
    draw_menu(steps, rows, l, 1, colors, kMeasure);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [&](const MenuDrawStep& s) {
                                return s.kind == MenuDrawStep::Kind::fill && s.colour == colors.highlight;
                            }),
              0);
    // The shortcut ends 10 before the row's right edge; the label starts 28 in.
    steps.clear();
    draw_menu(steps, rows, l, std::nullopt, colors, kMeasure);
    for (const MenuDrawStep& s : steps) {
        if (s.text == "Ctrl+C") EXPECT_FLOAT_EQ(s.rect.x1, l.rows[0].x1 - 10);
        if (s.text == "Copy") EXPECT_FLOAT_EQ(s.rect.x0, l.rows[0].x0 + 28);
    }
}

TEST(MenuRows, ThePointerHeadingForTheSubmenuKeepsItForAMoment) {
    const MenuRect submenu{300, 0, 500, 400};
    SubmenuSafeZone zone;
    EXPECT_FALSE(heading_for_submenu(zone, 100, 100, submenu, 0));  // the first position only
    // Diagonally towards the submenu, across other rows.
    auto grace = heading_for_submenu(zone, 150, 130, submenu, 0.05);
    ASSERT_TRUE(grace);
    EXPECT_DOUBLE_EQ(*grace, kSafeZoneGrace);
    // A move of a point or less is no move: the grace runs down, then ends.
    grace = heading_for_submenu(zone, 150.5f, 130.5f, submenu, 0.25);
    ASSERT_TRUE(grace);
    EXPECT_NEAR(*grace, 0.1, 1e-9);
    EXPECT_FALSE(heading_for_submenu(zone, 150.5f, 130.5f, submenu, 0.36));
    // Away from it.
    EXPECT_FALSE(heading_for_submenu(zone, 100, 160, submenu, 0.4));
    // Straight down past the submenu's near edge's reach is not towards it.
    SubmenuSafeZone other;
    heading_for_submenu(other, 100, 100, submenu, 0);
    EXPECT_FALSE(heading_for_submenu(other, 100, 300, submenu, 0.1));
}

TEST(MenuRows, ASubmenuHoverWaitsItsDelayOnce) {
    const struct {
        double since, now;
        std::optional<double> wait;
    } cases[] = {
        {1.0, 1.0, 0.15},  // just arrived
        {1.0, 1.1, 0.05},  // most of the way
        {1.0, 1.2, {}},    // the delay has passed
        {1.0, 3.0, {}},    // long since
        {2.0, 1.0, 0.15},  // the clock went back: the whole delay, no more
    };
    for (const auto& c : cases) {
        const std::optional<double> wait = submenu_hover_wait(c.since, c.now);
        ASSERT_EQ(wait.has_value(), c.wait.has_value()) << c.now - c.since;
        if (wait) EXPECT_NEAR(*wait, *c.wait, 1e-9) << c.now - c.since;
    }
}

}  // namespace
}  // namespace brendosta::ui
