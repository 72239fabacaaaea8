// The `live` member of the UI-state report outside a session, in one with people and chats, and for a
// local share with its code.
#include "ui/panels/live/live_state_report.h"

#include <gtest/gtest.h>

#include "collab/join_codes.h"

#include "ui/testing/panel_expectations.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;

// Checks the JSON object that live_state_report builds from the app's current state. Each test
// fills a PeopleSession fixture by hand, calls the report and compares its members. Values come
// from two places: the session entry gives role, peers, chats and share, while app.live_share and
// app.live_people give the dialogs, the chat box and the shown cursors. The result is a snapshot,
// so a test that changes state has to call the report again before checking.
TEST(LiveStateReport, NoSession) {
    testing::PeopleSession s(false);
    const json::Json r = live_state_report(s.app);
    EXPECT_TRUE(r["session"].is_null());
    EXPECT_EQ(r["state"], "off");
    EXPECT_TRUE(r["role"].is_null());
    EXPECT_EQ(r["peers"], 0u);
    EXPECT_TRUE(r["code"].is_null());
    EXPECT_TRUE(r["share"].is_null());
    EXPECT_THAT(r["chats"], JsonEq(json::Json::object()));
    EXPECT_TRUE(r["chatBox"].is_null());
    EXPECT_THAT(r["cursorsShown"], JsonEq(json::Json::array()));
    EXPECT_EQ(r["sessions"], 0u);
    EXPECT_TRUE(r["readOnly"].is_null());
}

TEST(LiveStateReport, TheSharingViewsReportTheirOwnState) {
    testing::PeopleSession s(false);
    json::Json r = live_state_report(s.app);
    EXPECT_EQ(r["joinDialog"], false);
    EXPECT_EQ(r["publishDialog"], false);
    EXPECT_TRUE(r["report"].is_null());
    LiveShareState& st = s.app.live_share;
    // The dialog counts as open once this text is set, but joinField is read from live_join_text.
    // The two strings differ here so that a mix-up would show.
    st.join_dialog_text = "K7P";
    st.live_join_text = "typed";
    st.share_via_local = true;
    st.live_advanced_open = true;
    st.publish_dialog =
        LivePublishDialog{"wss://server/", "Poster", std::nullopt, json::Json{{"idleDays", 3}}};
    st.report_draft = "spam";
    r = live_state_report(s.app);
    EXPECT_EQ(r["joinDialog"], true);
    EXPECT_EQ(r["joinField"], "typed");
    EXPECT_EQ(r["local"], true);
    EXPECT_EQ(r["advanced"], true);
    EXPECT_EQ(r["publishDialog"], true);
    EXPECT_THAT(r["publishInfo"], JsonEq(json::Json{{"idleDays", 3}}));
    EXPECT_EQ(r["report"], "spam");
    EXPECT_EQ(r["ownerDialog"], false) << "no published file asked for";
}

TEST(LiveStateReport, PeopleChatsAndTheBoxClosedByLeavingLive) {
    testing::PeopleSession s;
    s.person(4, "Ann");
    s.person(9, "Bo");
    s.entry().peer_chats[9] = "hi";
    s.entry().followed = 4;
    s.entry().chat = "mine";
    // Filled with 9 before 4, while the report must list 4 before 9. Ids come out in ascending
    // order and without their positions.
    s.app.live_people.cursors_shown = {{9, {1, 1}}, {4, {2, 2}}};
    s.app.live_people.cursor_chat = CursorChatBox{1.0, "mine", true};
    json::Json r = live_state_report(s.app);
    EXPECT_EQ(r["session"], testing::kPeopleEntry);
    EXPECT_EQ(r["state"], "live");
    EXPECT_EQ(r["role"], "host");
    EXPECT_EQ(r["peers"], 2u);
    EXPECT_EQ(r["following"], 4u);
    // JSON object keys are strings, so person 9 appears under "9", unlike the numeric ids in
    // cursorsShown.
    EXPECT_THAT(r["chats"], JsonEq(json::Json{{"9", "hi"}}));
    EXPECT_THAT(r["chatBox"], JsonEq(json::Json{{"editing", true}, {"text", "mine"}}));
    EXPECT_THAT(r["cursorsShown"], JsonEq(json::Json::array({json::json_uint(4), json::json_uint(9)})));
    s.entry().connection->role = engine::LiveRole::guest;
    s.entry().state = engine::LiveConnection::reconnecting;
    // Closing the box leaves the entry's own chat text alone, so chatBox turns null while chat
    // still reads "mine".
    s.app.live_people.cursor_chat.reset();
    r = live_state_report(s.app);
    EXPECT_EQ(r["role"], "guest");
    EXPECT_TRUE(r["chatBox"].is_null());
    EXPECT_EQ(r["chat"], "mine");
}

TEST(LiveStateReport, ALocalShareReportsItsCodeInGroupsOfFive) {
    testing::PeopleSession s;
    const std::string code = collab::encode_local_join_code(0xC0A80002, 47900, 12345);
    engine::Shared links;
    links.edit.code = code;
    s.entry().share = engine::FileSharing{.via = engine::ShareVia::local, .shared = links};
    const json::Json r = live_state_report(s.app);
    // No access was set above, so "edit" is the default of FileSharing, and the code is taken from
    // links.edit.
    EXPECT_THAT(r["share"], JsonEq(json::Json{{"access", "edit"}, {"shared", true}, {"via", "local"}}));
    // Stops the test here if the code is no string, before get<std::string>() below is called on
    // it.
    ASSERT_TRUE(r["code"].is_string()) << json::json_to_compact_text(r["code"]);
    EXPECT_EQ(r["code"], collab::format_join_code(code));
    // Twenty characters plus the three separators between the groups make 23.
    EXPECT_EQ(r["code"].get<std::string>().size(), 23u);  // four groups of five
    // The view access without a view part has no code.
    s.entry().share->access = engine::LinkAccess::view;
    EXPECT_TRUE(live_state_report(s.app)["code"].is_null());
}

}  // namespace
}  // namespace brendosta::ui
