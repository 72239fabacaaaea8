// Tool windows of the real editor, driven through the control server: More info and Edit variable each
// open as a native window of their own, sized from the main window, captured against a golden, and
// closed from their own keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "json/text_reader.h"

namespace brendosta::app {
namespace {

// The tool windows of window.list, in list order.
std::vector<json::Json> tools(Connection& c) {
    std::vector<json::Json> out;
    const json::Json list = c.call("window.list", json::Json::object())["result"];
    for (const json::Json& w : list)
        if (w.contains("tool")) out.push_back(w);
    return out;
}

std::optional<ui_support::CapturedFrame> capture(Connection& c, const json::Json& window) {
    json::Json shot = c.call("ui.screenshot", json::Json{{"window", window["id"]}});
    if (shot["ok"] != true) return std::nullopt;
    return screenshot_pixels(shot["result"]);
}

void press_escape(Connection& c, const json::Json& window) {
    json::Json pressed = c.call(
        "ui.input",
        json::Json{{"window", window["id"]}, {"events", json::Json::array({json::Json{{"key", "Escape"}}})}});
    ASSERT_EQ(pressed["ok"], true) << pressed.dump();
    settle(c);
}

TEST(ToolWindows, MoreInfoAndEditVariableInWindowsOfTheirOwn) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    ASSERT_EQ(c->call("ui.set", json::Json{{"moreInfo", true}})["ok"], true);
    settle(*c);
    std::vector<json::Json> open = tools(*c);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["tool"], "moreInfo");
    EXPECT_EQ(open[0]["title"], "More info");
    EXPECT_EQ(open[0]["owner"], 0);
    // Sized from the main window: 720 × 620 on a screen this large.
    EXPECT_EQ(open[0]["size"], json::Json::array({720, 620}));
    // The main window keeps its own frame: nothing of the page is drawn there.
    const auto more_info = capture(*c, open[0]);
    ASSERT_TRUE(more_info);
    EXPECT_EQ(more_info->width, 720u);
    EXPECT_EQ(more_info->height, 620u);
    expect_golden("tool_window_more_info", *more_info);
    press_escape(*c, open[0]);
    EXPECT_TRUE(tools(*c).empty());

    run(*c, "variable.createCollection",
        *json::json_value_from_text(R"({"name": "Brand", "modes": ["Light", "Dark"]})"));
    run(*c, "variable.create", *json::json_value_from_text(R"({"collection": "Brand", "name": "color/accent",
        "type": "color", "values": {"Light": "#0A84FF", "Dark": "#409CFF"}})"));
    json::Json shown = c->call("ui.set", *json::json_value_from_text(
                                             R"({"variablesWindow": {"collection": "Brand",
                                                 "details": "color/accent"}})"));
    ASSERT_EQ(shown["ok"], true) << shown.dump();
    settle(*c);
    open = tools(*c);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]["tool"], "localVariables");
    EXPECT_EQ(open[0]["size"], json::Json::array({880, 480}));
    EXPECT_EQ(open[1]["tool"], "variableDetails");
    EXPECT_EQ(open[1]["title"], "Edit variable");
    const auto details = capture(*c, open[1]);
    ASSERT_TRUE(details);
    expect_golden("tool_window_variable_details", *details);
    // Escape there closes only the details; the variables window stays.
    press_escape(*c, open[1]);
    open = tools(*c);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["tool"], "localVariables");
    // A click on its own close button, in its own window, closes it.
    const json::Json at = json::Json::array({880 - 22, 22});
    const auto input = [&](json::Json events) {
        return c->call("ui.input", json::Json{{"window", open[0]["id"]}, {"events", std::move(events)}});
    };
    const json::Json moved = input(json::Json::array({json::Json{{"move", at}}}));
    ASSERT_EQ(moved["ok"], true) << moved.dump();
    settle(*c);
    const json::Json clicked = input(json::Json::array({json::Json{{"down", at}}, json::Json{{"up", at}}}));
    ASSERT_EQ(clicked["ok"], true) << clicked.dump();
    settle(*c);
    EXPECT_TRUE(tools(*c).empty());

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A tool window opens where the last session left it, at the size it had, and this session's place is
// written back for the next.
TEST(ToolWindows, KeepTheirPlaceAndSizeBetweenSessions) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("pelto-tool-places-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config / "pelto");
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{config};
    {
        std::ofstream out(config / "pelto" / "tool_windows.json");
        out << R"({"localVariables": {"position": [60, 50], "size": [640, 420]}})";
    }
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                                           {{"XDG_CONFIG_HOME", config.string()}}, "-screen 0 1600x1000x24");
    ASSERT_TRUE(started);
    auto& c = started.control;
    ASSERT_EQ(c->call("ui.set", *json::json_value_from_text(R"({"variablesWindow": {}})"))["ok"], true);
    settle(*c);
    std::vector<json::Json> open = tools(*c);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["size"], json::Json::array({640, 420}));
    const auto shot = capture(*c, open[0]);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640u);
    EXPECT_EQ(shot->height, 420u);
    ASSERT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();

    std::ifstream in(config / "pelto" / "tool_windows.json");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto kept = json::json_value_from_text(text);
    ASSERT_TRUE(kept) << text;
    EXPECT_EQ((*kept)["localVariables"]["size"], json::Json::array({640, 420})) << text;
}

// Control requests sent to a tool window act in the state of the window that opened it: its document,
// not the main window's.
TEST(ToolWindows, RequestsSentThereActInTheirOwnersState) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started =
        start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", {}, "-screen 0 1600x1000x24");
    ASSERT_TRUE(started);
    auto& c = started.control;
    const json::Json made = c->call("window.new", json::Json::object());
    ASSERT_EQ(made["ok"], true) << made.dump();
    const json::Json extra = made["result"]["window"];
    settle(*c);
    const json::Json asked = c->call("ui.set", json::Json{{"window", extra}, {"moreInfo", true}});
    ASSERT_EQ(asked["ok"], true) << asked.dump();
    settle(*c);
    std::vector<json::Json> open = tools(*c);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["owner"], extra);
    const json::Json owner_report = c->call("ui.inspect", json::Json{{"window", extra}})["result"];
    const json::Json main_report = c->call("ui.inspect", json::Json{{"window", 0}})["result"];
    const json::Json tool_report = c->call("ui.inspect", json::Json{{"window", open[0]["id"]}})["result"];
    ASSERT_NE(owner_report["status"]["document"], main_report["status"]["document"]);
    EXPECT_EQ(tool_report["status"]["document"], owner_report["status"]["document"]) << tool_report.dump();
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
