// Input that a control client queues with ui.input reaches the real window as the system's own would,
// and the answer comes once it was applied: a press and a release in one request click the canvas, a key
// entry switches the tool; and a Ctrl-C
// (SIGINT) with an unsaved document writes its recovery copy before the editor ends.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "ui/menus/main_menu.h"
#include "ui/shell/toolbars.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

json::Json status_of(Connection& c) {
    json::Json report = c.call("ui.inspect", json::Json::object());
    EXPECT_EQ(report["ok"], true) << report.dump();
    return report["result"]["status"];
}

// Polls the report until `done` holds for its status (the events take a frame or two).
::testing::AssertionResult wait_for(Connection& c, const std::function<bool(const json::Json&)>& done) {
    return wait_until("the status to change", [&] { return done(status_of(c)); });
}

TEST(InputWindow, QueuedEventsClickTheCanvasAndPressKeys) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    // A layer under every point of the canvas, then nothing selected.
    json::Json made = c->call(
        "engine.execute",
        json::Json{
            {"command", "node.create"},
            {"params",
             {{"type", "rectangle"}, {"x", -50000}, {"y", -50000}, {"width", 100000}, {"height", 100000}}}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    const json::Json id = made["result"]["id"];
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    json::Json report = c->call("ui.inspect", json::Json::object());
    const json::Json rect = report["result"]["canvas"]["rect"];
    const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2;
    const double y = (rect[1].get<double>() + rect[3].get<double>()) / 2;

    json::Json queued = c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                                             json::Json{{"down", json::Json::array({x, y})}},
                                                             json::Json{{"up", json::Json::array({x, y})}}}));
    ASSERT_EQ(queued["ok"], true) << queued.dump();
    EXPECT_EQ(queued["result"]["queued"], 3u);
    // The answer comes once the window applied the events: the click has selected by then.
    EXPECT_EQ(status_of(*c)["selection"], json::Json::array({id}));

    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "R"}}}))["ok"], true);
    EXPECT_EQ(status_of(*c)["tool"], "rectangle");
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "V"}}}))["ok"], true);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& s) { return s["tool"] == "move"; }))
        << status_of(*c).dump();

    // A refused request changes nothing.
    json::Json refused =
        c->call("ui.input", ui_input_events({json::Json{{"key", "R"}}, json::Json{{"key", "Foo"}}}));
    EXPECT_EQ(refused["ok"], false);
    frames(*c);
    EXPECT_EQ(status_of(*c)["tool"], "move");

    // The bottom toolbar's shape button picks its tool, and the click stays the toolbar's: the layer
    // under it is not selected.
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    const ui::MainToolbarLayout bar = ui::main_toolbar_layout(
        {rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>()});
    const double bx = (bar.groups[2].x0 + bar.groups[2].x1) / 2,
                 by = (bar.groups[2].y0 + bar.groups[2].y1) / 2;
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({bx, by})}}}))["ok"],
              true);
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({bx, by})}},
                                                   json::Json{{"up", json::Json::array({bx, by})}}}))["ok"],
              true);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& s) { return s["tool"] == "rectangle"; }))
        << status_of(*c).dump();
    EXPECT_EQ(status_of(*c)["selection"], json::Json::array());
    // The bar is a keyboard region of its own: the press put the focus there, and F6 goes on to the
    // layers.
    const auto focus_region = [&] {
        return c->call("ui.inspect", json::Json::object())["result"]["focus"]["region"];
    };
    EXPECT_EQ(focus_region(), "toolbar");
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "F6"}}}))["ok"], true);
    EXPECT_EQ(focus_region(), "layers");
    // Round to the bar again: its current tool's button takes the keyboard, and the report names it.
    for (int i = 0; i < 4 && focus_region() != "toolbar"; ++i)
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "F6"}}}))["ok"], true);
    ASSERT_EQ(focus_region(), "toolbar");
    EXPECT_TRUE(wait_until("the focused control named", [&] {
        return c->call("ui.inspect", json::Json::object())["result"]["focus"]["control"] == "Rectangle";
    })) << c->call("ui.inspect", json::Json::object())["result"]["focus"].dump();

    // The rail's menu button (below the 40-point tab bar) opens the main menu with a click and closes it
    // with the next.
    const auto main_menu_open = [&] {
        return c->call("ui.inspect", json::Json::object())["result"]["mainMenu"] == true;
    };
    const auto click_rail_menu = [&] {
        ASSERT_EQ(
            c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({28, 64})}}}))["ok"],
            true);
        ASSERT_EQ(
            c->call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({28, 64})}}}))["ok"],
            true);
        ASSERT_EQ(
            c->call("ui.input", ui_input_events({json::Json{{"up", json::Json::array({28, 64})}}}))["ok"],
            true);
    };
    click_rail_menu();
    EXPECT_TRUE(main_menu_open());
    click_rail_menu();
    EXPECT_FALSE(main_menu_open());
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A real pointer path through the main menu: the rail's button opens it, resting on "File" opens its
// submenu, a click on the submenu's first row ("New design file") runs it and closes the menu. Then the
// same at an interface size of 200%, which the window lowers to fit and reads the pointer in.
TEST(InputWindow, APointerClickOnAMenuRowRunsItAtEveryInterfaceSize) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    const auto report = [&] { return c->call("ui.inspect", json::Json::object())["result"]; };
    const auto click = [&](double x, double y) {
        ASSERT_EQ(
            c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}}}))["ok"],
            true);
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({x, y})}},
                                                       json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
                  true);
    };
    // The File row sits below "Actions…" at (8, 88); its submenu opens 12 to the right of the body
    // (at least 240 wide) with its first row level with it, moved up as far as the window's bottom asks.
    const double file_y = 88 + 8 + 30 + 6 + 14;
    double window_points = 0;
    const auto first_file_row = [&] {
        ui::AppState menus = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
        ui::MainMenuHost host;
        host.open = {"File"};
        ui::MenuInput in;
        in.window_width = 10000;
        in.window_height = static_cast<float>(window_points);
        const auto views = ui::main_menu_view(menus, host, in, [](std::string_view, float size) {
            return std::pair{10.0f, size};
        });
        const ui::MenuRect& row = views.back().layout.rows.front();
        return static_cast<double>(row.y0 + row.y1) / 2;
    };
    const auto new_file_from_menu = [&] {
        const std::size_t tabs = report()["tabs"].size();
        click(28, 64);
        ASSERT_TRUE(report()["mainMenu"] == true);
        ASSERT_EQ(c->call("ui.input",
                          ui_input_events({json::Json{{"move", json::Json::array({100, file_y})}}}))["ok"],
                  true);
        // The File submenu opens at the first frame after the pointer has rested on its row for the
        // menu's hover delay (0.15 s of wall time): that delay, then frames.
        std::this_thread::sleep_for(150ms);
        frames(*c);
        click(420, first_file_row());
        EXPECT_TRUE(wait_until("a new tab", [&] { return report()["tabs"].size() != tabs; }));
        const json::Json r = report();
        EXPECT_EQ(r["tabs"].size(), tabs + 1);
        EXPECT_EQ(r["mainMenu"], false);
    };
    const auto shot = take_screenshot(*c);
    ASSERT_TRUE(shot);
    window_points = shot->height;
    new_file_from_menu();

    ASSERT_EQ(
        c->call("engine.execute", json::Json{{"command", "pref.uiScale"}, {"params", {{"scale", 2}}}})["ok"],
        true);
    // Twice the size leaves less than 800 × 500 points in the window: the zoom is what fits.
    const double fit = std::min(shot->width / 800.0, shot->height / 500.0);
    ASSERT_LT(fit, 2);
    json::Json scale;
    EXPECT_TRUE(wait_until("the interface scale 2", [&] {
        scale = report()["uiScale"];
        return scale["choice"] == 2 && scale["zoom"] != 1;
    }));
    EXPECT_EQ(scale["choice"], 2);
    EXPECT_NEAR(scale["zoom"].get<double>(), std::max(fit, 1.0), 1e-6) << scale.dump();
    EXPECT_NEAR(scale["drawn"].get<double>(), std::max(fit, 1.0), 1e-6);
    EXPECT_EQ(scale["limited"], true);
    // The same pixels show fewer points, and the screenshot keeps its size.
    const json::Json rect = report()["canvas"]["rect"];
    EXPECT_LT(rect[2].get<double>(), shot->width / fit + 1) << rect.dump();
    const auto zoomed = take_screenshot(*c);
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(zoomed->width, shot->width);
    window_points = zoomed->height / scale["zoom"].get<double>();
    new_file_from_menu();
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// Tab is the canvas's (the next layer) until the focus is in a panel; there it moves between the
// panel's widgets and the selection stays.
TEST(InputWindow, TabMovesThroughThePanelOnlyOffTheCanvas) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json made = c->call(
        "engine.execute",
        json::Json{{"command", "node.create"},
                   {"params", {{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    const json::Json only = json::Json::array({made["result"]["id"]});
    const auto select = [&] {
        ASSERT_EQ(c->call("engine.execute",
                          json::Json{{"command", "select.set"}, {"params", {{"ids", only}}}})["ok"],
                  true);
    };
    const auto focus = [&] { return c->call("ui.inspect", json::Json::object())["result"]["focus"]; };
    select();
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "Tab"}}}))["ok"], true);
    EXPECT_TRUE(wait_for(*c, [&](const json::Json& s) { return s["selection"] != only; }))
        << status_of(*c).dump();
    select();
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "F6"}}}))["ok"], true);
    ASSERT_EQ(focus()["region"], "properties");
    ASSERT_EQ(
        c->call("ui.input", ui_input_events({json::Json{{"key", "Tab"}}, json::Json{{"key", "Tab"}}}))["ok"],
        true);
    frames(*c);
    EXPECT_EQ(status_of(*c)["selection"], only);
    EXPECT_EQ(focus()["region"], "properties");
    EXPECT_EQ(focus()["keyboard"], true);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

