#include "ui/widgets/dialog_pieces.h"
#include "ui/widgets/dialog_rows.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::PaintShape;

TEST(OptionRow, AlwaysThreeHundredTwentyByThirtyAndFilledOnlyUnderThePointer) {
    for (std::string_view text :
         {"", ".fig (experimental)",
          "A text far longer than the row is wide, which is neither wrapped nor cut"}) {
        testing::HeadlessUi h;
        h.move(700, 500);
        bool clicked = false;
        h.frame([&](ui_support::Ui& ui) {
            const ui_support::Rect before = ui.allocate(0, 0);
            clicked = option_row(ui, key_id("o"), ui.tokens()[5], ui.tokens()[10], text);
            const ui_support::Rect after = ui.allocate(0, 0);
            EXPECT_EQ(after.y0 - before.y0, 30);
        });
        EXPECT_FALSE(clicked);
        EXPECT_TRUE(h.painter.of_kind(PaintShape::Kind::fill_rect).empty());
        h.move(10, 10);
        h.frame(
            [&](ui_support::Ui& ui) { option_row(ui, key_id("o"), ui.tokens()[5], ui.tokens()[10], text); });
        const auto fills = h.painter.of_kind(PaintShape::Kind::fill_rect);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->rect, (ui_support::Rect{0, 0, 320, 30}));
        EXPECT_EQ(fills[0]->radius, 5);
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// A long list opens under its field as far as the window allows and scrolls the rest; only with no room
// for a few rows below does it open above.
TEST(DialogDropdown, TheListOpensWhereTheWindowHasRoomForIt) {
    const ui_support::Rect window{0, 0, 1440, 900};
    struct Case {
        float field_y;
        std::size_t rows;
        float top, bottom;
    };
    const Case cases[] = {
        {100, 5, 128, 266},   // all rows below
        {658, 20, 686, 892},  // 20 rows from a field low in the window: below, to the window's margin
        {860, 20, 328, 856},  // no room below for three rows: above, all of them
        {860, 40, 8, 856},    // above, as tall as the window allows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field_y);
        const DropdownPlace p = dropdown_place({650, c.field_y, 870, c.field_y + 24}, 220, c.rows, window);
        EXPECT_EQ(p.list.y0, c.top);
        EXPECT_EQ(p.list.y1, c.bottom);
        EXPECT_EQ(p.content, 8 + c.rows * 26.0f);
        EXPECT_EQ(p.list.x0, 650);
    }
}

}  // namespace
}  // namespace brendosta::ui
