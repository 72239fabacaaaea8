// A widget plug-in in the running editor: installed through the control port, inserted on the page,
// drawn on the canvas, and clicked on the canvas, which redraws it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

// The share of pixels clearly of one primary: 0 red, 1 green.
double primary_share(const ui_support::CapturedFrame& f, std::size_t channel) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4) {
        bool match = true;
        for (std::size_t c = 0; c < 3; ++c)
            match = match && (c == channel ? f.pixels[i + c] > 200 : f.pixels[i + c] < 60);
        n += match;
    }
    return f.pixels.empty() ? 0 : static_cast<double>(n) / static_cast<double>(f.pixels.size() / 4);
}

// Waits until the canvas shows at least `least` of one primary; the last share seen.
double wait_for_primary(Connection& c, std::size_t channel, double least) {
    double share = 0;
    (void)wait_until("the canvas in its primary", [&] {
        if (auto shot = take_screenshot(c)) share = primary_share(*shot, channel);
        return share >= least;
    });
    return share;
}

TEST(WidgetWindow, AWidgetIsInsertedDrawnAndClicked) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/widget_button.wasm", std::ios::binary);
    const std::string wasm{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(wasm.empty());
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    run(*c, "file.new", json::Json::object());
    const json::Json manifest{
        {"api", 3u},
        {"commands", json::Json::array({json::Json{{"id", "widget"}, {"label", "Button"}}})},
        {"id", "t.button"},
        {"main", "widget_button.wasm"},
        {"name", "Button widget"},
        {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"},
        {"widget", true}};
    run(*c, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}});
    const json::Json inserted = run(*c, "widget.insert", json::Json{{"plugin", "t.button"}});
    const std::uint64_t id = created(inserted);
    ASSERT_NE(id, 0u) << inserted.dump();

    // The canvas draws the widget's red frame, zoomed to it.
    run(*c, "view.zoomSelection", json::Json::object());
    EXPECT_GE(wait_for_primary(*c, 0, 0.05), 0.05) << "the widget isn't on the canvas";

    // A click on the button's place on the page, as a pointer: the widget is not selected, so the press
    // selects it and the release without a move is the widget's click.
    run(*c, "select.none", json::Json::object());
    const json::Json frame = run(*c, "node.get", json::Json{{"id", json::json_uint(id)}});
    ASSERT_TRUE(frame["x"].is_number() && frame["y"].is_number()) << frame.dump();
    const double x = frame["x"].get<double>() + 40 + 80, y = frame["y"].get<double>() + 40 + 30;
    json::Json pointer = c->call("ui.pointer", json::Json{{"x", x}, {"y", y}, {"kind", "click"}});
    ASSERT_EQ(pointer["ok"], true) << pointer.dump();

    // The plug-in ran with the click and drew the frame again, green now.
    const json::Json listed = run(*c, "widget.list", json::Json::object());
    ASSERT_EQ(listed["widgets"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["widgets"][0]["state"], (json::Json{{"n", 1u}})) << listed.dump();
    EXPECT_GE(wait_for_primary(*c, 1, 0.05), 0.05) << "the click didn't redraw the widget";
    if (auto shot = take_screenshot(*c)) EXPECT_LT(primary_share(*shot, 0), 0.01);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
