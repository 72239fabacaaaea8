// The main menu in the real editor: a click on one of its rows stays in the menu, also with the layers
// panel under it, and a menu taller than the window scrolls within it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

json::Json report(Connection& c) {
    return c.call("ui.inspect", json::Json::object())["result"];
}

json::Json selection(Connection& c) {
    return report(c)["status"]["selection"];
}

void input(Connection& c, std::initializer_list<json::Json> events) {
    ASSERT_EQ(c.call("ui.input", ui_input_events(events))["ok"], true);
}

void click(Connection& c, double x, double y) {
    const json::Json at = json::Json::array({x, y});
    input(c, {json::Json{{"move", at}}});
    input(c, {json::Json{{"down", at}}});
    input(c, {json::Json{{"up", at}}});
}

// The drawn texts of the main window.
json::Json drawn_texts(Connection& c) {
    return c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}})["result"]["drawn"]["texts"];
}

// The box of a drawn text, once it is drawn wholly inside the window's height.
std::optional<json::Json> text_box(Connection& c, std::string_view text, double height) {
    for (const json::Json& t : drawn_texts(c))
        if (t["text"] == text && t["box"][1].get<double>() >= 0 && t["box"][3].get<double>() <= height)
            return t["box"];
    return std::nullopt;
}

double centre_y(const json::Json& box) {
    return (box[1].get<double>() + box[3].get<double>()) / 2;
}

// A page of rectangles, enough for the layers panel's rows to fill the space under the main menu, and
// the top one selected.
std::uint64_t rows_under_the_menu(Connection& c) {
    run(c, "file.new", json::Json::object());
    std::uint64_t last = 0;
    for (int i = 0; i < 30; ++i)
        last = created(
            run(c, "node.create",
                json::Json{{"type", "rectangle"}, {"x", 20 * i}, {"y", 0}, {"width", 10}, {"height", 10}}));
    run(c, "select.set", json::Json{{"ids", ids({last})}});
    return last;
}

// The X display the editor draws on and its authority file, from its environment: "DISPLAY=… XAUTHORITY=…".
std::optional<std::string> editor_display(const Editor& editor) {
    const std::optional<pid_t> child = editor_child(editor.pid);
    if (!child) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(*child) + "/environ", std::ios::binary);
    std::string entry, display, authority;
    while (std::getline(in, entry, '\0')) {
        if (entry.starts_with("DISPLAY=")) display = entry;
        if (entry.starts_with("XAUTHORITY=")) authority = entry;
    }
    if (display.empty()) return std::nullopt;
    return display + " " + authority;
}

// The lines a command writes.
std::vector<std::string> command_lines(const std::string& command) {
    std::vector<std::string> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[256] = {};
    while (std::fgets(line, sizeof line, pipe)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        out.push_back(std::move(l));
    }
    ::pclose(pipe);
    return out;
}

