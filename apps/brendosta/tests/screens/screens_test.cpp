// The screenshot suite: the whole editor under a virtual display of 1440 × 900 at scale 1, one screen per
// test. Each opens its fixture document, scripts the state through the control port (`ui.set` and
// `engine.execute`), lets two frames draw and compares `ui.screenshot` with its golden in
// ui/tests/data/golden/screens/ (channels within 2, at most 0.5 % of the pixels differing).
// scripts/update-screens.sh rewrites the goldens.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "apps/brendosta/tests/screens/screen_rules.h"
#include "engine/catalogue.h"
#include "engine/menu_model.h"
#include "json/text_reader.h"
#include "ui/i18n/catalogues.h"
#include "ui/i18n/interface_language.h"
#include "ui/widgets/translate.h"

namespace brendosta::app {
namespace {

struct Screen {
    const char* name;
    // In ui/tests/screens/data/, empty for none.
    const char* fixture;
    // A JSON array of [method, params] pairs, run in order.
    const char* steps;
    // The tool window the screen is of ("localVariables"), or the main window when empty.
    const char* tool = "";
    // Whether it has a golden in ui/tests/data/golden/screens/; the others are checked by rule only.
    bool golden = true;
};

// The screens and the requests that set them up. Layer ids are the fixtures' own.
const Screen kScreens[] = {
    // The right panel scrolled to the typography section.
    {"S1_design_typography", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1320, 600]}]}],
         ["ui.input", {"events": [{"scroll": [0, -6]}]}],
         ["ui.input", {"events": [{"move": [400, 820]}]}],
         ["ui.set", {"typeSettings": "Details"}]])"},
    {"S2_color_picker_styles", "s2_gradient.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design", "colorPicker": {"fills": true, "index": 0}, "stylePicker": "fill"}]])"},
    // "color/brand" is selected: its row is marked while "Edit variable" shows it. The variables window
    // is a window of its own.
    {"S3_local_variables", "s3_variables.pelto",
     R"([["ui.set", {"variablesWindow": {"collection": "Brand", "group": "color", "details": "color/brand"}}],
         ["ui.input", {"events": [{"move": [150, 600]}]}]])",
     "localVariables"},
    {"S4_home_grid", "",
     R"([["engine.execute", {"command": "file.open", "params": {"path": "@copy/s4_poster.pelto"}}],
         ["engine.execute", {"command": "file.open", "params": {"path": "@copy/s4_wireframes.pelto"}}],
         ["engine.execute", {"command": "file.open", "params": {"path": "@copy/s4_icons.pelto"}}],
         ["engine.execute", {"command": "file.close", "params": {}}],
         ["engine.execute", {"command": "file.close", "params": {}}],
         ["engine.execute", {"command": "file.close", "params": {}}],
         ["ui.set", {"home": true, "homeSection": "recents", "homeRecentsView": "grid"}]])"},
    {"S5_prototype_preview", "s5_prototype.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "prototype", "protoEditor": [2, 0], "preview": true}]])"},
    {"S6_comments", "s6_comments.pelto",
     // Made now, so that their times read the same on every run; the reply comes before the later
     // threads, so that the list's order is the same whatever second each lands in.
     R"([["engine.execute", {"command": "comment.add", "params": {"x": 120, "y": 140, "author": "Ann Lee",
                                                                 "text": "Can we make the headline shorter?"}}],
         ["engine.execute", {"command": "comment.reply", "params": {"id": 1, "author": "Bob Stone",
                                                                   "text": "Shortened in the next version, @Ann Lee."}}],
         ["engine.execute", {"command": "comment.add", "params": {"x": 128, "y": 146, "author": "Bob Stone",
                                                                 "text": "Agreed, and bolder."}}],
         ["engine.execute", {"command": "comment.add", "params": {"x": 134, "y": 138, "author": "Cai Wu",
                                                                 "text": "Try the second option."}}],
         ["engine.execute", {"command": "comment.add", "params": {"x": 520, "y": 380, "author": "Ann Lee",
                                                                 "text": "This image needs alt text."}}],
         ["engine.execute", {"command": "tool.set", "params": {"tool": "comment"}}],
         ["ui.set", {"commentOpen": 1}]])"},
    // The share popover with an invite code comes with the live-session interface.
    // S7, the share popover with its invite code, is SharePopoverGolden.HostedLocalShareWithItsInviteCode
    // among the GUI tests: a real share's code, address and port differ from run to run and machine to
    // machine, so it is drawn there with a fixed one.
    // A .fig dropped on the canvas with layers the importer leaves out or empties: its report shows.
    {"S8_import_report", "s6_comments.pelto",
     R"([["ui.input", {"events": [{"move": [700, 450]}, {"drop": "@data/s8_import.fig"}]}]])"},
    // The assets grid of fifty components, each tile with its thumbnail.
    {"S9_assets_thumbnails", "s9_assets.pelto", R"([["ui.set", {"leftTab": "assets"}]])"},
    {"S8_design_typography_dark", "s1_design.pelto",
     R"([["ui.set", {"theme": "dark"}],
         ["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1320, 600]}]}],
         ["ui.input", {"events": [{"scroll": [0, -6]}]}],
         ["ui.input", {"events": [{"move": [400, 820]}]}],
         ["ui.set", {"typeSettings": "Details"}]])"},
    // Checked by rule only, from here on.
    // A pattern paint in the colour picker with its tile type list open.
    {"R1_pattern_paint_picker", "",
     R"([["engine.execute", {"command": "file.new", "params": {}}],
         ["engine.execute", {"command": "shape.rectangle", "params": {"x": 80, "y": 80, "width": 240, "height": 160}}],
         ["engine.execute", {"command": "shape.rectangle", "params": {"x": 400, "y": 80, "width": 40, "height": 40}}],
         ["engine.execute", {"command": "fill.set", "params": {"ids": ["@id/1"], "index": 0,
                                                              "paint": {"type": "pattern", "source": "@id/2"}}}],
         ["engine.execute", {"command": "select.set", "params": {"ids": ["@id/1"]}}],
         ["ui.set", {"rightTab": "design", "colorPicker": {"fills": true, "index": 0}}],
         ["click", "Grid"]])",
     "", false},
    // An instance of a component with a text, a boolean and an instance-swap property.
    {"R2_component_properties", "",
     R"([["engine.execute", {"command": "file.new", "params": {}}],
         ["engine.execute", {"command": "frame.create", "params": {"x": 0, "y": 0, "width": 160, "height": 48, "name": "Button"}}],
         ["engine.execute", {"command": "component.create", "params": {"ids": ["@id/1"]}}],
         ["engine.execute", {"command": "frame.create", "params": {"x": 240, "y": 0, "width": 24, "height": 24, "name": "Star"}}],
         ["engine.execute", {"command": "component.create", "params": {"ids": ["@id/3"]}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Label", "type": "text", "default": "Buy now"}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Show icon", "type": "boolean", "default": true}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Icon", "type": "instanceSwap", "default": "@id/4"}}],
         ["engine.execute", {"command": "instance.create", "params": {"component": "@id/2", "x": 0, "y": 120}}],
         ["engine.execute", {"command": "select.set", "params": {"ids": ["@id/8"]}}],
         ["ui.set", {"rightTab": "design"}]])",
     "", false},
    // The same main component selected: its property rows, each with its default.
    {"R19_component_definitions", "",
     R"([["engine.execute", {"command": "file.new", "params": {}}],
         ["engine.execute", {"command": "frame.create", "params": {"x": 0, "y": 0, "width": 160, "height": 48, "name": "Button"}}],
         ["engine.execute", {"command": "component.create", "params": {"ids": ["@id/1"]}}],
         ["engine.execute", {"command": "frame.create", "params": {"x": 240, "y": 0, "width": 24, "height": 24, "name": "Star"}}],
         ["engine.execute", {"command": "component.create", "params": {"ids": ["@id/3"]}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Label", "type": "text", "default": "Buy now"}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Show icon", "type": "boolean", "default": true}}],
         ["engine.execute", {"command": "component.addProperty", "params": {"id": "@id/2", "name": "Icon", "type": "instanceSwap", "default": "@id/4"}}],
         ["engine.execute", {"command": "select.set", "params": {"ids": ["@id/2"]}}],
         ["ui.set", {"rightTab": "design"}]])",
     "", false},
    // The card's auto layout rows, its gap mode list open: as wide as its longest row, below its field.
    {"R3_auto_layout_rows", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design"}],
         ["click", "Fixed gap"]])",
     "", false},
    // The typography section in a narrow (240) and a wide (480) right panel: its edge dragged.
    {"R4_design_panel_narrow", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "design"}]])",
     "", false},
    {"R5_design_panel_wide", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1200, 450]}]}],
         ["ui.input", {"events": [{"down": [1200, 450]}]}],
         ["ui.input", {"events": [{"move": [1100, 450]}]}],
         ["ui.input", {"events": [{"move": [960, 450]}]}],
         ["ui.input", {"events": [{"up": [960, 450]}]}]])",
     "", false},
    // Pop-ups near the window's edges: the zoom menu at the top right, the main menu at the top left, a
    // layer's context menu, and the canvas's context menu by the bottom right, where it turns inward.
    {"R6_zoom_menu", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1395, 108]}, {"down": [1395, 108]}, {"up": [1395, 108]}]}]])",
     "", false},
    {"R7_main_menu", "s1_design.pelto",
     R"([["ui.input", {"events": [{"move": [28, 64]}, {"down": [28, 64]}, {"up": [28, 64]}]}]])", "", false},
    {"R8_layer_context_menu", "s1_design.pelto",
     R"([["ui.input", {"events": [{"move": [150, 233]}, {"down": [150, 233], "button": "secondary"},
                                  {"up": [150, 233], "button": "secondary"}]}]])",
     "", false},
    {"R9_canvas_context_menu", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.input", {"events": [{"move": [1150, 820]}, {"down": [1150, 820], "button": "secondary"},
                                  {"up": [1150, 820], "button": "secondary"}]}]])",
     "", false},
    // The interaction editor beside the Prototype tab, off the link's destination.
    {"R12_interaction_editor", "s5_prototype.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "prototype", "protoEditor": [2, 0]}]])",
     "", false},
    // The colour styles opened by the Fill section's styles button: the picker right-aligned above it.
    {"R13_style_picker_by_its_opener", "s2_gradient.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1396, 582]}, {"down": [1396, 582]}, {"up": [1396, 582]}]}]])",
     "", false},
    // The colour picker with its values as RGB and as HSL: each number field is named by its channel.
    {"R10_color_picker_rgb", "s2_gradient.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design", "colorPicker": {"fills": true, "index": 0}}],
         ["click", "Hex"],
         ["click", "RGB"]])",
     "", false},
    {"R11_color_picker_hsl", "s2_gradient.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design", "colorPicker": {"fills": true, "index": 0}}],
         ["click", "Hex"],
         ["click", "HSL"]])",
     "", false},
    // The Templates page of Home, and the Home page of a first start with its template suggestions.
    {"R12_home_templates", "", R"([["ui.set", {"home": true, "homeSection": "templates"}]])", "", false},
    {"R13_home_start", "", R"([["ui.set", {"home": true, "homeSection": "recents"}]])", "", false},
    // The card frame, with its layout grid; the inspect tab of the text.
    {"R14_design_frame_grid", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["engine.execute", {"command": "grid.add", "params": {"ids": [2]}}],
         ["ui.set", {"rightTab": "design"}]])",
     "", false},
    {"R15_inspect_text", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [3]}}],
         ["ui.set", {"rightTab": "inspect"}]])",
     "", false},
    {"R19_inspect_frame", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["engine.execute", {"command": "node.set", "params": {"ids": [2], "props": {"wrap": true}}}],
         ["ui.set", {"rightTab": "inspect"}]])",
     "", false},
    {"R16_export_dialog", "s1_design.pelto",
     R"([["engine.execute", {"command": "select.set", "params": {"ids": [2]}}],
         ["ui.menu.invoke", {"id": "file.export"}]])",
     "", false},
    {"R17_preferences", "s1_design.pelto", R"([["ui.set", {"preferences": true}]])", "", false},
    // A wrapping auto-layout frame in the narrowest right panel, scrolled to its auto-layout rows.
    {"R18_auto_layout_narrow", "",
     R"([["engine.execute", {"command": "file.new", "params": {}}],
         ["engine.execute", {"command": "frame.create", "params": {"x": 0, "y": 0, "width": 300, "height": 200, "name": "Card"}}],
         ["engine.execute", {"command": "layout.add", "params": {"ids": ["@id/1"], "direction": "horizontal"}}],
         ["engine.execute", {"command": "node.set", "params": {"ids": ["@id/1"], "props": {"wrap": true, "sizingV": "hug"}}}],
         ["engine.execute", {"command": "select.set", "params": {"ids": ["@id/1"]}}],
         ["ui.set", {"rightTab": "design"}],
         ["ui.input", {"events": [{"move": [1320, 600]}]}],
         ["ui.input", {"events": [{"scroll": [0, -4]}]}],
         ["ui.input", {"events": [{"move": [700, 820]}]}]])",
     "", false},
};

