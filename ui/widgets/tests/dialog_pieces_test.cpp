#include "ui/widgets/dialog_pieces.h"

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
