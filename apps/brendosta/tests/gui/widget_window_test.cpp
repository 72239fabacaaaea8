// A widget plug-in in the running editor: installed through the control port, inserted on the page,
// drawn on the canvas, and clicked.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

// The share of clearly red pixels.
double red_share(const ui_support::CapturedFrame& f) {
    std::size_t red = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4)
        red += f.pixels[i] > 200 && f.pixels[i + 1] < 60 && f.pixels[i + 2] < 60;
    return f.pixels.empty() ? 0 : static_cast<double>(red) / static_cast<double>(f.pixels.size() / 4);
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
    double red = 0;
    for (int attempt = 0; attempt < 80 && red < 0.05; ++attempt) {
        if (auto shot = take_screenshot(*c)) red = red_share(*shot);
        if (red < 0.05) std::this_thread::sleep_for(250ms);
    }
    EXPECT_GE(red, 0.05) << "the widget isn't on the canvas";

    const json::Json clicked =
        run(*c, "widget.click", json::Json{{"id", json::json_uint(id)}, {"target", "press"}});
    EXPECT_EQ(clicked["id"], json::json_uint(id)) << clicked.dump();
    const json::Json listed = run(*c, "widget.list", json::Json::object());
    ASSERT_EQ(listed["widgets"].size(), 1u) << listed.dump();

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