// Test names and messages show the screen's name.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

std::string data_path(const std::string& name) {
    return (std::filesystem::path(PELTO_SCREENS_DATA) / name).string();
}

// "@data/x" in a text parameter names a file of the fixtures' folder, "@copy/x" a copy of it in `copies`
// last written three hours ago (so that the times a screen shows of it stay the same).
json::Json with_data_paths(json::Json v, const std::filesystem::path& copies) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.starts_with("@data/")) return json::Json(data_path(s.substr(6)));
        if (s.starts_with("@copy/")) {
            const std::filesystem::path to = copies / s.substr(6);
            std::error_code ec;
            std::filesystem::create_directories(copies, ec);
            std::filesystem::copy_file(data_path(s.substr(6)), to,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            std::filesystem::last_write_time(to, std::filesystem::file_time_type::clock::now() - 3h, ec);
            return json::Json(to.string());
        }
        return v;
    }
    if (v.is_object() || v.is_array())
        for (auto& member : v)
            member = with_data_paths(member, copies);
    return v;
}

constexpr const char* kMesaDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

class Screens : public ::testing::TestWithParam<Screen> {};

// The editor under the virtual display with the screen's fixture open and its steps run.
struct OpenScreen {
    std::unique_ptr<Editor> editor;
    std::optional<Connection> control;
    json::Json window = json::Json::object();  // the `window` parameter of its requests
};

