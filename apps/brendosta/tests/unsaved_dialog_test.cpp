#include "apps/brendosta/unsaved_dialog.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/canvas/pending_open.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::app {
namespace {

// The editor's frames with no dialog up lay out the opening-files notice's title for a drop now, so the
// frame a drop shows the notice in shapes only the files' names. Nothing is laid out again while the
// title stays; a renamed document's title is laid out on the next frame.
TEST(DialogLayer, FramesWithoutADialogLayOutTheOpeningNoticeAhead) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    ui::testing::HeadlessUi h;
    ui_support::InterfaceText text;
    const ui_support::ThemeTokens tokens = ui_support::tokens_for("light", ui_support::SystemTheme::light);
    const auto frame = [&] {
        h.frame([&](ui_support::Ui&) {
            EXPECT_FALSE(draw_unsaved_dialog(app, text, h.memory, tokens, h.last_input, 800, 600, 1, h.now));
        });
    };
    const auto title_laid_out = [&] {
        const std::size_t misses = text.galleys().misses();
        (void)text.galleys().get(ui::drop_notice_title(app), ui::kNoticeTitleSize, tokens[5],
                                 ui::kOpeningNoticeWidth, 1, ui_support::FontFamily::semibold);
        return text.galleys().misses() == misses;
    };
    frame();
    EXPECT_TRUE(title_laid_out());
    const std::size_t misses = text.galleys().misses();
    frame();
    EXPECT_EQ(text.galleys().misses(), misses);
    ASSERT_TRUE(engine::execute_command(app.session, "file.rename", json::Json{{"name", "Brand"}}));
    frame();
    EXPECT_TRUE(title_laid_out());
}

}  // namespace
}  // namespace brendosta::app
