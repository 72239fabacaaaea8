/*
 * Checks what a live session announces about the local user and how it reacts to the other people
 * in it: publishing presence, following someone's view, spotlighting, and warning about shared
 * text edits. The Live fixture binds one entry to the first tab of a test session and records what
 * the fake link is asked to send. Tests change the tab or the entry first, then call the function,
 * then compare the records. What was announced or applied before is remembered between calls, so
 * the order of steps matters.
 */
#include "engine/live/presence.h"
#include "engine/live/live_link_fake.h"

#include <gtest/gtest.h>

#include "engine/live/live.h"
#include "engine/tests/engine_fixture.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::uint64_t kEntry = 7;

struct Live {
    Session s = testing::test_session(3);
    std::vector<Presence> sent;
    std::vector<std::vector<collab::ClientMessage>> messages;
    // The hooks capture `this`, so a Live must not be copied or moved after construction. The
    // entry has no guest connection, which makes it a host; tests that need a joined session set
    // `guest` themselves.
    Live() {
        LiveEntry e;
        e.owner_tab = s.tabs[0].id;
        e.shared_tab = s.tabs[0].id;
        e.state = LiveConnection::live;
        e.host_supports_signals = true;
        s.live.entries[kEntry] = e;
        auto link = std::make_shared<FakeLiveLink>();
        link->on_presence = [this](std::uint64_t entry, const Presence& p) {
            EXPECT_EQ(entry, kEntry);
            sent.push_back(p);
        };
        // Each send becomes a list of one message, so the size of `messages` counts calls to the
        // link.
        link->on_send = [this](std::uint64_t, const collab::ClientMessage& m) { messages.push_back({m}); };
        s.live.link = link;
    }
    LiveEntry& entry() { return s.live.entries.at(kEntry); }
    DocumentTab& tab() { return s.tabs[0]; }
    // Writes the participant straight into the entry, replacing one with the same id. Without a
    // viewport there is no view to follow.
    void person(std::uint32_t id, std::string name, std::optional<PresenceViewport> vp = {},
                std::optional<NodeId> page = {}) {
        Presence p;
        p.viewport = vp;
        p.page = page;
        entry().people[id] = Participant{std::move(name), p};
    }
};