std::optional<ui_support::CapturedFrame> settled_screenshot(OpenScreen& s, json::Json* drawn = nullptr);

// "@id/N" in a parameter stands for the layer the N-th step (from 0) made.
json::Json with_made_ids(json::Json v, const std::vector<json::Json>& made) {
    if (v.is_string()) {
        const std::string t = v.get<std::string>();
        if (t.starts_with("@id/")) {
            const std::size_t n = std::stoul(t.substr(4));
            if (n < made.size()) return made[n];
        }
        return v;
    }
    if (v.is_object() || v.is_array())
        for (auto& member : v)
            member = with_made_ids(member, made);
    return v;
}

// A click at the middle of the topmost drawn text that reads `text`, as a user opens what it shows.
bool click_text(OpenScreen& s, const std::string& text) {
    json::Json drawn;
    if (!settled_screenshot(s, &drawn) || !drawn.is_object()) {
        ADD_FAILURE() << "no drawn report to find \"" << text << "\" in";
        return false;
    }
    const json::Json* best = nullptr;
    for (const json::Json& t : drawn["texts"])
        if (t["text"] == text && (!best || t["window"].get<int>() >= (*best)["window"].get<int>())) best = &t;
    if (!best) {
        ADD_FAILURE() << "no drawn text \"" << text << "\"";
        return false;
    }
    const json::Json& box = (*best)["box"];
    const float x = (box[0].get<float>() + box[2].get<float>()) / 2,
                y = (box[1].get<float>() + box[3].get<float>()) / 2;
    const json::Json at = json::Json::array({x, y});
    json::Json events =
        json::Json::array({json::Json{{"move", at}}, json::Json{{"down", at}}, json::Json{{"up", at}}});
    const json::Json answer = s.control->call("ui.input", json::Json{{"events", events}});
    if (answer["ok"] != true) ADD_FAILURE() << answer.dump();
    return answer["ok"] == true;
}

std::optional<OpenScreen> open_screen(const Screen& screen,
                                      const std::vector<std::pair<std::string, std::string>>& language = {}) {
    auto steps = json::json_value_from_text(screen.steps);
    if (!steps || !steps->is_array()) {
        ADD_FAILURE() << screen.steps;
        return std::nullopt;
    }
    // Sanitised builds check for leaks, less the display libraries' own. Mesa's driver stays loaded to
    // the end (preloaded), so that its allocations are known by their library when leaks are checked.
    std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "x11"},
        {"ASAN_OPTIONS", "detect_leaks=1"},
        {"LSAN_OPTIONS",
         std::string("suppressions=") + PELTO_SCREENS_SUPPRESSIONS + ":print_suppressions=0"}};
    if (std::filesystem::exists(kMesaDriver)) env.emplace_back("LD_PRELOAD", kMesaDriver);
    // The machine's fonts, for the scripts the built-in faces lack, where a language is chosen.
    if (!language.empty()) env.emplace_back("BRENDOSTA_NO_SYSTEM_FONTS", "0");
    env.insert(env.end(), language.begin(), language.end());
    const std::string fixture = *screen.fixture ? data_path(screen.fixture) : std::string();
    OpenScreen out;
    out.editor = start_editor(fixture, env, "-screen 0 1440x900x24");
    if (!out.editor) {
        ADD_FAILURE() << "the editor did not start";
        return std::nullopt;
    }
    auto port = out.editor->port();
    if (!port) {
        ADD_FAILURE() << out.editor->stderr_text();
        return std::nullopt;
    }
    out.control = connect_control(*port);
    if (!out.control) {
        ADD_FAILURE() << "no connection to the control port";
        return std::nullopt;
    }
    Connection& c = *out.control;
    std::vector<json::Json> made;  // the id each step made, for "@id/N"
    for (const json::Json& step : *steps) {
        if (!step.is_array() || step.size() != 2) {
            ADD_FAILURE() << step.dump();
            return std::nullopt;
        }
        if (step[0] == "click") {
            // The text as the interface shows it in the language the editor was started in.
            if (!click_text(out, std::string(ui::tr(step[1].get<std::string>())))) return std::nullopt;
            made.emplace_back();
            continue;
        }
        const json::Json answer =
            c.call(step[0].get<std::string>(),
                   with_made_ids(
                       with_data_paths(step[1], std::filesystem::path(out.editor->folders) / "files"), made));
        if (answer["ok"] != true) {
            ADD_FAILURE() << step.dump() << " → " << answer.dump();
            return std::nullopt;
        }
        const json::Json& result = answer["result"];
        const json::Json& inner = result.is_object() && result.contains("result") ? result["result"] : result;
        made.push_back(inner.is_object() && inner.contains("id")    ? inner["id"]
                       : inner.is_object() && inner.contains("ids") ? inner["ids"][0]
                                                                    : json::Json());
    }
    for (int attempt = 0; *screen.tool && !out.window.contains("window") && attempt < 40; ++attempt) {
        if (attempt) std::this_thread::sleep_for(50ms);
        const json::Json list = c.call("window.list", json::Json::object())["result"];
        for (const json::Json& w : list)
            if (w.contains("tool") && w["tool"] == screen.tool) out.window["window"] = w["id"];
    }
    if (*screen.tool && !out.window.contains("window")) {
        ADD_FAILURE() << "no tool window " << screen.tool;
        return std::nullopt;
    }
    return out;
}

