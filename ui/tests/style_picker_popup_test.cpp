// The style picker popup in a headless frame: a selection change saves the edit and closes it, a press
// outside closes it, a click on a row applies that style, and an undo that removes the edited style
// goes back to the list.
#include <gtest/gtest.h>

#include "engine/history.h"
#include "model/node.h"
#include "ui/app_state.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/styles/styles_draw.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

constexpr float kWidth = 1000, kHeight = 800;

model::Style paint_style(std::string id, std::string name) {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = model::StylePaint{{model::paint_solid({0, 0, 1, 1})}};
    return s;
}

// A document with two rectangles and two paint styles, with `a` selected. The app is optional
// because it can be built only after the builder has been filled in the constructor body.
struct Rig {
    testing::HeadlessUi h{kWidth, kHeight};
    NodeId a = 0, b = 0;
    std::optional<AppState> app;
    Rig() {
        testing::PanelInputBuilder builder;
        a = builder.add(model::Rectangle{}, "A");
        b = builder.add(model::Rectangle{}, "B", 200);
        builder.document().styles =
            model::StyleList({paint_style("S:1", "Brand/Primary"), paint_style("S:2", "Accent")});
        app.emplace(app_state_new(testing::session_for(builder.select({a}).build()), PlatformServices{}));
    }
    // Draws the popup n times. State changed by a test, and clicks it queues, take effect only
    // when a frame runs.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { style_picker_popup(*app, ui, {0, 0, kWidth, kHeight}); });
    }
    engine::DocumentTab& tab() { return *active_tab(*app); }
    // Finds the first drawn text that matches exactly, or null when there is none, so callers
    // assert before using its rectangle.
    const ui_support::PaintShape* text(std::string_view t) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    }
};

TEST(StylePickerPopup, ASelectionChangeSavesTheEditAndCloses) {
    Rig r;
    open_style_picker_for_automation(*r.app, StylePickerKind::fill, std::string("S:2"));
    ASSERT_TRUE(r.app->style_picker && r.app->style_picker->edit);
    // Changes the name directly in the edit state, without typing, so the document still has the
    // old name until the edit is saved.
    r.app->style_picker->edit->name = "Accent 2";
    r.frames(1);
    // The popup survives a frame with an unchanged selection, so the closing below comes from the
    // selection change.
    ASSERT_TRUE(r.app->style_picker);
    r.tab().selection = {r.b};
    r.frames(1);
    EXPECT_FALSE(r.app->style_picker);
    // Finding the new name in the document shows that closing saved the edit and did not drop it.
    EXPECT_TRUE(model::style_by_id_or_name(*r.tab().document, "Accent 2"));
}

TEST(StylePickerPopup, ClickingARowAppliesItAndAPressOutsideCloses) {
    Rig r;
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::stroke, 200);
    r.frames(2);
    const ui_support::PaintShape* row = r.text("Accent");
    ASSERT_TRUE(row);
    // Clicks the middle of the drawn text, taking the position from the painter so the test does
    // not depend on the popup's layout.
    r.h.click((row->rect.x0 + row->rect.x1) / 2, (row->rect.y0 + row->rect.y1) / 2);
    r.frames(2);
    EXPECT_FALSE(r.app->style_picker);
    // The node's stroke slot refers to the style by id, S:2, not by its name Accent.
    EXPECT_EQ(r.tab().document->nodes.find(r.a)->styles->stroke, std::optional<std::string>("S:2"));

    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
    r.frames(2);
    ASSERT_TRUE(r.app->style_picker);
    // Presses at (10, 790), near the lower left corner of the 1000 by 800 screen.
    r.h.click(10, kHeight - 10);
    r.frames(2);
    EXPECT_FALSE(r.app->style_picker);
}

TEST(StylePickerPopup, AnUndoThatRemovesTheEditedStyleShowsTheList) {
    Rig r;
    open_style_picker(*r.app, std::vector<NodeId>{r.a}, StylePickerKind::fill, 200);
    // PickCreate adds a style and leaves the picker editing it, so the undo below takes away the
    // very style being edited.
    ASSERT_FALSE(run_style_picker_action(*r.app, *r.app->style_picker, PickCreate{}));
    ASSERT_TRUE(r.app->style_picker->edit);
    r.frames(1);
    auto undone = engine::session_undo(r.app->session);
    // Both levels are checked, the result and the value inside it, because the rest of the test
    // means nothing unless a step was undone.
    ASSERT_TRUE(undone && *undone);
    r.frames(2);
    // The picker itself must stay open; only its edit state goes.
    ASSERT_TRUE(r.app->style_picker);
    EXPECT_FALSE(r.app->style_picker->edit);
}

}  // namespace
}  // namespace brendosta::ui
