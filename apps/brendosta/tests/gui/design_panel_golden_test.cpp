// The Design tab against goldens: the running editor's right panel for a rectangle with two fills, a
// stroke and a shadow; for a rectangle and an ellipse together; and for a frame with auto layout.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

// Width in pixels of the strip cut from the window's right edge. The goldens are recorded at this
// width, so a change here means recording them again.
constexpr std::uint32_t kRightPanel = 240;

std::optional<ui_support::CapturedFrame> screenshot_right(Connection& c) {
    return screenshot_edge(c, ScreenEdge::right, kRightPanel);
}

// One editor serves all three pictures and the shapes pile up in its document. What the panel
// shows depends on the selection alone, so each part sets it, lets the editor settle and only then
// takes the screenshot.
TEST(DesignPanelGolden, RectangleMixedSelectionAndAutoLayoutFrame) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    const std::uint64_t rect = created(
        run(*c, "shape.rectangle", json::Json{{"x", 100}, {"y", 100}, {"width", 200}, {"height", 120}}));
    ASSERT_NE(rect, 0u);
    run(*c, "fill.add", json::Json{{"ids", ids({rect})}});
    // Index 1 is the fill just added, above index 0 that the rectangle came with. Its own colour
    // and half opacity make the two rows differ in the picture.
    run(*c, "fill.set",
        json::Json{{"ids", ids({rect})}, {"index", 1}, {"color", "#FF8000"}, {"opacity", 0.5}});
    run(*c, "stroke.add", json::Json{{"ids", ids({rect})}});
    run(*c, "effect.add", json::Json{{"ids", ids({rect})}, {"type", "dropShadow"}});
    run(*c, "node.set", json::Json{{"ids", ids({rect})}, {"props", json::Json{{"cornerRadius", 8}}}});
    run(*c, "select.set", json::Json{{"ids", ids({rect})}});
    settle(*c);
    auto one = screenshot_right(*c);
    ASSERT_TRUE(one);
    expect_golden("design_panel_rectangle", *one);

    // The ellipse shares y 100 with the rectangle but differs in x, width and height, so the panel
    // has both common and mixed values to show.
    const std::uint64_t ellipse = created(
        run(*c, "shape.ellipse", json::Json{{"x", 400}, {"y", 100}, {"width", 100}, {"height", 100}}));
    run(*c, "select.set", json::Json{{"ids", ids({rect, ellipse})}});
    settle(*c);
    auto mixed = screenshot_right(*c);
    ASSERT_TRUE(mixed);
    expect_golden("design_panel_mixed", *mixed);

    const std::uint64_t frame =
        created(run(*c, "frame.create", json::Json{{"x", 100}, {"y", 400}, {"width", 300}, {"height", 200}}));
    // The children sit at x 10, 70 and 130; each is 40 wide, which leaves even gaps of 20. They
    // are in the frame before auto layout is added to it.
    for (int k = 0; k < 3; ++k)
        run(*c, "shape.rectangle",
            json::Json{{"x", 10 + 60 * k},
                       {"y", 10},
                       {"width", 40},
                       {"height", 40},
                       {"parent", json::json_uint(frame)}});
    run(*c, "layout.add", json::Json{{"ids", ids({frame})}});
    run(*c, "select.set", json::Json{{"ids", ids({frame})}});
    settle(*c);
    auto auto_layout = screenshot_right(*c);
    ASSERT_TRUE(auto_layout);
    expect_golden("design_panel_auto_layout", *auto_layout);

    // The document holds unsaved shapes, so the quit is forced. The editor must then end by itself
    // with status 0 within 30 seconds, or its error output is shown.
    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