// The state shows from the next frame; what loads behind it (thumbnails, fonts) within a few more:
// the screen is taken once two frames in a row agree, or after the last try. With `drawn`, the last
// answer's report of what was drawn goes there.
std::optional<ui_support::CapturedFrame> settled_screenshot(OpenScreen& s, json::Json* drawn) {
    json::Json params = s.window;
    if (drawn) params["drawn"] = true;
    const auto capture = [&]() -> std::optional<ui_support::CapturedFrame> {
        json::Json answer = s.control->call("ui.screenshot", params);
        if (answer["ok"] != true) return std::nullopt;
        if (drawn) *drawn = answer["result"]["drawn"];
        return screenshot_pixels(answer["result"]);
    };
    auto shot = capture();
    if (!shot) return std::nullopt;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(50ms);
        auto next = capture();
        if (!next) return std::nullopt;
        const bool same = ui::testing::pixels_differing(*shot, *next, 0) == 0;
        shot = std::move(next);
        if (same) break;
    }
    return shot;
}

void quit(OpenScreen& s) {
    json::Json answer = s.control->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(s.editor->wait_exit(30s), 0) << s.editor->stderr_text();
}

TEST_P(Screens, MatchItsGolden) {
    const Screen& screen = GetParam();
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!screen.golden) GTEST_SKIP() << screen.name << " is checked by rule only";
    auto s = open_screen(screen);
    ASSERT_TRUE(s);
    auto shot = settled_screenshot(*s);
    ASSERT_TRUE(shot);
    expect_golden(std::string("screens/") + screen.name, *shot, 0.005);
    quit(*s);
}

std::size_t faults_of(const std::vector<RuleResult>& results, std::string_view rule) {
    for (const RuleResult& r : results)
        if (r.rule == rule) return r.faults.size();
    return 0;
}

// Faults planted in a real screen's drawing are found: a text painted over in its own colour, the last
// window pushed past the right edge, the first control's name dropped.
void expect_planted_faults_found(const ui_support::CapturedFrame& shot, const json::Json& drawn) {
    const auto before = check_screen_rules(shot, drawn);
    ASSERT_FALSE(drawn["texts"].empty());
    ASSERT_FALSE(drawn["windows"].empty());
    ASSERT_FALSE(drawn["controls"].empty());
    // The first text that stands alone on screen: the window it is in is the topmost at its place.
    ui_support::CapturedFrame painted = shot;
    bool planted = false;
    for (const json::Json& t : drawn["texts"]) {
        if (t["window"].get<int>() + 1 != static_cast<int>(drawn["windows"].size())) continue;
        const json::Json& ink = t["ink"];
        const json::Json& clip = t["clip"];
        const float scale = drawn["scale"].get<float>();
        const auto x0 =
            static_cast<std::uint32_t>(std::max(ink[0].get<float>(), clip[0].get<float>()) * scale);
        const auto y0 =
            static_cast<std::uint32_t>(std::max(ink[1].get<float>(), clip[1].get<float>()) * scale);
        const auto x1 =
            static_cast<std::uint32_t>(std::min(ink[2].get<float>(), clip[2].get<float>()) * scale);
        const auto y1 =
            static_cast<std::uint32_t>(std::min(ink[3].get<float>(), clip[3].get<float>()) * scale);
        if (x1 <= x0 + 2 || y1 <= y0 + 2 || x1 > shot.width || y1 > shot.height) continue;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                for (int i = 0; i < 3; ++i)
                    painted.pixels[4 * (std::size_t{y} * shot.width + x) + i] =
                        t["colour"][i].get<std::uint8_t>();
        planted = true;
        break;
    }
    ASSERT_TRUE(planted) << "no text to plant a fault in";
    EXPECT_GT(faults_of(check_screen_rules(painted, drawn), "contrast"), faults_of(before, "contrast"));
    json::Json moved = drawn;
    json::Json& rect = moved["windows"][moved["windows"].size() - 1]["rect"];
    rect[2] = json::json_f32(drawn["size"][0].get<float>() + 40);
    EXPECT_GT(faults_of(check_screen_rules(shot, moved), "inside"), faults_of(before, "inside"));
    json::Json nameless = drawn;
    for (json::Json& c : nameless["controls"])
        if (!(c.contains("clipped") && c["clipped"] == true) && c["name"].is_string() && c["name"] != "") {
            c["name"] = "";
            break;
        }
    EXPECT_GT(faults_of(check_screen_rules(shot, nameless), "names"), faults_of(before, "names"));
}

// Each screen in light and dark, and in the languages whose texts run longest (German, Russian) or
// need fonts of their own (Japanese), keeps every rule. The counts of what each rule checked are told.
// Faults the screens still show, by screen and rule: a screen may show at most this many (each is
// printed), one more fails. The comment pins' initials are white on the comments' blue at 2.99:1.
struct KnownFaults {
    const char* screen;
    const char* rule;
    std::size_t at_most;
};
// The import report's notes come from the file importers, whose texts reach no catalogue yet: four read
// in English in every language.
const KnownFaults kKnownFaults[] = {
    {"S6_comments", "contrast", 6},
    {"S8_import_report", "english", 4},
};

std::size_t known_faults(std::string_view screen, std::string_view rule) {
    for (const KnownFaults& k : kKnownFaults)
        if (screen == k.screen && rule == k.rule) return k.at_most;
    return 0;
}

// Every text of the language's catalogue (and its English keys): those that end in "…" are whole texts.
std::vector<std::string> catalogue_texts(std::string_view language) {
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(PELTO_I18N_DIR) / fmt::format("{}.po", language));
    std::string line;
    while (std::getline(in, line)) {
        std::string_view v = line;
        if (v.starts_with("msgid \""))
            v.remove_prefix(7);
        else if (v.starts_with("msgstr \""))
            v.remove_prefix(8);
        else
            continue;
        if (v.ends_with('"')) v.remove_suffix(1);
        std::string text;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == '\\' && i + 1 < v.size())
                text += v[++i] == 'n' ? '\n' : v[i];
            else
                text += v[i];
        out.push_back(std::move(text));
    }
    return out;
}

