// The host's dialogs drawn through the window's own path (GL 3.3 under a virtual display) against
// goldens, in the light and the dark theme: the picture is cut to the dialog and its shadow. A run with
// PELTO_UPDATE_GOLDENS=1 writes the goldens instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "model/document.h"
#include "ui-support/glyph_hooks.h"
#include "ui-support/theme.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/preferences.h"
#include "ui/dialogs/unsaved_changes.h"
#include "ui/shell/closing.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

constexpr int kWidth = 1000, kHeight = 900;

ui_support::CapturedFrame crop(const ui_support::CapturedFrame& f, ui_support::Rect r) {
    const auto x0 = static_cast<std::uint32_t>(std::clamp(std::floor(r.x0), 0.0f, float(f.width)));
    const auto y0 = static_cast<std::uint32_t>(std::clamp(std::floor(r.y0), 0.0f, float(f.height)));
    const auto x1 = static_cast<std::uint32_t>(std::clamp(std::ceil(r.x1), float(x0), float(f.width)));
    const auto y1 = static_cast<std::uint32_t>(std::clamp(std::ceil(r.y1), float(y0), float(f.height)));
    ui_support::CapturedFrame out{x1 - x0, y1 - y0, {}};
    for (std::uint32_t y = y0; y < y1; ++y) {
        const auto row = f.pixels.begin() + std::ptrdiff_t{4} * (std::size_t{y} * f.width + x0);
        out.pixels.insert(out.pixels.end(), row, row + std::ptrdiff_t{4} * (x1 - x0));
    }
    return out;
}

// The dialog after three frames (its height settles on the second), with 8 pixels around it.
ui_support::CapturedFrame draw_dialog(ui::testing::GlFrame& gl, ui::AppState& app, ui_support::WidgetId id,
                                      float width) {
    ui::DialogHostContext ctx;
    ctx.info.version = "1.6.14";
    ctx.info.build = "2611120743";
    ctx.fonts_indexed = [] { return true; };
    ui_support::CapturedFrame f;
    for (int i = 0; i < 3; ++i)
        f = gl.frame(1, [&](ui_support::Ui& ui) {
            ui.painter().fill_rect(ui.screen(), ui.tokens()[26], 0);
            ui::dialog_host(app, ui, ctx);
        });
    ui_support::Rect r{};
    gl.frame(
        1, [&](ui_support::Ui& ui) { r = ui::centered_dialog_rect(ui, id, width); }, false);
    return crop(f, {r.x0 - 8, r.y0 - 8, r.x1 + 8, r.y1 + 8});
}

// `draw` run once in the light theme and once in the dark, each with a fresh window and editor state.
void in_both_themes(const std::function<void(ui::testing::GlFrame&, ui::AppState&, bool dark)>& draw) {
    ui_support::install_text_hooks();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto gl = ui::testing::GlFrame::open(kWidth, kHeight);
        ASSERT_TRUE(gl) << "no GL 3.3 context";
        gl->tokens = dark ? ui_support::dark_tokens() : ui_support::light_tokens();
        ui_support::store_theme_tokens(gl->memory, *gl->tokens);
        ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
        draw(*gl, app, dark);
    }
}

TEST(DialogGolden, PreferencesLightAndDark) {
    if (!under_display("DialogGolden.Preferences*")) return;
    in_both_themes([](ui::testing::GlFrame& gl, ui::AppState& app, bool dark) {
        app.session.prefs.theme = dark ? "dark" : "light";
        app.preferences_open = true;
        const auto pixels =
            draw_dialog(gl, app, ui_support::key_id("preferences_window"), ui::kPreferencesWidth);
        expect_golden(dark ? "preferences_dark" : "preferences_light", pixels);
        EXPECT_TRUE(app.preferences_open);
    });
}

// The unsaved-changes question as the host draws it when Quit meets an unsaved file.
TEST(DialogGolden, UnsavedChangesQuestionLightAndDark) {
    if (!under_display("DialogGolden.UnsavedChanges*")) return;
    in_both_themes([](ui::testing::GlFrame& gl, ui::AppState& app, bool dark) {
        engine::DocumentTab tab = engine::new_tab_from_document(model::new_document("Plan"));
        tab.id = 1;
        tab.extra_dirty = true;
        app.session.tabs.push_back(std::move(tab));
        ui::request_quit(app);
        ASSERT_EQ(app.close_flow.state, ui::CloseState::asking);
        const auto pixels =
            draw_dialog(gl, app, ui_support::key_id("unsaved_changes_window"), ui::kUnsavedDialogWidth);
        expect_golden(dark ? "unsaved_changes_dark" : "unsaved_changes_light", pixels);
        EXPECT_EQ(app.close_flow.state, ui::CloseState::asking);
    });
}

// The notices behind More info, at the top of their page, with the scroll bar and the Close row below.
TEST(DialogGolden, MoreInfoNotices) {
    if (!under_display("DialogGolden.MoreInfo*")) return;
    ui_support::install_text_hooks();
    auto gl = ui::testing::GlFrame::open(kWidth, kHeight);
    ASSERT_TRUE(gl) << "no GL 3.3 context";
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    app.more_info_open = true;
    const float width =
        ui::more_info_rect({0, 0, float(kWidth), float(kHeight)}).width() - 2 * ui::kDialogMargin;
    const auto pixels = draw_dialog(*gl, app, ui_support::key_id("more_info_window"), width);
    expect_golden("more_info_notices", pixels);
    EXPECT_TRUE(app.more_info_open);
}

}  // namespace
}  // namespace brendosta::app
