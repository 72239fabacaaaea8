#include "ui/widgets/dialog_pieces.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::PaintShape;

TEST(ConfirmCancel, PrimaryWinsThenCancelThenNeither) {
    EXPECT_EQ(confirm_cancel_outcome(true, true), 1);
    EXPECT_EQ(confirm_cancel_outcome(true, false), 1);
    EXPECT_EQ(confirm_cancel_outcome(false, true), 0);
    EXPECT_EQ(confirm_cancel_outcome(false, false), 2);
}

// Clicks the button at `which` (0 primary, 1 "Cancel") of a pair laid across 800 points; the outcomes of
// every frame.
std::vector<int> click_pair(bool enabled, int which) {
    testing::HeadlessUi h;
    std::vector<int> outcomes;
    float primary_x = 0, cancel_x = 0;
    auto draw = [&](ui_support::Ui& ui) {
        const float pw = text_button_width(ui, "Save"), cw = text_button_width(ui, "Cancel");
        primary_x = 800 - pw / 2;
        cancel_x = 800 - pw - 8 - cw / 2;
        outcomes.push_back(confirm_cancel_buttons(ui, key_id("pair"), "Save", enabled));
    };
    h.frame(draw);
    h.click(which == 0 ? primary_x : cancel_x, 12);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    return outcomes;
}

TEST(ConfirmCancel, ClicksOnThePair) {
    const auto count = [](const std::vector<int>& v, int x) { return std::count(v.begin(), v.end(), x); };
    const auto primary = click_pair(true, 0);
    EXPECT_EQ(count(primary, 1), 1);
    EXPECT_EQ(count(primary, 2), 3);
    const auto disabled = click_pair(false, 0);
    EXPECT_EQ(count(disabled, 1), 0);
    EXPECT_EQ(count(disabled, 2), 4);
    const auto cancel_when_disabled = click_pair(false, 1);
    EXPECT_EQ(count(cancel_when_disabled, 0), 1);
    EXPECT_EQ(count(cancel_when_disabled, 1), 0);
}

TEST(DeleteConfirmation, AsksByNameAndHandsTheIdOnlyInTheClicksFrame) {
    testing::HeadlessUi h;
    std::optional<DeleteAction> slot = CancelDelete{};  // left over from elsewhere: replaced every frame
    std::vector<std::optional<DeleteAction>> seen;
    float delete_x = 0, cancel_x = 0;
    auto draw = [&](ui_support::Ui& ui) {
        const float dw = text_button_width(ui, "Delete"), cw = text_button_width(ui, "Cancel");
        delete_x = 800 - dw / 2;
        cancel_x = 800 - dw - 8 - cw / 2;
        delete_confirmation_body(ui, key_id("del"), "7:3", "Card", ui.tokens()[5], slot);
        seen.push_back(slot);
    };
    h.frame(draw);
    const auto texts = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->text,
              "Delete \xE2\x80\x9C"
              "Card\xE2\x80\x9D? This can't be undone.");
    EXPECT_EQ(seen.back(), std::nullopt);
    // The buttons sit below the question and 8 points of space.
    const float row_y = texts[0]->galley->height + 8 + 12;
    h.click(delete_x, row_y);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    std::size_t deletes = 0;
    for (const auto& s : seen) {
        if (!s) continue;
        ASSERT_TRUE(std::holds_alternative<DeleteEntry>(*s));
        EXPECT_EQ(std::get<DeleteEntry>(*s).id, "7:3");
        ++deletes;
    }
    EXPECT_EQ(deletes, 1u);
    EXPECT_EQ(slot, std::nullopt);
    h.click(cancel_x, row_y);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::optional<DeleteAction>(CancelDelete{})), 1);
}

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

TEST(InlineForm, IndentedToTheNearestThirtySecondUnderItsOwnIdentity) {
    EXPECT_EQ(inline_form_indent(10.01f), 10);
    EXPECT_EQ(inline_form_indent(10.02f), 10 + 1.0f / 32);
    testing::HeadlessUi h;
    float form_x = -1, after_x = -1;
    ui_support::WidgetId form_id = 0;
    h.frame([&](ui_support::Ui& ui) {
        indented_inline_form(ui, ui_support::key_id("row"), 10.01f,
                             [&](ui_support::Ui& u, ui_support::WidgetId id) {
                                 form_x = u.allocate(10, 10).x0;
                                 form_id = id;
                             });
        after_x = ui.allocate(10, 10).x0;
    });
    EXPECT_EQ(form_x, 10);
    EXPECT_EQ(after_x, 0);
    EXPECT_NE(form_id, ui_support::key_id("row"));
}

}  // namespace
}  // namespace brendosta::ui