// A catalogue's texts as its file holds them: msgid lines (`ids`) or msgstr lines.
std::vector<std::string> po_texts(std::string_view language, bool ids) {
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(PELTO_I18N_DIR) / fmt::format("{}.po", language));
    std::string line;
    const std::string_view want = ids ? "msgid \"" : "msgstr";
    bool context = false;  // the entry's msgid is a command id, no text
    while (std::getline(in, line)) {
        std::string_view v = line;
        if (v.starts_with("msgctxt")) context = true;
        if (!v.starts_with(want)) continue;
        if (ids && std::exchange(context, false)) continue;
        if (!ids) context = false;
        v.remove_prefix(v.find('"') + 1);
        if (v.ends_with('"')) v.remove_suffix(1);
        std::string text;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == '\\' && i + 1 < v.size())
                text += v[++i] == 'n' ? '\n' : v[i];
            else
                text += v[i];
        if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
}

// The English interface: en.po's texts (less a translators' context), the commands' and menu rows'
// labels; and what the language's catalogue gives.
InterfaceTexts interface_texts(std::string_view language) {
    InterfaceTexts t;
    for (std::string& e : po_texts("en", true)) {
        const std::size_t bar = e.find('|');
        t.english.push_back(bar == std::string::npos ? std::move(e) : e.substr(0, bar));
    }
    for (const engine::CatalogueEntry& c : engine::command_catalogue())
        t.english.emplace_back(c.title);
    for (const engine::MenuModelRow& row : engine::MENU_MODEL)
        if (!row.is_separator()) t.english.emplace_back(row.label);
    t.translated = po_texts(language, false);
    return t;
}

// The user's own names in the open document: its files', pages', layers', styles', variables' and
// components' names, every "name" the listings give.
std::vector<std::string> user_names(OpenScreen& s) {
    std::vector<std::string> out;
    std::vector<json::Json> layers;
    const auto run = [&](std::string_view command, json::Json params) {
        const json::Json answer = s.control->call(
            "engine.execute", json::Json{{"command", command}, {"params", std::move(params)}});
        return answer["ok"] == true ? answer["result"] : json::Json();
    };
    std::function<void(const json::Json&)> walk = [&](const json::Json& v) {
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string_view key = it.key();
                // What the user wrote: names, a font's family and style (named by the font itself),
                // texts and comments and their authors (by their initials too), collections and modes,
                // properties' defaults; a file by its name.
                static constexpr std::string_view kOwn[] = {
                    "name",       "fontFamily", "fontStyle",  "family", "style",       "text",
                    "characters", "author",     "collection", "mode",   "description", "default"};
                if (it.value().is_string() &&
                    std::find(std::begin(kOwn), std::end(kOwn), key) != std::end(kOwn)) {
                    // A style's or variable's path ("Text/Ink") shows by each of its names too.
                    const std::string name = it.value().get<std::string>();
                    out.push_back(name);
                    for (std::size_t at = 0, slash; (slash = name.find('/', at)) != std::string::npos;
                         at = slash + 1)
                        out.push_back(name.substr(at, slash - at));
                    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
                        out.push_back(name.substr(slash + 1));
                    if (key == "author") {
                        std::string initials;
                        for (std::size_t i = 0; i < name.size(); ++i)
                            if (i == 0 || name[i - 1] == ' ') initials += name[i];
                        out.push_back(initials);
                    }
                }
                if (key == "path" && it.value().is_string())
                    out.push_back(std::filesystem::path(it.value().get<std::string>()).stem().string());
                // A component's properties are named by their keys.
                if ((key == "properties" || key == "componentProperties") && it.value().is_object())
                    for (auto p = it.value().begin(); p != it.value().end(); ++p)
                        out.push_back(p.key());
                if (it.key() == "id" && it.value().is_number()) layers.push_back(it.value());
                if (it.key() == "children" && it.value().is_array())
                    for (const json::Json& c : it.value())
                        if (c.is_number()) layers.push_back(c);
                walk(it.value());
            }
        } else if (v.is_array()) {
            for (const json::Json& x : v)
                walk(x);
        }
    };
    for (const char* listing :
         {"doc.list", "page.list", "style.list", "variable.list", "component.list", "comment.list"})
        walk(run(listing, json::Json::object()));
    // Each layer once, a bounded number of them.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < layers.size() && i < 4000; ++i)
        if (seen.insert(layers[i].dump()).second) walk(run("node.get", json::Json{{"id", layers[i]}}));
    return out;
}

// The screen's texts cut with an ellipsis, each hovered in turn: each shows its whole text as a tooltip.
RuleResult check_elided_tooltips(OpenScreen& s, std::string_view language) {
    RuleResult r{"elided", 0, {}};
    json::Json drawn;
    if (!settled_screenshot(s, &drawn) || !drawn.is_object()) {
        r.faults.push_back("no drawn report");
        return r;
    }
    for (const ElidedText& e : elided_texts(drawn, catalogue_texts(language), 16)) {
        ++r.checked;
        const json::Json at = json::Json::array({json::json_f32(e.x), json::json_f32(e.y)});
        json::Json params = s.window;
        params["events"] = json::Json::array({json::Json{{"move", at}}});
        if (s.control->call("ui.input", params)["ok"] != true) {
            r.faults.push_back("the pointer could not move to " + e.text);
            continue;
        }
        json::Json hovered;
        if (!settled_screenshot(s, &hovered) || !hovered.is_object()) continue;
        if (auto fault = elided_tooltip_fault(e, hovered)) r.faults.push_back(*fault);
    }
    return r;
}

// An English text planted in a copy of a translated screen's report is found: a drawn text, and an
// accessible name with its shortcut.
void expect_planted_english_found(const json::Json& drawn, const InterfaceTexts& texts) {
    const std::size_t before = check_english_texts(drawn, texts).faults.size();
    ASSERT_FALSE(drawn["texts"].empty());
    json::Json planted = drawn;
    planted["texts"][0]["text"] = "Layout grid";
    EXPECT_EQ(check_english_texts(planted, texts).faults.size(), before + 1);
    if (drawn["controls"].empty()) return;
    json::Json named = drawn;
    named["controls"][0]["name"] = "Add layout grid  G";
    EXPECT_EQ(check_english_texts(named, texts).faults.size(), before + 1);
    // A text no catalogue knows of, drawn by the screen in English too.
    InterfaceTexts with_literal = texts;
    with_literal.english_screen.emplace_back("Spacing of the rows");
    json::Json literal = drawn;
    literal["texts"][0]["text"] = "Spacing of the rows";
    EXPECT_EQ(check_english_texts(literal, texts).faults.size(), before);
    EXPECT_EQ(check_english_texts(literal, with_literal).faults.size(), before + 1);
}

