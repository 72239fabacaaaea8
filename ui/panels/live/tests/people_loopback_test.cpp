// Two editors in one process over the loopback hub: A hosts, B joins with A's invite link; A's people
// list gains B, B's pointer and chat bubble show on A's canvas, A removes B and the list loses B.
#include <gtest/gtest.h>

#include "engine/jobs.h"
#include "engine/live/live_loopback.h"
#include "model/document.h"
#include "ui/panels/live/cursor_chat.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/people_list.h"
#include "ui/state/async_commands.h"
#include "ui/testing/headless_ui.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

AppState editor(std::shared_ptr<engine::LoopbackHub>& hub, std::string name, model::Document doc) {
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    app.session.live.link = hub->endpoint();
    app.session.prefs.user_name = std::move(name);
    app.canvas_rect = {0, 0, 800, 600};
    return app;
}

TEST(PeopleLoopback, HostJoinPointerChatRemove) {
    auto hub = std::make_shared<engine::LoopbackHub>();
    model::Document doc = model::new_document("Doc");
    model::add_page(doc, "Page 1");
    AppState a = editor(hub, "Ann", doc);
    AppState b = editor(hub, "Bo", model::new_document("Empty"));
    testing::RepaintToolkit toolkit;
    a.toolkit = &toolkit;
    auto settle = [&] {
        for (int i = 0; i < 4; ++i) {
            engine::poll_background_jobs(a.session);
            engine::poll_background_jobs(b.session);
        }
        deliver_finished_commands(a, a.toolkit);
    };

    const auto hosted = run_ui_command(a, "collab.host", json::Json::object());
    ASSERT_TRUE(hosted) << a.status.text;
    ASSERT_TRUE(run_ui_command(b, "collab.join", json::Json{{"link", (*hosted)["link"]}})) << b.status.text;
    settle();
    ASSERT_EQ(b.session.tabs.size(), 2u);
    b.session.active = 1;  // the shared file's tab

    PeopleListModel people = build_people_list(a, 200);
    ASSERT_EQ(people.peers.size(), 1u);
    EXPECT_EQ(people.peers[0].name, "Bo");
    EXPECT_EQ(people.me.name, "Ann");
    EXPECT_TRUE(people.can_remove);

    // B's pointer over its canvas and a chat message.
    b.session.tabs[1].page = a.session.tabs[0].page;
    report_live_cursor(b, ScreenPoint{300, 200});
    ASSERT_TRUE(send_cursor_chat(b, "over here")) << b.status.text;
    settle();
    testing::HeadlessUi h;
    following_banner(a, {h.painter, h.galleys.get(), 1}, ScreenRect{0, 0, 800, 600}, 1);
    EXPECT_EQ(h.painter.of_kind(PaintShape::Kind::fill_convex).size(), 3u);  // the arrow and the bubble
    bool bubble = false;
    for (const PaintShape* g : h.painter.of_kind(PaintShape::Kind::galley))
        bubble |= g->text == "over here";
    EXPECT_TRUE(bubble);
    EXPECT_EQ(a.live_people.cursors_shown.size(), 1u);

    // A removes B.
    run_ui_steps(a, act_people_list(people, {.remove = people.peers[0].client}));
    settle();
    EXPECT_TRUE(build_people_list(a, 200).peers.empty());
    EXPECT_TRUE(b.session.live.entries.empty());
    h.painter.clear();
    following_banner(a, {h.painter, h.galleys.get(), 1}, ScreenRect{0, 0, 800, 600}, 2);
    EXPECT_TRUE(h.painter.shapes().empty());
    EXPECT_TRUE(a.live_people.cursors_shown.empty());
}

}  // namespace
}  // namespace brendosta::ui