TEST(InputWindow, TheKeyboardAlonePicksAToolFromAFlyoutAndPlacesIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    const auto keys = [&](std::initializer_list<std::string_view> names) {
        for (std::string_view k : names)
            ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", std::string(k)}}}))["ok"], true)
                << k;
    };
    const auto view = [&] {
        return c->call("engine.execute", json::Json{{"command", "view.get"}})["result"];
    };
    const json::Json before = view();
    // F6 twice: the properties, then the toolbar at the current tool; five steps right to the shapes'
    // chevron, Enter opens its flyout, three rows down is Ellipse.
    keys({"F6", "F6"});
    const auto region_is = [&](std::string_view r) {
        return wait_for(*c, [&](const json::Json&) {
            return c->call("ui.inspect", json::Json::object())["result"]["focus"]["region"] == r;
        });
    };
    ASSERT_TRUE(region_is("toolbar"));
    keys({"Right", "Right", "Right", "Right", "Right", "Enter"});
    frames(*c);  // the focus follows into the flyout a frame after it shows
    keys({"Down", "Down", "Down", "Enter"});
    EXPECT_TRUE(wait_for(*c, [](const json::Json& s) { return s["tool"] == "ellipse"; }))
        << status_of(*c).dump();
    // The arrows moved the focus, not the view.
    EXPECT_EQ(view(), before);
    // Back on the shapes' button, Enter places an ellipse and sends the keyboard to the canvas.
    frames(*c);
    keys({"Left", "Enter"});
    EXPECT_TRUE(wait_for(*c, [](const json::Json& s) { return s["selection"].size() == 1; }))
        << status_of(*c).dump();
    EXPECT_TRUE(region_is("canvas"));
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// Enter and Space on the focused layer row click it, and only it: the canvas never sees the Enter (which
// would select the frame's children there).
TEST(InputWindow, EnterAndSpaceOnTheFocusedLayerRowSelectIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json all = c->call("engine.execute", json::Json{{"command", "select.all"}});
    ASSERT_EQ(all["ok"], true) << all.dump();
    const json::Json frame = status_of(*c)["selection"];
    ASSERT_EQ(frame.size(), 1u) << frame.dump();
    const auto key = [&](std::string_view k) {
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", std::string(k)}}}))["ok"], true)
            << k;
    };
    // F6 from the canvas: the properties, the toolbar, then the layers, at the selected row.
    for (int i = 0; i < 3; ++i)
        key("F6");
    ASSERT_TRUE(wait_for(*c, [&](const json::Json&) {
        return c->call("ui.inspect", json::Json::object())["result"]["focus"]["region"] == "layers";
    }));
    frames(*c);
    key("Enter");
    frames(*c);
    EXPECT_EQ(status_of(*c)["selection"], frame);
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    frames(*c);
    key("Space");
    EXPECT_TRUE(wait_for(*c, [&](const json::Json& s) { return s["selection"] == frame; }))
        << status_of(*c).dump();
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    frames(*c);
    key("Enter");
    EXPECT_TRUE(wait_for(*c, [&](const json::Json& s) { return s["selection"] == frame; }))
        << status_of(*c).dump();
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A finger held on a layer row in the real window: the row becomes the selection and the layer menu
// opens at the finger, with nothing else sent; lifting the finger chooses nothing from it.
TEST(InputWindow, AFingerHeldOnALayerRowOpensItsMenu) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.all"}})["ok"], true);
    const json::Json frame = status_of(*c)["selection"];
    ASSERT_EQ(frame.size(), 1u);
    // The only top-level row of the sample's first page, the lowest of the panel: found by clicking up the
    // panel from its empty space until it selects.
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const double x = rect[0].get<double>() / 2;
    double y = 760;
    for (; y > 100; y -= 12) {
        ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                                       json::Json{{"down", json::Json::array({x, y})}},
                                                       json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
                  true);
        if (status_of(*c)["selection"] == frame) break;
    }
    ASSERT_GT(y, 100) << "no layer row found";
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, 900})}}}))["ok"],
              true);
    const auto menu_open = [&] {
        return c->call("ui.inspect", json::Json::object())["result"]["contextMenu"].is_object();
    };
    ASSERT_EQ(
        c->call("ui.input",
                ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                 json::Json{{"down", json::Json::array({x, y})}, {"touch", true}}}))["ok"],
        true);
    ASSERT_TRUE(wait_until("the long touch to open the layer menu", menu_open));
    const json::Json menu = c->call("ui.inspect", json::Json::object())["result"]["contextMenu"];
    ASSERT_TRUE(menu.is_object()) << menu.dump();
    EXPECT_EQ(menu["ids"], frame);
    EXPECT_EQ(menu["x"], x);
    EXPECT_EQ(status_of(*c)["selection"], frame);
    ASSERT_EQ(
        c->call("ui.input",
                ui_input_events({json::Json{{"up", json::Json::array({x, y})}, {"touch", true}}}))["ok"],
        true);
    frames(*c);
    EXPECT_TRUE(menu_open());
    EXPECT_EQ(status_of(*c)["selection"], frame);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// F6 leaves a field that holds the keys, whose frames the shortcuts skip: the page colour's hex field at