TEST(Presence, AnnouncesTheFirst10000SelectedIdsOnlyWhenChanged) {
    Live live;
    // The ids run from 1 to 20000. Keeping the first 10000 in order makes the last one sent 10000,
    // which would differ if the tail were kept instead.
    std::vector<NodeId> many(20000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = i + 1;
    live.tab().selection = many;
    live.entry().local_pointer = geom::Point{3, 4};
    publish_presence(live.s, kEntry);
    ASSERT_EQ(live.sent.size(), 1u);
    const Presence& p = live.sent[0];
    ASSERT_EQ(p.selection.size(), 10000u);
    EXPECT_EQ(p.selection.back(), 10000u);
    EXPECT_EQ(p.cursor, (geom::Point{3, 4}));
    EXPECT_EQ(p.page, live.tab().page);
    // The viewport: centre minus half the view over the zoom.
    live.tab().view = ViewState{};
    live.tab().view.center_x = 100;
    live.tab().view.center_y = 50;
    live.tab().view.zoom = 2;
    publish_presence(live.s, kEntry);
    ASSERT_EQ(live.sent.size(), 2u);
    // At zoom 2 the 1200 by 800 view covers 600 by 400 units. Half of that taken from the centre
    // (100, 50) gives the corner (-200, -150).
    EXPECT_EQ(live.sent[1].viewport, (PresenceViewport{-200, -150, 600, 400, true}));
    publish_presence(live.s, kEntry);
    EXPECT_EQ(live.sent.size(), 2u);  // unchanged: not sent again
    live.entry().state = LiveConnection::reconnecting;
    // The selection differs from the last one announced, so the unchanged count below is due to
    // the reconnecting state and not to equal presence.
    live.tab().selection.clear();
    publish_presence(live.s, kEntry);
    EXPECT_EQ(live.sent.size(), 2u);
}

TEST(Presence, TextCaretRangeAndEmptyPresenceForOtherTabs) {
    Live live;
    live.tab().text_edit = TextEditState{testing::first_child(live.s), 2, 9, false, std::nullopt};
    publish_presence(live.s, kEntry);
    ASSERT_EQ(live.sent.size(), 1u);
    EXPECT_EQ(live.sent[0].editing_text, (PresenceTextRange{testing::first_child(live.s), 2, 9, false}));
    // Another tab in front: the entry announces nothing.
    live.s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    // The entry's tab is no longer in front, so an empty presence replaces the caret announced
    // before, and others stop seeing it.
    live.s.active = 1;
    publish_presence(live.s, kEntry);
    ASSERT_EQ(live.sent.size(), 2u);
    EXPECT_EQ(live.sent[1], Presence{});
}

TEST(Presence, FollowingSetsCentreAndClampedZoom) {
    struct Case {
        double size;
        double zoom;
    };
    // The zoom makes the followed area fit the 1200 by 800 view, so the tighter side decides: size
    // 10 gives min(120, 80) = 80. Size 1 would give 800 and is held at 256, and size 1e9 would
    // give almost zero and is raised to 0.02.
    for (const Case& c : {Case{10, 80}, Case{1, 256}, Case{1e9, 0.02}}) {
        Live live;
        live.person(5, "Ann", PresenceViewport{100, 200, c.size, c.size, true});
        const auto revision = live.tab().revision;
        ASSERT_TRUE(follow_person(live.s, 5));
        EXPECT_EQ(live.tab().view.zoom, c.zoom);
        EXPECT_EQ(live.tab().view.center_x, 100 + c.size / 2);
        EXPECT_EQ(live.tab().revision, revision + 1);
        // The view that was set is remembered, so that a later move by the user can be told apart
        // from it.
        ASSERT_TRUE(live.entry().applied_view);
        EXPECT_EQ(live.entry().followed, 5u);
    }
}

// The fixture starts with nobody in the entry, so any id is unknown. The refusal names both the
// method and the id.
TEST(Presence, FollowingSomeoneAbsentFails) {
    Live live;
    auto got = follow_person(live.s, 42);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(),
              EngineError(InvalidParams{"collab.follow", "nobody with client id 42 is in the session"}));
}

TEST(Presence, MovingTheViewStopsFollowingButRoundingDoesNot) {
    Live live;
    // This viewport is exactly the size of the view, so following gives zoom 1 and the centre
    // (600, 400).
    live.person(5, "Ann", PresenceViewport{0, 0, 1200, 800, true});
    ASSERT_TRUE(follow_person(live.s, 5));
    live.tab().view.center_x *= 1 + 1e-10;  // differs in the tenth significant digit
    // Publishing is also where the current view is compared with the applied one, so a move ends
    // the following at the next publish and not at once.
    publish_presence(live.s, kEntry);
    EXPECT_EQ(live.entry().followed, 5u);
    live.tab().view.center_x += 1;  // one pixel at zoom 1
    publish_presence(live.s, kEntry);
    EXPECT_FALSE(live.entry().followed);
    EXPECT_FALSE(live.entry().applied_view);
}

TEST(Presence, FollowedPersonLeavingOrChangingPage) {
    Live live;
    model::Document doc = testing::doc_with_rects(1);
    // The page is added to a separate document that is then installed in the tab. The selection is
    // set after that, so it refers to a node of the installed document.
    const NodeId second = model::add_page(doc, "Page 2");
    replace_tab_document(live.s, live.tab().id, make_snapshot(doc));
    live.tab().selection = {testing::first_child(live.s)};
    live.entry().guest = GuestConnection{};
    live.person(5, "Ann", PresenceViewport{0, 0, 100, 100, true}, second);
    ASSERT_TRUE(follow_person(live.s, 5));
    // The followed person is on the second page, so the tab switches to it and the selection made
    // on the first page is cleared.
    EXPECT_EQ(live.tab().page, second);
    EXPECT_TRUE(live.tab().selection.empty());
    live.entry().people.erase(5);
    // Removing the person does not end the following by itself; applying the view again notices
    // that they are gone.
    apply_followed_view(live.s, kEntry);
    EXPECT_FALSE(live.entry().followed);
}