class ScreensIn : public ::testing::TestWithParam<std::tuple<Screen, const char*>> {};

// The texts and accessible names a report shows.
std::vector<std::string> shown_texts(const json::Json& drawn) {
    std::vector<std::string> out;
    for (const json::Json& t : drawn["texts"])
        out.push_back(t["text"].get<std::string>());
    for (const char* list : {"controls", "nodes"})
        if (drawn.contains(list) && drawn[list].is_array())
            for (const json::Json& c : drawn[list])
                if (c["name"].is_string()) out.push_back(c["name"].get<std::string>());
    return out;
}

// Each screen as drawn in English, light: kept from its English run, or drawn now for a run without it.
std::map<std::string, std::vector<std::string>>& english_screens() {
    static std::map<std::string, std::vector<std::string>> screens;
    return screens;
}

std::vector<std::string> english_screen(const Screen& screen) {
    if (auto it = english_screens().find(screen.name); it != english_screens().end()) return it->second;
    ui::set_language("en", std::nullopt);
    auto s = open_screen(screen, {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}});
    std::vector<std::string> out;
    json::Json drawn;
    if (s && settled_screenshot(*s, &drawn) && drawn.is_object()) out = shown_texts(drawn);
    if (s) quit(*s);
    EXPECT_FALSE(out.empty()) << "no English screen of " << screen.name;
    return english_screens()[screen.name] = out;
}

TEST_P(ScreensIn, KeepTheRules) {
    const auto& [screen, language] = GetParam();
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::string> in_english;
    if (std::string_view(language) != "en") in_english = english_screen(screen);
    // The interface's language is chosen as the program starts: the system's, as no other was chosen.
    // This process reads the same catalogue, for the texts its steps click.
    ui::set_language(language, std::nullopt);
    auto s = open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
    ASSERT_TRUE(s);
    InterfaceTexts texts = interface_texts(language);
    texts.user_names = user_names(*s);
    // The files the steps opened and closed again show by their names (Home's recents, an import).
    for (std::string_view steps = screen.steps; !steps.empty();) {
        const std::size_t at = std::min(steps.find("@copy/"), steps.find("@data/"));
        if (at == std::string_view::npos) break;
        const std::size_t end = steps.find('"', at);
        texts.user_names.push_back(
            std::filesystem::path(std::string(steps.substr(at + 6, end - at - 6))).stem().string());
        steps.remove_prefix(end == std::string_view::npos ? steps.size() : end);
    }
    texts.english_screen = std::move(in_english);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(fmt::format("{} in {}, {}", screen.name, language, theme));
        ASSERT_EQ(s->control->call("ui.set", json::Json{{"theme", theme}})["ok"], true);
        json::Json drawn;
        auto shot = settled_screenshot(*s, &drawn);
        ASSERT_TRUE(shot);
        ASSERT_TRUE(drawn.is_object()) << drawn.dump();
        for (const json::Json& w : drawn["windows"])
            std::cout << "  window " << w.dump() << "\n";
        for (const RuleResult& r : check_screen_rules(*shot, drawn)) {
            std::cout << fmt::format("[{} {} {}] {}: {} checked, {} faults\n", screen.name, language, theme,
                                     r.rule, r.checked, r.faults.size());
            EXPECT_GT(r.checked, 0u) << r.rule << " checked nothing";
            const std::size_t known = known_faults(screen.name, r.rule);
            for (const std::string& f : r.faults)
                std::cout << "  " << r.rule << ": " << f << "\n";
            EXPECT_LE(r.faults.size(), known)
                << r.rule << " found more faults than the " << known << " known";
        }
        if (std::string_view(language) == "en" && std::string_view(theme) == "light") {
            expect_planted_faults_found(*shot, drawn);
            english_screens()[screen.name] = shown_texts(drawn);
        }
        if (std::string_view(language) != "en" && std::string_view(theme) == "light") {
            const RuleResult english = check_english_texts(drawn, texts);
            std::cout << fmt::format("[{} {}] {}: {} checked, {} faults\n", screen.name, language,
                                     english.rule, english.checked, english.faults.size());
            for (const std::string& f : english.faults)
                std::cout << "  " << english.rule << ": " << f << "\n";
            EXPECT_GT(english.checked, 0u);
            EXPECT_LE(english.faults.size(), known_faults(screen.name, english.rule))
                << "a text reads in English";
            expect_planted_english_found(drawn, texts);
        }
        // PELTO_SCREEN_SHOTS names a folder that keeps every screen checked, for a person to look at.
        if (std::getenv("PELTO_SCREEN_SHOTS"))
            write_png(std::filesystem::path(std::getenv("PELTO_SCREEN_SHOTS")) /
                          fmt::format("{}_{}_{}.png", screen.name, language, theme),
                      *shot);
    }
    const RuleResult elided = check_elided_tooltips(*s, language);
    std::cout << fmt::format("[{} {}] {}: {} checked, {} faults\n", screen.name, language, elided.rule,
                             elided.checked, elided.faults.size());
    for (const std::string& f : elided.faults)
        std::cout << "  " << elided.rule << ": " << f << "\n";
    EXPECT_TRUE(elided.faults.empty()) << "an elided text shows no tooltip of its whole text";
    quit(*s);
}

