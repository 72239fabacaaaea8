// Small things of the panels in the real editor: tooltips kept within the window, the align buttons
// named for a screen reader, and Escape in the type settings window closing only that window.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// Room for the right panel's rows down to the text's type settings button.
const std::string kScreen = "-screen 0 1440x900x24";

// This frame's drawn report of the main window.
json::Json drawn(Connection& c) {
    return c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}})["result"]["drawn"];
}

double at(const json::Json& rect, int i) {
    return rect[static_cast<std::size_t>(i)].get<double>();
}

json::Json centre(const json::Json& rect) {
    return json::Json::array({(at(rect, 0) + at(rect, 2)) / 2, (at(rect, 1) + at(rect, 3)) / 2});
}

json::Json selection(Connection& c) {
    return c.call("document.inspect", json::Json::object())["result"]["selection"];
}

// A button of the right panel a few points from the window's right edge (the first below the tabs): the
// tooltip the pointer brings up lies within the window.
TEST(PanelDetailsWindow, TooltipsNearTheRightEdgeStayInTheWindow) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", {}, kScreen);
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "select.set", json::Json{{"ids", ids({6})}});
    json::Json report;
    std::optional<json::Json> button;
    ASSERT_TRUE(wait_until("a control at the window's right edge", [&] {
        report = drawn(c);
        const double width = at(report["size"], 0), height = at(report["size"], 1);
        for (const json::Json& control : report["controls"])
            if (!button && control["name"].is_string() && !control["name"].get<std::string>().empty() &&
                at(control["rect"], 2) > width - 40 && at(control["rect"], 1) > 130 &&
                at(control["rect"], 3) < height)
                button = control["rect"];
        return button.has_value();
    }));
    const double width = at(report["size"], 0), height = at(report["size"], 1);
    // The texts drawn over every window (a tooltip among them, once the pointer rests on the button).
    const auto over_all = [](const json::Json& r) {
        std::vector<json::Json> out;
        for (const json::Json& t : r["texts"])
            if (t["window"].get<std::int64_t>() >= static_cast<std::int64_t>(r["windows"].size()))
                out.push_back(t);
        return out;
    };
    std::vector<std::string> before;
    for (const json::Json& t : over_all(report))
        before.push_back(t["text"].get<std::string>());
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", centre(*button)}}}))["ok"], true);
    std::optional<json::Json> tip;
    ASSERT_TRUE(wait_until("the tooltip", [&] {
        for (const json::Json& t : over_all(drawn(c)))
            if (std::find(before.begin(), before.end(), t["text"].get<std::string>()) == before.end())
                tip = t["box"];
        return tip.has_value();
    }));
    EXPECT_GE(at(*tip, 0), 0) << tip->dump();
    EXPECT_LE(at(*tip, 2), width) << tip->dump();
    EXPECT_LE(at(*tip, 3), height) << tip->dump();
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// With three layers selected, each of the six align buttons and the distribute button is a node a
// screen reader names, placed where the button is.
TEST(PanelDetailsWindow, AlignAndDistributeButtonsAreNamed) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {}, kScreen);
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    std::vector<std::uint64_t> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(created(run(
            c, "node.create",
            json::Json{{"type", "rectangle"}, {"x", 120 * i}, {"y", 0}, {"width", 100}, {"height", 100}})));
    run(c, "select.set", json::Json{{"ids", ids({layers[0], layers[1], layers[2]})}});
    const std::vector<std::string> names = {"Align left",         "Align horizontal centers", "Align right",
                                            "Align top",          "Align vertical centers",   "Align bottom",
                                            "Distribute and tidy"};
    json::Json report;
    std::vector<std::string> missing;
    EXPECT_TRUE(wait_until("the named align buttons", [&] {
        report = drawn(c);
        missing.clear();
        for (const std::string& name : names) {
            bool found = false;
            for (const json::Json& node : report["nodes"])
                if (node["name"] == name && at(node["rect"], 2) - at(node["rect"], 0) >= 16 &&
                    at(node["rect"], 3) - at(node["rect"], 1) >= 16)
                    found = true;
            if (!found) missing.push_back(name);
        }
        return missing.empty();
    })) << ::testing::PrintToString(missing);
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// One Escape closes the type settings window and keeps the text selected; the next one is the canvas's.
TEST(PanelDetailsWindow, EscapeInTypeSettingsClosesOnlyTheWindow) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // The built-in fonts: the rows above the type settings button keep their heights.
    auto started = start_controlled_editor("", {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}}, kScreen);
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t text =
        created(run(c, "node.create", json::Json{{"type", "text"}, {"x", 0}, {"y", 0}, {"text", "Pricing"}}));
    run(c, "select.set", json::Json{{"ids", ids({text})}});
    settle(c);
    const auto window_shown = [&] {
        const json::Json report = drawn(c);
        for (const json::Json& w : report["windows"])
            if (w["name"] == "ty_settings_window") return true;
        return false;
    };
    ASSERT_EQ(c.call("ui.set", json::Json{{"typeSettings", "Basics"}})["ok"], true);
    ASSERT_TRUE(wait_until("the type settings window", window_shown));
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", "Escape"}}}))["ok"], true);
    ASSERT_TRUE(wait_until("the window to close", [&] { return !window_shown(); }));
    frames(c);
    EXPECT_EQ(selection(c), ids({text}));
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", "Escape"}}}))["ok"], true);
    EXPECT_TRUE(wait_until("the canvas's Escape", [&] { return selection(c) != ids({text}); }));
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
