// The screenshot suite: the whole editor under a virtual display of 1440 × 900 at scale 1, one screen per
// test. Each opens its fixture document, scripts the state through the control port (`ui.set` and
// `engine.execute`), lets two frames draw and compares `ui.screenshot` with its golden in
// ui/tests/data/golden/screens/ (channels within 2, at most 0.5 % of the pixels differing).
// scripts/update-screens.sh rewrites the goldens.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "json/text_reader.h"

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

TEST_P(Screens, MatchItsGolden) {
    const Screen& screen = GetParam();
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto steps = json::json_value_from_text(screen.steps);
    ASSERT_TRUE(steps && steps->is_array()) << screen.steps;

    // Sanitised builds check for leaks, less the display libraries' own. Mesa's driver stays loaded to
    // the end (preloaded), so that its allocations are known by their library when leaks are checked.
    std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "x11"},
        {"ASAN_OPTIONS", "detect_leaks=1"},
        {"LSAN_OPTIONS",
         std::string("suppressions=") + PELTO_SCREENS_SUPPRESSIONS + ":print_suppressions=0"}};
    if (std::filesystem::exists(kMesaDriver)) env.emplace_back("LD_PRELOAD", kMesaDriver);
    const std::string fixture = *screen.fixture ? data_path(screen.fixture) : std::string();
    auto editor = start_editor(fixture, env, "-screen 0 1440x900x24");
    ASSERT_TRUE(editor);
    auto port = editor->port();
    ASSERT_TRUE(port) << editor->stderr_text();
    auto c = connect_control(*port);
    ASSERT_TRUE(c);
    for (const json::Json& step : *steps) {
        ASSERT_TRUE(step.is_array() && step.size() == 2) << step.dump();
        const json::Json answer =
            c->call(step[0].get<std::string>(),
                    with_data_paths(step[1], std::filesystem::path(editor->folders) / "files"));
        ASSERT_EQ(answer["ok"], true) << step.dump() << " → " << answer.dump();
    }
    // The state shows from the next frame; what loads behind it (thumbnails, fonts) within a few more:
    // the screen is taken once two frames in a row agree, or after the last try.
    json::Json which = json::Json::object();
    for (int attempt = 0; *screen.tool && !which.contains("window") && attempt < 40; ++attempt) {
        if (attempt) std::this_thread::sleep_for(50ms);
        const json::Json list = c->call("window.list", json::Json::object())["result"];
        for (const json::Json& w : list)
            if (w.contains("tool") && w["tool"] == screen.tool) which["window"] = w["id"];
    }
    if (*screen.tool) ASSERT_TRUE(which.contains("window")) << "no tool window " << screen.tool;
    const auto capture = [&] {
        json::Json answer = c->call("ui.screenshot", which);
        return answer["ok"] == true ? screenshot_pixels(answer["result"]) : std::nullopt;
    };
    auto shot = capture();
    ASSERT_TRUE(shot);
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(50ms);
        auto next = capture();
        ASSERT_TRUE(next);
        const bool same = ui::testing::pixels_differing(*shot, *next, 0) == 0;
        shot = std::move(next);
        if (same) break;
    }
    expect_golden(std::string("screens/") + screen.name, *shot, 0.005);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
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

}  // namespace
}  // namespace brendosta::app
