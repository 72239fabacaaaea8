#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/canvas/frame_regions.h"
#include "ui/i18n/bidi.h"
#include "ui/shell/window_frame.h"
#include "ui/testing/headless_ui.h"
#include "ui/tests/imgui_text_shim.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

// ImGui's frame itself begins its implicit fallback window, whose title it lays out with its own font:
// an empty frame's calls are the baseline, and a frame of our widgets makes no more.
TEST(UiTextPath, AFrameOfLabelsAndWidgetsMakesNoImGuiTextCall) {
    testing::HeadlessUi h;
    h.frame([](ui_support::Ui&) {});  // the context's first frame
    std::size_t before = testing::imgui_text_calls();
    h.frame([](ui_support::Ui&) {});
    h.frame([](ui_support::Ui&) {});
    const std::size_t empty_frames = testing::imgui_text_calls() - before;
    before = testing::imgui_text_calls();
    for (int frame = 0; frame < 2; ++frame) {
        h.frame([](ui_support::Ui& ui) {
            const auto g =
                layout_ui_text_bidi(ui, "\u05E9\u05DC\u05D5\u05DD \U0001F44D 3", {11}, ui.tokens()[5], 60);
            ui.painter().galley(g, {10, 10}, ui.tokens()[5]);
            tab_context_menu(ui, 0);
            text_button(ui, ui_support::key_id("ok"), "OK", true, true);
            checkbox_row(ui, ui_support::key_id("clip"), true, "Clip content");
            label_galley(ui, "\U00010900 \U0001E900", ui.tokens()[5]);
        });
    }
    EXPECT_EQ(testing::imgui_text_calls() - before, empty_frames);
    EXPECT_FALSE(h.painter.of_kind(ui_support::PaintShape::Kind::galley).empty());
}

TEST(UiTextPath, ShimCountsAnImGuiTextCall) {
    testing::HeadlessUi h;
    const std::size_t before = testing::imgui_text_calls();
    h.frame([](ui_support::Ui&) { ImGui::TextUnformatted("x"); });
    EXPECT_GT(testing::imgui_text_calls(), before);
}

TEST(UiTextPath, AstralCharactersGetAGlyphOrTheFallbackBox) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache galleys(atlas, 16, none);
    const auto g = galleys.get("\U0001F44D 3", 12, {}, 0, 1);
    ASSERT_GE(g->glyphs.size(), 3u);
    EXPECT_EQ(g->glyphs.front().cluster_start, 0u);
    EXPECT_GT(g->glyphs.front().pen_x1, g->glyphs.front().pen_x0);  // it takes room: drawn, never dropped
    EXPECT_GT(g->width, galleys.get(" 3", 12, {}, 0, 1)->width);
}

}  // namespace
}  // namespace brendosta::ui
