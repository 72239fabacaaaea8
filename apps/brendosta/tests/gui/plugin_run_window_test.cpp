// A plug-in that works for long does not stop the window: it goes on drawing frames, shows "Running
// {plugin}…" with a Cancel, and Cancel ends the run with nothing it changed left behind.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

TEST(PluginRunWindow, ALongRunShowsItsNoticeAndCancelPutsTheDocumentBack) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/change_then_loop.wasm", std::ios::binary);
    const std::string wasm{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(wasm.empty());
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const json::Json manifest{
        {"api", 3u},         {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "t.spin"},    {"main", "change_then_loop.wasm"},
        {"name", "Spinner"}, {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"}};
    run(c, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}});
    const auto report = [&] { return c.call("ui.inspect", json::Json::object())["result"]; };
    const json::Json before = c.call("document.inspect", json::Json::object())["result"];
    ASSERT_FALSE(before.is_null());

    // Started as the menu starts it; the module draws a rectangle and then loops.
    ASSERT_EQ(
        c.call("ui.set", json::Json{{"pluginForm", json::Json{{"id", "t.spin"}, {"command", "go"}}}})["ok"],
        true);
    // Every inspect is answered in a frame of its own: frames go on being drawn while the module runs.
    // The budget is about two seconds of work, so the notice is clicked without delay.
    json::Json cancel;
    std::uint64_t first_frame = 0, last_frame = 0;
    ASSERT_TRUE(wait_until("the notice with its Cancel", [&] {
        const json::Json r = report();
        if (!r["pluginRun"].is_object()) return false;
        EXPECT_EQ(r["pluginRun"]["plugin"], "Spinner");
        if (first_frame == 0) first_frame = r["framesDrawn"].get<std::uint64_t>();
        last_frame = r["framesDrawn"].get<std::uint64_t>();
        // The window is placed once its size is known: the button is where two frames in a row drew it.
        const json::Json drawn = r["pluginRun"]["cancel"];
        const bool settled = drawn == cancel;
        cancel = drawn;
        return settled && cancel.is_array() && cancel[2].get<double>() > cancel[0].get<double>();
    }));
    EXPECT_GT(last_frame, first_frame);
    const double x = (cancel[0].get<double>() + cancel[2].get<double>()) / 2;
    const double y = (cancel[1].get<double>() + cancel[3].get<double>()) / 2;
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}}}))["ok"],
              true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({x, y})}},
                                                  json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
              true);
    ASSERT_TRUE(wait_until("the run to end", [&] { return report()["pluginRun"].is_null(); }));
    EXPECT_EQ(c.call("document.inspect", json::Json::object())["result"], before);
    EXPECT_EQ(report()["status"]["dirty"], false);
    // Cancelled, not run out of its budget: nothing to report.
    EXPECT_TRUE(report()["toast"].is_null()) << report()["toast"].dump();

    // The window takes input again, and the plug-in's commands run again.
    run(c, "shape.rectangle", json::Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
    EXPECT_EQ(report()["status"]["dirty"], true);

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
