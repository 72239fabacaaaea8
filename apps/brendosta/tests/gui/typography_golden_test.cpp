// The Typography section against a golden: the running editor's right panel for the sample's title with
// the type settings window open on "Details" beside the section's rows.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"

namespace brendosta::app {
namespace {

// The panel and the part of the type settings window that reaches over the canvas.
constexpr std::uint32_t kShownWidth = 300;

TEST(TypographyGolden, TypeSettingsDetailsBesideTheSection) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    json::Json ids = json::Json::array();
    ids.push_back(json::json_uint(6));  // the sample's title
    json::Json answer = c->call("engine.execute",
                                json::Json{{"command", "select.set"}, {"params", json::Json{{"ids", ids}}}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    settle(*c);
    // The window on its "Details" tab through automation: clicks at fixed places go stale whenever a
    // section above the typography rows grows.
    answer = c->call("ui.set", json::Json{{"typeSettings", "Details"}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    settle(*c);
    c->call("ui.input",
            json::Json{{"events", json::Json::array({json::Json{{"move", json::Json::array({700, 800})}}})}});
    settle(*c);
    auto shot = screenshot_edge(*c, ScreenEdge::right, kShownWidth);
    ASSERT_TRUE(shot);
    expect_golden("typography_type_settings_details", *shot);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

// An applied text style's row shows "Ag" in the style's own family and weight where a plain text icon
// would stand, kept to the row.
TEST(TypographyGolden, AnAppliedTextStyleRowShowsItsSample) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    const std::uint64_t title = 6;
    run(*c, "text.style", json::Json{{"ids", ids({title})}, {"fontSize", 40}, {"fontStyle", "Bold"}});
    const json::Json style =
        run(*c, "style.create", json::Json{{"type", "text"}, {"name", "Display/Heading"}, {"from", title}});
    ASSERT_TRUE(style.contains("id")) << style.dump();
    run(*c, "style.apply", json::Json{{"ids", ids({title})}, {"style", style["id"]}});
    run(*c, "select.set", json::Json{{"ids", ids({title})}});
    c->call("ui.input",
            json::Json{{"events", json::Json::array({json::Json{{"move", json::Json::array({700, 800})}}})}});
    settle(*c);
    // The sample is rendered off the frame: the screen is the same twice once it is in.
    std::optional<ui_support::CapturedFrame> shot, again;
    ASSERT_TRUE(wait_until("the sample drawn", [&] {
        shot = screenshot_edge(*c, ScreenEdge::right, kShownWidth);
        frames(*c);
        again = screenshot_edge(*c, ScreenEdge::right, kShownWidth);
        return shot && again && ui::testing::pixels_differing(*shot, *again, 0) == 0;
    }));
    // The sample and the icon it replaces differ in a few dozen pixels: the usual share would pass both.
    expect_golden("typography_text_style_row", *shot, 1e-5);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