// the head of the right panel.
TEST(InputWindow, F6LeavesAFieldThatHoldsTheKeys) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const double x = rect[2].get<double>() + 59, y = 185;
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                                   json::Json{{"down", json::Json::array({x, y})}},
                                                   json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
              true);
    frames(*c);
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "R"}}}))["ok"], true);
    frames(*c);
    ASSERT_EQ(status_of(*c)["tool"], "move") << "the click did not reach the field";
    ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "F6"}}}))["ok"], true);
    EXPECT_TRUE(wait_for(*c, [&](const json::Json&) {
        return c->call("ui.inspect", json::Json::object())["result"]["focus"]["region"] == "toolbar";
    }));
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

TEST(InputWindow, CtrlCWritesTheRecoveryCopyAndTheNextStartReopensIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path state = fs::temp_directory_path() / ("pelto-sigint-" + std::to_string(::getpid()));
    fs::remove_all(state);
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_STATE_HOME", state.string()}};
    {
        auto editor = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", env);
        ASSERT_TRUE(editor);
        auto port = editor->port();
        ASSERT_TRUE(port) << editor->stderr_text();
        auto c = connect_control(*port);
        ASSERT_TRUE(c);
        json::Json edit = c->call(
            "engine.execute", json::Json{{"command", "file.rename"}, {"params", {{"name", "Interrupted"}}}});
        ASSERT_EQ(edit["ok"], true) << edit.dump();
        auto child = editor_child(editor->pid);
        ASSERT_TRUE(child);
        ASSERT_EQ(::kill(*child, SIGINT), 0);
        EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
    }
    std::size_t copies = 0;
    for (const auto& folder : fs::directory_iterator(state / "pelto" / "Recovery"))
        for (const auto& e : fs::directory_iterator(folder.path()))
            copies += e.path().extension() == ".pelto";
    EXPECT_EQ(copies, 1u);
    {
        auto started = start_controlled_editor("", env);
        ASSERT_TRUE(started);
        auto& editor = started.editor;
        auto& c = started.control;
        json::Json report = c->call("ui.inspect", json::Json::object());
        bool found = false;
        for (const json::Json& tab : report["result"]["tabs"])
            found = found || tab["name"] == "Interrupted";
        EXPECT_TRUE(found) << report.dump().substr(0, 2000);
        EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
        EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
    }
    fs::remove_all(state);
}

