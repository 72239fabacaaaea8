// The left rail in the real editor: each tab, clicked, shows its panel or opens its window.

#include <gtest/gtest.h>

#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// The three tabs are clicked in one editor session, each click followed by a wait, since the
// interface is inspected through separate requests.
TEST(RailWindow, EachTabOpensWhatItShows) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    // The rail's tab of that name, at the window's left edge.
    const auto click_tab = [&](const std::string& name) {
        // Stays empty until a drawn control matches; each poll takes a fresh list, so a tab drawn
        // late is still found.
        std::optional<json::Json> at;
        EXPECT_TRUE(wait_until("the rail tab " + name, [&] {
            const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
            for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
                const json::Json& r = control["rect"];
                // The name alone could match a control elsewhere, so its left edge must also lie
                // within 8 of the window's. The rect holds left, top, right, bottom: [4, 60, 44,
                // 100] would give the centre (24, 80).
                if (control["name"] == name && r[0].get<double>() < 8)
                    at = json::Json::array({(r[0].get<double>() + r[2].get<double>()) / 2,
                                            (r[1].get<double>() + r[3].get<double>()) / 2});
            }
            return at.has_value();
        }));
        // EXPECT_TRUE records the failure but does not leave the lambda, and an empty optional
        // must not be dereferenced below.
        if (!at) return;
        EXPECT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}}))["ok"],
                  true);
    };
    const auto left_tab = [&] { return c.call("ui.inspect", json::Json::object())["result"]["leftTab"]; };
    click_tab("Assets");
    EXPECT_TRUE(wait_until("the assets panel", [&] { return left_tab() == "Assets"; }));
    // Assets is showing by now, so this wait needs a real switch of panel.
    click_tab("File");
    EXPECT_TRUE(wait_until("the layers panel", [&] { return left_tab() == "File"; }));
    // Variables is checked by a flag of its own, not by leftTab.
    click_tab("Variables");
    EXPECT_TRUE(wait_until("the variables window", [&] {
        return c.call("ui.inspect", json::Json::object())["result"]["variables"] == true;
    }));
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