// Clicks of the X server's own pointer on the editor's main window (the one of the screenshot's size),
// through xdotool.
struct XPointer {
    std::string display;  // the environment xdotool runs with
    std::string window;
    static std::optional<XPointer> of(const Editor& editor, std::uint32_t width, std::uint32_t height) {
        if (!std::filesystem::exists("/usr/bin/xdotool")) return std::nullopt;
        const std::optional<std::string> display = editor_display(editor);
        const std::optional<pid_t> child = editor_child(editor.pid);
        if (!display || !child) return std::nullopt;
        const std::string size = "WIDTH=" + std::to_string(width) + " HEIGHT=" + std::to_string(height);
        for (const std::string& window :
             command_lines(*display + " /usr/bin/xdotool search --onlyvisible --pid " +
                           std::to_string(*child) + " 2>/dev/null")) {
            std::string shape;
            for (const std::string& l : command_lines(
                     *display + " /usr/bin/xdotool getwindowgeometry --shell " + window + " 2>/dev/null"))
                if (l.starts_with("WIDTH=") || l.starts_with("HEIGHT="))
                    shape += (shape.empty() ? "" : " ") + l;
            if (shape == size) return XPointer{*display, window};
        }
        return std::nullopt;
    }
    bool click(double x, double y) const {
        const std::string at =
            std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
        const std::string command = display + " /usr/bin/xdotool mousemove --window " + window + " " + at +
                                    " sleep 0.05 click 1 > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

// Each row of the main menu's body lies over the layers panel: a click on it opens its menu and selects
// no layer, in the frame of the click and after it. Through the control server's input and, when
// xdotool is installed, through the X server's pointer.
TEST(MenuPointerWindow, AClickOnAMenuRowReachesNoLayerRowUnderIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    const auto shot = take_screenshot(c);
    ASSERT_TRUE(shot);
    std::optional<XPointer> x_pointer;
    if (std::filesystem::exists("/usr/bin/xdotool"))
        EXPECT_TRUE(wait_until("the editor's X window", [&] {
            return (x_pointer = XPointer::of(*started.editor, shot->width, shot->height)).has_value();
        }));
    struct Way {
        const char* name;
        std::function<void(double, double)> click;
    };
    std::vector<Way> ways = {{"control input", [&](double x, double y) { click(c, x, y); }}};
    if (x_pointer)
        ways.push_back({"X pointer", [&](double x, double y) { ASSERT_TRUE(x_pointer->click(x, y)); }});
    else
        std::fprintf(stderr, "xdotool is not installed: the clicks come through the control server only\n");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::uint64_t selected = rows_under_the_menu(c);
        settle(c);
        const json::Json before = selection(c);
        ASSERT_EQ(before, ids({selected}));
        way.click(28, 64);  // the rail's menu button
        ASSERT_TRUE(wait_until("the main menu", [&] { return report(c)["mainMenu"] == true; }));
        settle(c);
        for (const char* row : {"File", "Edit", "View", "Object", "Text", "Arrange", "Vector"}) {
            SCOPED_TRACE(row);
            std::optional<json::Json> box;
            ASSERT_TRUE(wait_until("the row " + std::string(row), [&] {
                for (const json::Json& t : drawn_texts(c))
                    if (t["text"] == row && t["box"][0].get<double>() < 100) box = t["box"];
                return box.has_value();
            }));
            way.click(120, centre_y(*box));
            frames(c);
            EXPECT_EQ(selection(c), before);
            EXPECT_EQ(report(c)["mainMenu"], true);
        }
        frames(c);
        EXPECT_EQ(selection(c), before);
        input(c, {json::Json{{"key", "Escape"}}});
        EXPECT_TRUE(wait_until("the menu closed", [&] { return report(c)["mainMenu"] == false; }));
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// The Object menu is taller than a 900-point window: it stays inside the window, and its last rows come
// into view with the wheel, or with the arrow keys, and answer there.
TEST(MenuPointerWindow, AMenuTallerThanTheWindowScrollsWithinIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    const auto shot = take_screenshot(c);
    ASSERT_TRUE(shot);
    const double height = shot->height;
    ASSERT_LE(height, 900);
    run(c, "file.new", json::Json::object());
    const std::uint64_t frame =
        created(run(c, "node.create",
                    json::Json{{"type", "frame"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 200}}));
    const std::uint64_t inner = created(run(c, "node.create",
                                            json::Json{{"type", "rectangle"},
                                                       {"x", 10},
                                                       {"y", 10},
                                                       {"width", 20},
                                                       {"height", 20},
                                                       {"parent", json::json_uint(frame)}}));
    const auto menus_inside = [&] {
        const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
        int menus = 0;
        for (const json::Json& w : shot["result"]["drawn"]["windows"])
            if (w["kind"] == "menu") {
                ++menus;
                EXPECT_GE(w["rect"][1].get<double>(), 0) << w.dump();
                EXPECT_LE(w["rect"][3].get<double>(), height) << w.dump();
            }
        return menus;
    };
    const char* const last_rows[] = {"Rename", "Batch rename\u2026", "Move to page", "Select layer"};

    // The wheel over the menu.
    run(c, "select.set", json::Json{{"ids", ids({inner})}});
    ASSERT_EQ(c.call("ui.set", json::Json{{"mainMenu", "Object"}})["ok"], true);
    std::optional<json::Json> first_row;
    ASSERT_TRUE(wait_until("the Object menu",
                           [&] { return (first_row = text_box(c, "Frame selection", height)).has_value(); }));
    EXPECT_EQ(menus_inside(), 2);
    EXPECT_FALSE(text_box(c, "Select layer", height));
    const double over_x = (*first_row)[0].get<double>() + 20;
    input(c, {json::Json{{"move", json::Json::array({over_x, 400})}}});
    EXPECT_TRUE(wait_until("the last rows in view", [&] {
        input(c, {json::Json{{"scroll", json::Json::array({0, -2})}}});
        frames(c, 1);
        for (const char* row : last_rows)
            if (!text_box(c, row, height)) return false;
        return true;
    }));
    EXPECT_EQ(menus_inside(), 2);
    EXPECT_EQ(report(c)["mainMenu"], true);
    // Its rows answer where they are now: Select layer opens its submenu, whose Select parent runs.
    const std::optional<json::Json> select_layer = text_box(c, "Select layer", height);
    ASSERT_TRUE(select_layer);
    click(c, over_x, centre_y(*select_layer));
    std::optional<json::Json> parent_row;
    ASSERT_TRUE(wait_until("the Select layer submenu",
                           [&] { return (parent_row = text_box(c, "Select parent", height)).has_value(); }));
    EXPECT_EQ(menus_inside(), 3);
    click(c, (*parent_row)[0].get<double>() + 20, centre_y(*parent_row));
    EXPECT_TRUE(wait_until("the frame selected", [&] { return selection(c) == ids({frame}); }));
    EXPECT_EQ(report(c)["mainMenu"], false);

    // The arrow keys: from the body's Object row into its menu, and Up to its last row.
    run(c, "select.set", json::Json{{"ids", ids({inner})}});
    ASSERT_EQ(c.call("ui.set", json::Json{{"mainMenu", ""}})["ok"], true);
    ASSERT_TRUE(wait_until("the main menu", [&] { return report(c)["mainMenu"] == true; }));
    for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Right", "Up"})
        input(c, {json::Json{{"key", key}}});
    EXPECT_TRUE(
        wait_until("Select layer in view", [&] { return text_box(c, "Select layer", height).has_value(); }));
    EXPECT_EQ(menus_inside(), 3);  // the row has the focus: its submenu is open
    for (const char* key : {"Right", "Down", "Enter"})
        input(c, {json::Json{{"key", key}}});
    EXPECT_TRUE(wait_until("the frame selected", [&] { return selection(c) == ids({frame}); }));

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