// The layout grid's settings icon opens the grid's editor with a pointer click in the window, and the
// editor's size field takes a typed value (closed, the click and the keys would reach the canvas). The panel
// is scrolled to its end, where the last section's rows sit at a fixed distance above the window's bottom.
TEST(InputWindow, ALayoutGridsSettingsIconOpensItsEditorWithAClick) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json made = c->call(
        "engine.execute",
        json::Json{{"command", "node.create"},
                   {"params", {{"type", "frame"}, {"x", 0}, {"y", 0}, {"width", 300}, {"height", 200}}}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    const json::Json id = made["result"]["id"];
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "grid.add"}})["ok"], true);
    const auto grid_size = [&] {
        json::Json got =
            c->call("engine.execute", json::Json{{"command", "node.get"}, {"params", {{"id", id}}}});
        return got["result"]["grids"][0]["size"];
    };
    ASSERT_EQ(grid_size(), 10.0);
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const auto shot = take_screenshot(*c);
    ASSERT_TRUE(shot);
    const double panel_x = rect[2].get<double>(), bottom = shot->height;
    ASSERT_EQ(c->call("ui.input",
                      ui_input_events({json::Json{{"move", json::Json::array({panel_x + 100, bottom / 2})}},
                                       json::Json{{"scroll", json::Json::array({0, -50})}}}))["ok"],
              true);
    const auto click = [&](double x, double y) {
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                                       json::Json{{"down", json::Json::array({x, y})}},
                                                       json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
                  true);
    };
    // The grid row: 24-point icon 27 points into the panel; its editor's size field 50 points below.
    const double row_y = bottom - 137, field_y = row_y + 50;
    const auto type_size = [&](std::string_view text) {
        click(panel_x + 30, field_y);
        ASSERT_EQ(c->call("ui.input", ui_input_events({json::Json{{"key", "A"}, {"ctrl", true}},
                                                       json::Json{{"text", std::string(text)}},
                                                       json::Json{{"key", "Enter"}}}))["ok"],
                  true);
    };
    click(panel_x + 27, row_y);
    type_size("24");
    EXPECT_TRUE(wait_until("the grid size 24", [&] { return grid_size() == 24.0; }));
    EXPECT_EQ(grid_size(), 24.0);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A component dragged from the assets panel with Alt held over an instance marks that instance as the