// In the narrowest right panel, the auto-layout rows' values and captions read whole in the languages
// whose texts run longest, for each spacing mode: a row whose value does not fit beside another takes a
// row of its own, as wide as the value needs.
TEST(ScreensAutoLayout, ValuesReadWholeInTheNarrowestPanel) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const Screen* screen = nullptr;
    for (const Screen& s : kScreens)
        if (std::string_view(s.name) == "R18_auto_layout_narrow") screen = &s;
    ASSERT_NE(screen, nullptr);
    for (const char* language : {"de", "ru"}) {
        SCOPED_TRACE(language);
        ui::set_language(language, std::nullopt);
        auto s =
            open_screen(*screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
        ASSERT_TRUE(s);
        const json::Json inspected = s->control->call("ui.inspect", json::Json::object())["result"];
        ASSERT_EQ(inspected["panels"]["right"], 240) << "the right panel at its narrowest";
        const float panel_left = inspected["canvas"]["rect"][2].get<float>();
        const std::vector<std::string> whole = catalogue_texts(language);
        for (const char* align : {"min", "spaceBetween", "spaceEvenly"}) {
            SCOPED_TRACE(align);
            for (const char* stacking : {"false", "true"}) {
                const json::Json set = s->control->call(
                    "engine.execute",
                    json::Json{
                        {"command", "node.set"},
                        {"params", *json::json_value_from_text(fmt::format(
                                       R"({{"props": {{"mainAlign": "{}", "contentAlign": "{}",
                                                  "strokesIncluded": {}, "reverseZ": {}}}}})",
                                       align, std::string_view(align) == "min" ? "auto" : "spaceBetween",
                                       stacking, stacking))}});
                ASSERT_EQ(set["ok"], true) << set.dump();
                json::Json drawn;
                ASSERT_TRUE(settled_screenshot(*s, &drawn));
                std::size_t panel_texts = 0;
                for (const ElidedText& e : elided_texts(drawn, whole, 64)) {
                    if (e.x < panel_left) continue;
                    ADD_FAILURE() << "\"" << e.text << "\" is cut in the auto-layout rows";
                }
                for (const json::Json& t : drawn["texts"])
                    if (t["box"][0].get<float>() >= panel_left) ++panel_texts;
                EXPECT_GT(panel_texts, 20u);
            }
        }
        quit(*s);
    }
    ui::set_language("en", std::nullopt);
}

// The texts drawn in the screen's pop-ups (menus), above the window and its tooltips.
std::vector<std::string> popup_texts(OpenScreen& s) {
    json::Json drawn;
    std::vector<std::string> out;
    if (!settled_screenshot(s, &drawn) || !drawn.is_object()) {
        ADD_FAILURE() << "no drawn report";
        return out;
    }
    std::vector<int> popups;
    for (const json::Json& w : drawn["windows"])
        if (w["kind"] != "window" && w["kind"] != "tooltip") popups.push_back(w["order"].get<int>());
    for (const json::Json& t : drawn["texts"])
        if (std::find(popups.begin(), popups.end(), t["window"].get<int>()) != popups.end())
            out.push_back(t["text"].get<std::string>());
    return out;
}

// The zoom menu and the layer and canvas context menus read wholly in the chosen language: no row of
// words shows as it does in English.
TEST(ScreensMenus, RowsReadInTheLanguage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // Shortcuts keep their keys' names ("Ctrl+C", "Backspace").
    const auto words = [](const std::string& t) {
        const bool key =
            t.find('+') != std::string::npos || t == "Backspace" || t == "Enter" || t == "Escape";
        return !key && std::count_if(t.begin(), t.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) > 1;
    };
    for (const Screen& screen : kScreens) {
        const std::string_view name = screen.name;
        if (name != "R6_zoom_menu" && name != "R8_layer_context_menu" && name != "R9_canvas_context_menu")
            continue;
        std::vector<std::string> english;
        for (const char* language : {"en", "de", "ja"}) {
            SCOPED_TRACE(fmt::format("{} in {}", name, language));
            ui::set_language(language, std::nullopt);
            auto s =
                open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
            ASSERT_TRUE(s);
            const std::vector<std::string> texts = popup_texts(*s);
            quit(*s);
            EXPECT_GT(texts.size(), 4u);
            if (std::string_view(language) == "en") {
                english = texts;
                continue;
            }
            for (const std::string& t : texts)
                EXPECT_FALSE(words(t) && std::find(english.begin(), english.end(), t) != english.end())
                    << "\"" << t << "\" reads in English";
        }
    }
    ui::set_language("en", std::nullopt);
}

// Every folder of the main menu, each opened in turn, reads wholly in the language, and no row is cut.
TEST(ScreensMenus, EveryMainMenuFolderReadsInTheLanguage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::string> folders;
    for (const engine::MenuModelRow& row : engine::MENU_MODEL)
        if (std::find(folders.begin(), folders.end(), row.menu) == folders.end())
            folders.emplace_back(row.menu);
    ASSERT_GT(folders.size(), 20u);
    const Screen screen{"main_menu_folders", "s1_design.pelto", "[]", "", false};
    for (const char* language : {"de", "ru", "ja", "ko", "zh-Hans", "bn"}) {
        ui::set_language(language, std::nullopt);
        auto s = open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
        ASSERT_TRUE(s);
        InterfaceTexts texts = interface_texts(language);
        texts.user_names = user_names(*s);
        for (const std::string& folder : folders) {
            SCOPED_TRACE(fmt::format("{} in {}", folder, language));
            ASSERT_EQ(s->control->call("ui.set", json::Json{{"mainMenu", folder}})["ok"], true);
            json::Json drawn;
            const auto shot = settled_screenshot(*s, &drawn);
            ASSERT_TRUE(shot);
            const RuleResult english = check_english_texts(drawn, texts);
            EXPECT_GT(english.checked, 4u);
            for (const std::string& f : english.faults)
                ADD_FAILURE() << f;
            for (const RuleResult& r : check_screen_rules(*shot, drawn))
                if (r.rule == "cut")
                    for (const std::string& f : r.faults)
                        ADD_FAILURE() << f;
        }
        ASSERT_EQ(s->control->call("ui.set", json::Json{{"mainMenu", false}})["ok"], true);
        quit(*s);
    }
    ui::set_language("en", std::nullopt);
}

// The languages of other scripts read wholly in their own words on the screens a new user meets first:
// Home, Templates, the design and inspect tabs, export and preferences.
TEST(ScreensLanguages, TheFirstScreensReadInKoreanChineseAndBengali) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* language : {"ko", "zh-Hans", "bn"})
        for (const Screen& screen : kScreens) {
            const std::string_view name = screen.name;
            if (name != "R12_home_templates" && name != "R13_home_start" && name != "R14_design_frame_grid" &&
                name != "R15_inspect_text" && name != "R16_export_dialog" && name != "R17_preferences")
                continue;
            SCOPED_TRACE(fmt::format("{} in {}", name, language));
            ui::set_language(language, std::nullopt);
            auto s =
                open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
            ASSERT_TRUE(s);
            InterfaceTexts texts = interface_texts(language);
            texts.user_names = user_names(*s);
            json::Json drawn;
            ASSERT_TRUE(settled_screenshot(*s, &drawn));
            const RuleResult english = check_english_texts(drawn, texts);
            EXPECT_GT(english.checked, 10u);
            for (const std::string& f : english.faults)
                ADD_FAILURE() << f;
            quit(*s);
        }
    ui::set_language("en", std::nullopt);
}