TEST(Presence, SpotlightNeedsALiveSessionWithSignals) {
    Session none = testing::test_session(1);
    auto refused = set_spotlight(none, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              EngineError(Unavailable{"collab.spotlight", std::string(kNeedLiveSessionReason)}));
    // Just turning the spotlight on needs a session. Turning it off with none succeeds, so callers
    // can do so without checking first.
    EXPECT_TRUE(set_spotlight(none, false));

    Live old;
    // The session is live, but its host does not support signals, so both cursor chat and the
    // spotlight are refused.
    old.entry().host_supports_signals = false;
    EXPECT_EQ(cursor_chat_unavailable_reason(old.s), kOldHostReason);
    EXPECT_FALSE(set_spotlight(old.s, true));

    Live live;
    live.person(5, "Ann", PresenceViewport{0, 0, 10, 10, true});
    ASSERT_TRUE(follow_person(live.s, 5));
    // With a followed person and a recorded spotlighter in place, the checks below show that
    // starting one's own spotlight clears both.
    live.entry().spotlighting = 6;
    EXPECT_EQ(cursor_chat_unavailable_reason(live.s), std::nullopt);
    ASSERT_TRUE(set_spotlight(live.s, true));
    EXPECT_TRUE(live.entry().spotlight);
    EXPECT_FALSE(live.entry().followed);
    EXPECT_FALSE(live.entry().spotlighting);
    ASSERT_EQ(live.messages.size(), 1u);
    ASSERT_EQ(live.messages[0].size(), 1u);
    // get_if gives null when the message is of another kind, so the pointer is asserted before it
    // is read.
    const auto* signal = std::get_if<collab::client::SignalSend>(&live.messages[0][0]);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->signal, (collab::Signal{"spotlight", "on"}));
    ASSERT_TRUE(set_spotlight(live.s, true));  // already on: nothing sent
    EXPECT_EQ(live.messages.size(), 1u);
}

TEST(Presence, WarnsWhenOthersEditTheSameText) {
    Live live;
    live.entry().guest = GuestConnection{};
    const NodeId text = testing::first_child(live.s);
    for (auto [id, name] : {std::pair{3u, "Ann"}, std::pair{4u, "Bo"}}) {
        Presence p;
        p.editing_text = PresenceTextRange{text, 0, 0, true};
        live.entry().people[id] = Participant{name, p};
    }
    // This person is in the session but edits no text, so they must appear in neither the ids nor
    // the notice.
    live.entry().people[5] = Participant{"Cy", Presence{}};
    EXPECT_EQ(others_editing_text(live.s, text), (std::vector<std::uint32_t>{3, 4}));
    warn_shared_text_edit(live.s, text);
    EXPECT_EQ(live.s.notice, "Ann and Bo are editing this text too: the version finished last is kept");
    // Cleared so that the next check can tell that no new notice was set for a node nobody else is
    // editing.
    live.s.notice.reset();
    warn_shared_text_edit(live.s, text + 1);
    EXPECT_FALSE(live.s.notice);
    // Two names are joined by "and", as in the notice above. With four, the first is named and the
    // rest are counted, giving 3 others.
    EXPECT_EQ(editing_phrase({"A", "B", "C", "D"}), "A and 3 others are editing this text");
    EXPECT_EQ(editing_phrase({"A"}), "A is editing this text");
    // Hosting, not joined: nobody is reported.
    live.entry().guest.reset();
    EXPECT_TRUE(others_editing_text(live.s, text).empty());
}

}  // namespace
}  // namespace brendosta::engine
