// The top bar's people: how many avatars fit, the own avatar outside a session, the follow, spotlight and
// removal requests and the commands they become, the people pop-up's lines and the spotlight banner.
#include "ui/panels/live/people_list.h"

#include <gtest/gtest.h>

#include "ui/panels/live/people_list_draw.h"
#include "ui/panels/live/person_marks.h"
#include "ui/panels/versions/banners.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using ui_support::PaintShape;

// Keeps the order in which the galleys come from the painter; the pop-up test compares positions
// in this list to check the order of the rows.
std::vector<std::string> texts(const ui_support::RecordingPainter& p) {
    std::vector<std::string> out;
    for (const PaintShape* s : p.of_kind(PaintShape::Kind::galley))
        out.push_back(s->text);
    return out;
}

TEST(PeopleList, SlotsDrawnAndCounter) {
    struct Case {
        float width;
        std::size_t peers, drawn, hidden;
    };
    // While everybody fits, every slot holds an avatar; otherwise one slot goes to the counter. At
    // width 142 five peers take five slots, but a sixth leaves four avatars and "+2". At 62 there
    // is one slot, so two peers give no avatar and "+2", and at 10 the counter still stands for
    // all three.
    const Case cases[] = {{62, 1, 1, 0}, {62, 2, 0, 2}, {142, 5, 5, 0}, {142, 6, 4, 2}, {10, 3, 0, 3}};
    for (const Case& c : cases) {
        testing::PeopleSession s;
        for (std::uint32_t i = 0; i < c.peers; ++i)
            s.person(10 + i, "P" + std::to_string(i));
        const PeopleListModel m = build_people_list(s.app, c.width);
        EXPECT_EQ(m.drawn, c.drawn) << c.width << " " << c.peers;
        EXPECT_EQ(m.hidden, c.hidden) << c.width << " " << c.peers;
    }
    // Converting NaN to an integer is undefined in C++, so such a width must be caught before it
    // becomes a count; it gives one slot.
    EXPECT_EQ(people_slots(std::nanf("")), 1u);
}

TEST(PeopleList, DrawsTheFittingAvatarsAndTheHiddenCount) {
    testing::PeopleSession s;
    s.person(4, "Ann Lee");
    s.person(9, "Bo");
    testing::HeadlessUi h;
    // Width 62 has one peer slot, which two peers turn into the counter.
    const PeopleListModel m = build_people_list(s.app, 62);
    h.frame([&](ui_support::Ui& ui) { draw_people_list(m, ui, {0, 0, 62, 40}); });
    const auto shown = texts(h.painter);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "AL"), 0);  // no room for a peer's avatar
    EXPECT_NE(std::find(shown.begin(), shown.end(), "+2"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "M"), shown.end());  // the own avatar, "Me"
}

// The people are added as 7 and then 3 but expected as 3 and then 7: the client number decides the
// order, not the order of arrival.
TEST(PeopleList, PeersInClientOrderInTheColourTheirSessionGave) {
    testing::PeopleSession s;
    s.person(7, "Bo", "orange-ish");  // no colour text: the accent
    s.person(3, "Ann", "#FF8000");
    const PeopleListModel m = build_people_list(s.app, 200);
    ASSERT_EQ(m.peers.size(), 2u);
    EXPECT_EQ(m.peers[0], (PeoplePerson{3, "Ann", {0xFF, 0x80, 0x00, 255}}));
    EXPECT_EQ(m.peers[1], (PeoplePerson{7, "Bo", kPersonAccent}));
    EXPECT_EQ(m.me.colour, (ui_support::Colour{0x97, 0x47, 0xFF, 255}));
}

TEST(PeopleList, OutsideASessionTheOwnAvatarIsThePreferenceNameInTheSuccessColour) {
    testing::PeopleSession s(false);
    s.app.session.prefs.user_name = "Kim Ode";
    const PeopleListModel m = build_people_list(s.app, 200);
    EXPECT_FALSE(m.live);
    EXPECT_EQ(m.me.name, "Kim Ode");
    EXPECT_EQ(m.me.colour, (ui_support::Colour{0x08, 0x7D, 0x4F, 255}));
    EXPECT_EQ(m.empty_text, "Not in a live session");
    // The own avatar takes no click: nothing opens and nothing is asked.
    testing::HeadlessUi h;
    PeopleListRequests r;
    auto draw = [&](ui_support::Ui& ui) { r = draw_people_list(m, ui, {0, 0, 200, 40}); };
    // The first frame lays the avatars out, so that the click has something to land on; the frames
    // after it give a pop-up time to open and be painted.
    h.frame(draw);
    h.click(14, 20);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_FALSE(r.spotlight_toggle);
    const auto shown = texts(h.painter);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Spotlight me"), shown.end());

    // A session without peers has its own empty text, distinct from the one shown outside a
    // session.
    testing::PeopleSession alone;
    EXPECT_EQ(build_people_list(alone.app, 200).empty_text, "Nobody else is here yet");
    EXPECT_EQ(build_people_list(alone.app, 200).me.name, "Me");
}

