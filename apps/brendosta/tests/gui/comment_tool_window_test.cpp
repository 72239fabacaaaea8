// The Comment tool in the real editor: a click on the canvas opens a draft there with the keyboard in its
// field, and Ctrl+Enter posts it, pinned to the frame under the click.

#include <gtest/gtest.h>

#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

TEST(CommentToolWindow, AClickOpensAFocusedDraftAndCtrlEnterPostsIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    // A frame around the view's centre, where the click lands.
    const std::uint64_t frame = created(
        run(c, "node.create",
            json::Json{{"type", "frame"}, {"x", -150}, {"y", -100}, {"width", 300}, {"height", 200}}));
    ASSERT_NE(frame, 0u);
    run(c, "select.none", json::Json::object());
    const json::Json canvas = c.call("ui.inspect", json::Json::object())["result"]["canvas"];
    ASSERT_TRUE(canvas.contains("rect")) << canvas.dump();
    const json::Json& r = canvas["rect"];
    const json::Json at = json::Json::array(
        {(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", "C"}}}))["ok"], true);
    frames(c);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", at}}, json::Json{{"down", at}},
                                                  json::Json{{"up", at}}}))["ok"],
              true);
    EXPECT_TRUE(wait_until("a draft", [&] {
        return c.call("ui.inspect", json::Json::object())["result"]["comments"]["draft"].is_array();
    }));
    frames(c);
    // No click into the field first: the draft has the keyboard.
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"text", "Looks good"}},
                                                  json::Json{{"key", "Enter"}, {"ctrl", true}}}))["ok"],
              true);
    json::Json list;
    EXPECT_TRUE(wait_until("the posted comment", [&] {
        list = run(c, "comment.list", json::Json::object());
        return list["comments"].size() == 1;
    })) << list.dump();
    if (list["comments"].size() == 1) {
        EXPECT_EQ(list["comments"][0]["text"], "Looks good");
        EXPECT_EQ(list["comments"][0]["anchor"], json::json_uint(frame));
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
