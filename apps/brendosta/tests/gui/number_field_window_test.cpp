// A design panel number field in the real editor: its arrow keys step by the preferences' nudge amounts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

TEST(NumberFieldWindow, ArrowKeysStepByThePreferencesNudgeAmount) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t square =
        created(run(c, "node.create",
                    json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
    ASSERT_NE(square, 0u);
    run(c, "select.set", json::Json{{"ids", ids({square})}});
    run(c, "pref.nudge", json::Json{{"small", 5}, {"big", 50}});

    // The X field of the design panel, once the panel shows the selection.
    std::optional<json::Json> field;
    json::Json names = json::Json::array();
    for (int attempt = 0; attempt < 100 && !field; ++attempt) {
        const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
        names = json::Json::array();
        for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
            names.push_back(control["name"]);
            if (control["name"] == "X") field = control["rect"];
        }
        if (!field) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(field) << names.dump();
    const json::Json at = json::Json::array({((*field)[0].get<double>() + (*field)[2].get<double>()) / 2,
                                             ((*field)[1].get<double>() + (*field)[3].get<double>()) / 2});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", at}}}))["ok"], true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", at}}, json::Json{{"up", at}}}))["ok"],
              true);
    ASSERT_EQ(
        c.call("ui.input", ui_input_events({json::Json{{"key", "Up"}}, json::Json{{"key", "Enter"}}}))["ok"],
        true);

    double x = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        x = run(c, "node.get", json::Json{{"id", json::json_uint(square)}})["x"].get<double>();
        if (x != 10) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(x, 15);

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