// Labels fit in the languages whose words run longest: on Home, Templates, Preferences, the design
// panel and Inspect, no text of the interface is cut (with an ellipsis or by its clip), none runs past
// its window, and no two overlap. A cut text is one that begins a text of the language's catalogue.
TEST(ScreensLanguages, LabelsReadWholeInTheLongestLanguages) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::pair<const char*, std::vector<std::string_view>> runs[] = {
        {"ka",
         {"R13_home_start", "R12_home_templates", "R17_preferences", "R14_design_frame_grid",
          "R15_inspect_text", "R19_inspect_frame", "R18_auto_layout_narrow"}},
        {"de", {"R15_inspect_text", "R19_inspect_frame", "R17_preferences"}},
        {"ru", {"R15_inspect_text", "R19_inspect_frame"}},
        {"fr", {"R15_inspect_text", "R19_inspect_frame", "R17_preferences"}},
    };
    for (const auto& [language, names] : runs) {
        const std::vector<std::string> catalogue = po_texts(language, false);
        for (const Screen& screen : kScreens) {
            if (std::find(names.begin(), names.end(), screen.name) == names.end()) continue;
            SCOPED_TRACE(fmt::format("{} in {}", screen.name, language));
            ui::set_language(language, std::nullopt);
            auto s =
                open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", language)}, {"LANGUAGE", language}});
            ASSERT_TRUE(s);
            json::Json drawn;
            const auto shot = settled_screenshot(*s, &drawn);
            ASSERT_TRUE(shot);
            for (const RuleResult& r : check_screen_rules(*shot, drawn))
                if (r.rule == "cut" || r.rule == "overlap" || r.rule == "inside")
                    for (const std::string& f : r.faults)
                        ADD_FAILURE() << r.rule << ": " << f;
            for (const ElidedText& e : elided_texts(drawn, catalogue, 64)) {
                const std::string begun = e.text.substr(0, e.text.size() - std::string_view("\u2026").size());
                if (std::any_of(catalogue.begin(), catalogue.end(), [&](const std::string& t) {
                        return t.size() > begun.size() && t.starts_with(begun);
                    }))
                    ADD_FAILURE() << "\"" << e.text << "\" is cut";
            }
            if (std::getenv("PELTO_SCREEN_SHOTS"))
                write_png(std::filesystem::path(std::getenv("PELTO_SCREEN_SHOTS")) /
                              fmt::format("{}_{}_long.png", screen.name, language),
                          *shot);
            quit(*s);
        }
    }
    ui::set_language("en", std::nullopt);
}

// The rail's labels read whole at the default interface size in every language, with the fonts the
// editor finds for its script.
TEST(ScreensLanguages, TheRailReadsWholeInEveryLanguage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const Screen screen{"rail", "s1_design.pelto", "[]", "", false};
    for (const ui::i18n::LanguageInfo& language : ui::i18n::language_table()) {
        const std::string code(language.code);
        SCOPED_TRACE(code);
        ui::set_language(code, std::nullopt);
        auto s = open_screen(screen, {{"LC_ALL", fmt::format("{}.UTF-8", code)}, {"LANGUAGE", code}});
        ASSERT_TRUE(s);
        json::Json drawn;
        ASSERT_TRUE(settled_screenshot(*s, &drawn));
        // The rail: 56 wide at the window's left, its tabs below the main menu's button.
        constexpr float rail_right = 56;
        std::size_t labels = 0;
        for (const json::Json& t : drawn["texts"]) {
            const float x0 = t["box"][0].get<float>(), y0 = t["box"][1].get<float>();
            if (x0 >= rail_right || y0 < 90 || y0 > 400) continue;
            ++labels;
            const std::string text = t["text"].get<std::string>();
            EXPECT_FALSE(text.ends_with("\u2026")) << "\"" << text << "\" is cut";
            EXPECT_LE(t["box"][2].get<float>(), rail_right) << "\"" << text << "\" runs past the rail";
        }
        EXPECT_EQ(labels, 3u);
        quit(*s);
    }
    ui::set_language("en", std::nullopt);
}

// The comparison every screen ends with, on a golden of the suite changed in the right panel's area.
TEST(ScreensGolden, ARegionChangedFailsByItsPixelCount) {
    const auto golden =
        read_png(std::filesystem::path(PELTO_GOLDEN_DIR) / "screens/S1_design_typography.png");
    ASSERT_TRUE(golden);
    ASSERT_EQ(golden->width, 1440u);
    const auto changed = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, int by) {
        ui_support::CapturedFrame f = *golden;
        for (std::uint32_t y = y0; y < y0 + h; ++y)
            for (std::uint32_t x = x0; x < x0 + w; ++x) {
                std::uint8_t& red = f.pixels[4 * (std::size_t{y} * f.width + x)];
                red = static_cast<std::uint8_t>(red >= 128 ? red - by : red + by);
            }
        return f;
    };
    // 240 × 100 of the panel: 24,000 pixels, over the 0.5 % (6,480) a screen may differ by.
    const GoldenDiff panel = golden_diff(changed(1200, 300, 240, 100, 40), *golden, 0.005);
    EXPECT_EQ(panel.differing, 24000u);
    EXPECT_EQ(panel.allowed, 6480u);
    EXPECT_TRUE(panel.fails());
    // Within the tolerance of 2 per channel nothing differs; a small patch stays under the share.
    EXPECT_EQ(golden_diff(changed(0, 0, 1440, 900, 2), *golden, 0.005).differing, 0u);
    EXPECT_EQ(golden_diff(changed(0, 0, 1440, 900, 3), *golden, 0.005).differing, 1440u * 900u);
    EXPECT_FALSE(golden_diff(changed(1200, 300, 80, 80, 40), *golden, 0.005).fails());
    // Another size is a screen wholly unlike.
    ui_support::CapturedFrame narrow{1439, 900, std::vector<std::uint8_t>(std::size_t{4} * 1439 * 900)};
    EXPECT_EQ(golden_diff(narrow, *golden, 0.005).differing, 1440u * 900u);
}

INSTANTIATE_TEST_SUITE_P(, Screens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

// English, the languages whose texts run longest (German, Russian) and one that needs fonts of its own
// (Japanese).
constexpr const char* kRuleLanguages[] = {"en", "de", "ru", "ja"};

INSTANTIATE_TEST_SUITE_P(, ScreensIn,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kRuleLanguages)),
                         [](const ::testing::TestParamInfo<std::tuple<Screen, const char*>>& info) {
                             std::string language = std::get<1>(info.param);
                             std::replace(language.begin(), language.end(), '-', '_');
                             return std::string(std::get<0>(info.param).name) + "_" + language;
                         });

}  // namespace
}  // namespace brendosta::app