TEST(PeopleList, ClickingAnAvatarFollowsAndAgainStops) {
    testing::PeopleSession s;
    s.person(4, "Ann");
    testing::HeadlessUi h;
    PeopleListModel m = build_people_list(s.app, 200);
    std::optional<std::uint32_t> followed;
    auto draw = [&](ui_support::Ui& ui) {
        // The request comes back only from the frame that notices the click. Later frames return
        // none, so the value is stored only when there is one and outlives them.
        if (auto r = draw_people_list(m, ui, {0, 0, 200, 40}).follow) followed = r;
    };
    h.frame(draw);
    // The own avatar is at x 14, so x 34 hits the first peer's.
    h.click(34, 20);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    ASSERT_EQ(followed, 4u);

    testing::RecordingRunner runner;
    // The same request is sent twice against different models. While nobody is followed it names
    // client 4; once 4 is followed it becomes a follow command without a client, which stops
    // following.
    runner.run(act_people_list(m, {.follow = 4u}));
    s.entry().followed = 4;
    // The model is a copy of the session's state at build time, so it has to be built again before
    // the hover text and the next request can see the change.
    m = build_people_list(s.app, 200);
    EXPECT_EQ(follow_hover_text(m, m.peers[0]), "Stop following Ann");
    runner.run(act_people_list(m, {.follow = 4u}));
    // Two requests in one call become two commands, the spotlight before the removal; together
    // with the two follow commands that makes four.
    runner.run(act_people_list(m, {.spotlight_toggle = true, .remove = 4u}));
    const auto& c = runner.commands();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].id, "collab.follow");
    EXPECT_THAT(c[0].params, JsonEq(json::Json{{"client", json::json_uint(4)}}));
    EXPECT_THAT(c[1].params, JsonEq(json::Json::object()));  // the followed person: stop following
    EXPECT_EQ(c[2].id, "collab.spotlight");
    EXPECT_THAT(c[2].params, JsonEq(json::Json{{"on", true}}));
    EXPECT_EQ(c[3].id, "collab.removePerson");
    EXPECT_EQ(c[3].mode, CommandMode::async);
    EXPECT_THAT(c[3].params, JsonEq(json::Json{{"client", json::json_uint(4)}}));
}

// For the host a finger held on an avatar is its secondary click: the menu offers to remove that person
// and nobody is followed; a tap follows.
TEST(PeopleList, ALongTouchOnAnAvatarOffersRemovalAndATapFollows) {
    struct Case {
        std::string_view what;
        int held_frames;  // 60 a second
        bool menu;
    };
    // At 60 frames a second 6 frames last 0.1 s and 36 last 0.6 s, one on each side of the time a
    // long touch needs.
    for (const Case& c : {Case{"a tap", 6, false}, Case{"held 0.6 s", 36, true}}) {
        testing::PeopleSession s;
        s.person(4, "Ann");
        testing::HeadlessUi h;
        const PeopleListModel m = build_people_list(s.app, 200);
        std::optional<std::uint32_t> followed;
        auto draw = [&](ui_support::Ui& ui) {
            if (auto r = draw_people_list(m, ui, {0, 0, 200, 40}).follow) followed = r;
        };
        h.frame(draw);
        // The pointer has to be over the avatar before the finger goes down, or the touch would
        // start somewhere else.
        h.move(34, 20);
        h.touch(true);
        // One draw more than the count: the first sees the touch begin, so 37 draws span the 36
        // intervals that make 0.6 s.
        for (int i = 0; i <= c.held_frames; ++i)
            h.frame(draw);
        h.touch(false);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        // The texts are read after the finger has lifted and three more frames have run, so the
        // menu must stay open past the release. The count also checks that its entry is painted
        // just once.
        const auto shown = texts(h.painter);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Remove Ann from session"), c.menu ? 1 : 0)
            << c.what;
        EXPECT_EQ(followed, c.menu ? std::nullopt : std::optional<std::uint32_t>(4)) << c.what;
    }
}