// one the drop swaps (the tool report shows it while the pointer rests there), and the release ends it.
TEST(InputWindow, AnAltDragFromTheAssetsOverAnInstanceMarksItsSwapTarget) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    const auto execute = [&](std::string_view command, json::Json params = json::Json::object()) {
        json::Json r = c->call("engine.execute", json::Json{{"command", command}, {"params", params}});
        EXPECT_EQ(r["ok"], true) << command << " " << r.dump();
        return r["result"];
    };
    const json::Json components = execute("component.list");
    ASSERT_EQ(components.size(), 1u) << components.dump();
    const json::Json inst = execute(
        "instance.create", json::Json{{"component", components[0]["id"]}, {"x", 2000}, {"y", 2000}})["id"];
    // The instance fills the canvas around its centre.
    execute("select.set", json::Json{{"ids", json::Json::array({inst})}});
    execute("view.zoomSelection");
    execute("select.none");
    const auto report = [&] { return c->call("ui.inspect", json::Json::object())["result"]; };
    const json::Json rect = report()["canvas"]["rect"];
    const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2,
                 y = (rect[1].get<double>() + rect[3].get<double>()) / 2;
    const auto input = [&](std::initializer_list<json::Json> list) {
        ASSERT_EQ(c->call("ui.input", ui_input_events(list))["ok"], true);
    };
    // The rail's Assets tab, then a press on the panel's one tile (the sample's "Button"), dragged onto
    // the canvas.
    input({json::Json{{"move", json::Json::array({28, 180})}},
           json::Json{{"down", json::Json::array({28, 180})}},
           json::Json{{"up", json::Json::array({28, 180})}}});
    ASSERT_TRUE(wait_until("the Assets tab", [&] { return report()["leftTab"] == "Assets"; }));
    input({json::Json{{"move", json::Json::array({121, 226})}},
           json::Json{{"down", json::Json::array({121, 226})}}});
    input({json::Json{{"move", json::Json::array({140, 240})}}});
    input({json::Json{{"move", json::Json::array({x, y})}}});
    frames(*c);
    EXPECT_TRUE(report()["tool"]["overlay"]["swap_target"].is_null()) << "no Alt, a plain place";
    input({json::Json{{"hold", {{"alt", true}}}}});
    input({json::Json{{"move", json::Json::array({x + 1, y + 1})}, {"alt", true}}});
    json::Json target;
    EXPECT_TRUE(wait_until("a swap target", [&] {
        target = report()["tool"]["overlay"]["swap_target"];
        return !target.is_null();
    }));
    EXPECT_EQ(target, inst);
    input({json::Json{{"up", json::Json::array({x + 1, y + 1})}, {"alt", true}}});
    frames(*c);
    EXPECT_TRUE(report()["tool"]["overlay"]["swap_target"].is_null());
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A finger held still on the canvas opens the canvas menu at the finger, for what a secondary click there
// selects; lifting it afterwards presses nothing, so the menu stays.
TEST(InputWindow, AFingerHeldOnTheCanvasOpensItsMenu) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    ASSERT_EQ(c->call("engine.execute", json::Json{{"command", "select.none"}})["ok"], true);
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const double x = std::round((rect[0].get<double>() + rect[2].get<double>()) / 2),
                 y = std::round((rect[1].get<double>() + rect[3].get<double>()) / 2);
    const auto menu = [&] { return c->call("ui.inspect", json::Json::object())["result"]["contextMenu"]; };
    ASSERT_EQ(
        c->call("ui.input",
                ui_input_events({json::Json{{"move", json::Json::array({x, y})}},
                                 json::Json{{"down", json::Json::array({x, y})}, {"touch", true}}}))["ok"],
        true);
    ASSERT_TRUE(wait_until("the long touch to open the canvas menu", [&] { return menu().is_object(); }));
    const json::Json held = menu();
    ASSERT_TRUE(held.is_object()) << held.dump();
    EXPECT_EQ(held["x"], x);
    EXPECT_EQ(held["y"], y);
    EXPECT_EQ(held["ids"], status_of(*c)["selection"]);
    ASSERT_EQ(
        c->call("ui.input",
                ui_input_events({json::Json{{"up", json::Json::array({x, y})}, {"touch", true}}}))["ok"],
        true);
    frames(*c);
    EXPECT_EQ(menu(), held);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
