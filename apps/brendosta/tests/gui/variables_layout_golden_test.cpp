// The local variables window and the layout section against goldens: two collections, one of three
// modes with the group color/brand chosen and an alias cell; and a text layer inside an auto-layout
// frame, whose layout rows stand above the Typography section.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "json/text_reader.h"

namespace brendosta::app {
namespace {

void settle(Connection& c) {
    for (int i = 0; i < 4; ++i) {
        c.call("ui.inspect", json::Json::object());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// The rectangle [x0, x0 + w) × [y0, y0 + h) of a frame.
ui_support::CapturedFrame crop(const ui_support::CapturedFrame& f, std::uint32_t x0, std::uint32_t y0,
                               std::uint32_t w, std::uint32_t h) {
    ui_support::CapturedFrame out{w, h, {}};
    for (std::uint32_t y = y0; y < y0 + h && y < f.height; ++y) {
        const auto row = f.pixels.begin() + std::ptrdiff_t{4} * (std::size_t{y} * f.width + x0);
        out.pixels.insert(out.pixels.end(), row, row + std::ptrdiff_t{4} * w);
    }
    return out;
}

TEST(VariablesLayoutGolden, VariablesWindowAndLayoutRows) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                                           {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}}, "-screen 0 1600x1000x24");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    run(*c, "variable.createCollection", parse(R"({"name": "Brand", "modes": ["Light", "Dark", "Dim"]})"));
    run(*c, "variable.createCollection", parse(R"({"name": "Spacing", "modes": ["Default"]})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/brand/primary", "type": "color",
        "values": {"Light": "#0A84FF", "Dark": "#409CFF", "Dim": "#3A7BD580"}})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/brand/secondary", "type": "color",
        "values": {"Light": "#FF9F0A", "Dark": "#FFB340", "Dim": "#C77C02"}})"));
    run(*c, "variable.set",
        parse(
            R"({"variable": "color/brand/secondary", "mode": "Dark", "value": {"alias": "color/brand/primary"}})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/bg", "type": "color", "value": "#FFFFFF"})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Spacing", "name": "space/md", "type": "number", "value": 16})"));
    json::Json shown =
        c->call("ui.set", parse(R"({"variablesWindow": {"collection": "Brand", "group": "color/brand"}})"));
    ASSERT_EQ(shown["ok"], true) << shown.dump();
    c->call("ui.input",
            json::Json{{"events", json::Json::array({json::Json{{"move", json::Json::array({20, 990})}}})}});
    settle(*c);
    auto whole = take_screenshot(*c);
    ASSERT_TRUE(whole);
    ASSERT_GE(whole->width, 960u);
    ASSERT_GE(whole->height, 600u);
    // The variables window: 880 × 480, centred.
    expect_golden("variables_window_group",
                  crop(*whole, (whole->width - 880) / 2, (whole->height - 480) / 2, 880, 480));

    c->call("ui.set", parse(R"({"variablesWindow": false})"));
    const std::uint64_t frame =
        created(run(*c, "frame.create", parse(R"({"x": 100, "y": 400, "width": 300, "height": 200})")));
    ASSERT_NE(frame, 0u);
    json::Json text_params = parse(R"({"text": "Title", "x": 10, "y": 10})");
    text_params["parent"] = json::json_uint(frame);
    const std::uint64_t text = created(run(*c, "text.create", text_params));
    run(*c, "layout.add", json::Json{{"ids", ids({frame})}, {"direction", "vertical"}});
    run(*c, "select.set", json::Json{{"ids", ids({text})}});
    settle(*c);
    auto rows = screenshot_edge(*c, ScreenEdge::right, 240);
    ASSERT_TRUE(rows);
    expect_golden("layout_rows_beside_typography", *rows);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
