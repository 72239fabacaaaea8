// The spacing grips of a selected row take real pointer input: a press on the first square's grip and a
// drag onto the third moves the first into the third's place live, and the whole drag undoes as one step.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

TEST(SpacingGripsWindow, DraggingAGripOntoAnotherSquareReordersTheRowAsOneStep) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    const auto run = [&](std::string_view command, json::Json params) {
        json::Json r =
            c->call("engine.execute", json::Json{{"command", std::string(command)}, {"params", params}});
        EXPECT_EQ(r["ok"], true) << command << ": " << r.dump();
        return r["result"];
    };
    run("file.new", json::Json::object());
    // Three 40-point squares 20 apart, all selected, at 200 %.
    json::Json ids = json::Json::array();
    for (int i = 0; i < 3; ++i)
        ids.push_back(run(
            "node.create",
            json::Json{{"type", "rectangle"}, {"x", i * 60}, {"y", 0}, {"width", 40}, {"height", 40}})["id"]);
    run("select.set", json::Json{{"ids", ids}});
    run("pref.highlightHover", json::Json{{"on", false}});
    run("view.set", json::Json{{"zoom", 2}, {"cx", 80}, {"cy", 20}});
    const auto left = [&](std::size_t i) { return run("node.get", json::Json{{"id", ids[i]}})["x"]; };
    // Page points to the window through the view the canvas draws (once it has taken the new view).
    frames(*c);
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const json::Json v = run("view.get", json::Json::object());
    const double z = v["zoom"].get<double>();
    const double left_edge = v["cx"].get<double>() - v["vw"].get<double>() / (2 * z);
    const double top_edge = v["cy"].get<double>() - v["vh"].get<double>() / (2 * z);
    const auto screen = [&](double x, double y) {
        return json::Json::array(
            {rect[0].get<double>() + z * (x - left_edge), rect[1].get<double>() + z * (y - top_edge)});
    };
    const json::Json first = screen(20, 20), third = screen(140, 20);
    const auto send = [&](json::Json e) {
        json::Json r = c->call("ui.input", ui_input_events({std::move(e)}));
        ASSERT_EQ(r["ok"], true) << r.dump();
    };
    // The pointer comes to rest on the grip, presses, and moves over the second square onto the third.
    send(json::Json{{"move", first}});
    send(json::Json{{"down", first}});
    for (double x : {30.0, 60.0, 90.0, 120.0, 140.0})
        send(json::Json{{"move", screen(x, 20)}});
    // Live, before the release: the first square has taken the third's place and the others closed up.
    EXPECT_EQ(left(0), 120.0);
    EXPECT_EQ(left(1), 0.0);
    EXPECT_EQ(left(2), 60.0);
    send(json::Json{{"up", third}});
    EXPECT_EQ(left(0), 120.0);
    // One undo puts the whole row back.
    EXPECT_EQ(run("edit.undo", json::Json::object())["undone"], true);
    EXPECT_EQ(left(0), 0.0);
    EXPECT_EQ(left(1), 60.0);
    EXPECT_EQ(left(2), 120.0);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