TEST(PeopleList, ThePopupListsEverybodyWithTheOwnRowFirst) {
    testing::PeopleSession s;
    // Added out of order, and chosen so that sorting as text would show: as numbers they run 5,
    // 12, 30, as text 12, 30, 5.
    for (std::uint32_t id : {30u, 5u, 12u})
        s.person(id, "P" + std::to_string(id));
    s.entry().followed = 12;
    const PeopleListModel m = build_people_list(s.app, 62);
    testing::HeadlessUi h;
    auto draw = [&](ui_support::Ui& ui) { draw_people_list(m, ui, {0, 0, 62, 40}); };
    h.frame(draw);
    // The layout gets the same model and rectangle as the draw call; with other values the click
    // on the button's middle could miss it.
    const PeopleListLayout l = people_list_layout(m, {0, 0, 62, 40});
    h.click((l.button.x0 + l.button.x1) / 2, 20);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    const auto shown = texts(h.painter);
    // Gives the text's position, or the list's size when it is missing. A position below the size
    // therefore proves that the text was painted, and comparing two positions checks their order.
    // The last name, P30, has its presence confirmed by the label loop further down.
    const auto at = [&](std::string_view t) {
        return std::find(shown.begin(), shown.end(), t) - shown.begin();
    };
    ASSERT_LT(at("Me (you)"), static_cast<long>(shown.size()));
    EXPECT_LT(at("Me (you)"), at("P5"));
    EXPECT_LT(at("P5"), at("P12"));
    EXPECT_LT(at("P12"), at("P30"));
    EXPECT_LT(at("Following"), static_cast<long>(shown.size()));
    // Each row's avatar, radius 8, sits at the row's right end after its label (over a hint's end).
    const auto galleys = h.painter.of_kind(PaintShape::Kind::galley);
    const auto circles = h.painter.of_kind(PaintShape::Kind::circle);
    for (std::string_view label : {"Me (you)", "P5", "P12", "P30"}) {
        const auto g = std::find_if(galleys.begin(), galleys.end(),
                                    [&](const PaintShape* p) { return p->text == label; });
        ASSERT_NE(g, galleys.end()) << label;
        const float cy = ((*g)->rect.y0 + (*g)->rect.y1) / 2;
        // A circle belongs to the row when its radius is 8, its centre is less than 2 points above
        // or below the label's middle, and its left edge, x - 8, lies right of the label. For a
        // label ending at 100, a centre at 120 passes since 112 is beyond 100, while one at 105
        // fails.
        const bool beside = std::any_of(circles.begin(), circles.end(), [&](const PaintShape* c) {
            const float x = (c->rect.x0 + c->rect.x1) / 2, y = (c->rect.y0 + c->rect.y1) / 2;
            return c->radius == 8 && std::abs(y - cy) < 2 && x - 8 > (*g)->rect.x1;
        });
        EXPECT_TRUE(beside) << label;
    }
}

// The fixture starts out as the host. The role is read from the connection at every build, so
// changing it shows in the next model.
TEST(PeopleList, RemovalIsOfferedOnlyToTheHost) {
    testing::PeopleSession s;
    s.person(4, "Ann");
    EXPECT_TRUE(build_people_list(s.app, 200).can_remove);
    s.entry().connection->role = engine::LiveRole::guest;
    EXPECT_FALSE(build_people_list(s.app, 200).can_remove);
}

// Walks one session through the banner's cases in turn; each step keeps what the earlier ones set,
// so their order matters.
TEST(PeopleList, SpotlightBanner) {
    testing::PeopleSession s;
    s.person(4, "Ann");
    EXPECT_FALSE(spotlight_banner(s.app));
    s.entry().spotlighting = 4;
    auto b = spotlight_banner(s.app);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->message, "Ann is spotlighting");
    EXPECT_EQ(b->button, "Follow");
    EXPECT_EQ(b->command, (Command{"collab.follow", json::Json{{"client", json::json_uint(4)}}}));
    s.entry().followed = 4;
    EXPECT_FALSE(spotlight_banner(s.app));  // already following
    // Client 4 is still followed here, but the banner is about 99, who is not among the people and
    // so has no name to show.
    s.entry().spotlighting = 99;            // nobody here
    EXPECT_FALSE(spotlight_banner(s.app));
    // The own spotlight needs no peer: it gives a banner although the spotlighting client is still
    // the unknown 99. Its command turns the spotlight off.
    s.entry().spotlight = true;
    b = spotlight_banner(s.app);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->message, "You're spotlighting: everyone follows your view");
    EXPECT_EQ(b->command, (Command{"collab.spotlight", json::Json{{"on", false}}}));
}

// A copy the host cut says so over its canvas and offers to join again.
TEST(PeopleList, ACutCopysBannerOffersToJoinAgain) {
    testing::PeopleSession s;
    // The cut entry is given the tab that the running session shares, so both compete for the
    // banner over one canvas.
    const std::uint64_t tab = *s.entry().shared_tab;
    engine::LiveEntry cut;
    cut.owner_tab = tab;
    cut.state = engine::LiveConnection::failed;
    cut.reason = "The host refused: too many messages";
    cut.cut.emplace();
    cut.cut->tab = tab;
    // Stored under the next key, which leaves the fixture's own entry in place for the first
    // check.
    s.app.session.live.entries[testing::kPeopleEntry + 1] = std::move(cut);
    EXPECT_FALSE(spotlight_banner(s.app)) << "while another session shares the tab";
    // With the running session gone only the cut entry names the tab, and its banner appears with
    // the entry's reason after the dot.
    s.app.session.live.entries.erase(testing::kPeopleEntry);
    auto b = spotlight_banner(s.app);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->message, "Not shared \u00b7 The host refused: too many messages");
    EXPECT_EQ(b->button, "Try again");
    EXPECT_EQ(b->command, (Command{"collab.join", json::Json::object()}));
}

}  // namespace
}  // namespace brendosta::ui
