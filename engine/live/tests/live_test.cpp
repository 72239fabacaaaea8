/*
 * Checks the engine's bookkeeping for live sessions: which entry belongs to a tab, when a tab may
 * be edited, which entries end as tabs close, how sharing links spread, and what the JSON status
 * reports. The tests mostly fill `s.live.entries` by hand, call an engine function, then read back
 * the entries, the notice, or the ids the fake link reported as ended. Map keys are entry ids, and
 * several results depend on their order, so renumbering an entry can change an outcome. Steps
 * within a test build on the state left by the steps before them.
 */
#include "engine/live/live.h"
#include "engine/live/live_link_fake.h"

#include <gtest/gtest.h>

#include "engine/history.h"
#include "engine/tests/engine_fixture.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

// Sets just the owner, the shared tab and the state; guest, description and published file keep
// their defaults, so a test that needs them adds them afterwards. Owner and shared tab are
// separate because an entry can belong to a tab before it shares one, as a join still connecting
// does.
LiveEntry entry(std::optional<std::uint64_t> owner, std::optional<std::uint64_t> shared,
                LiveConnection state = LiveConnection::off) {
    LiveEntry e;
    e.owner_tab = owner;
    e.shared_tab = shared;
    e.state = state;
    return e;
}

// Three tabs, the first current; the hook records the entries it is told ended.
struct Tabs {
    Session s;
    std::vector<std::uint64_t> ended;
    // The hook captures `this`, so a Tabs has to stay where it was constructed: a copy would share
    // the link, which would go on pushing ids into the first object.
    Tabs() {
        for (int i = 0; i < 3; ++i)
            s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
        auto link = std::make_shared<FakeLiveLink>();
        link->on_ended = [this](std::uint64_t id) { ended.push_back(id); };
        s.live.link = link;
    }
    std::uint64_t id(std::size_t i) const { return s.tabs[i].id; }
    // Removes the tab and leaves the live entries alone, so a test has to call
    // reconcile_live_sessions itself to see the effect of closing.
    void close(std::size_t i) {
        s.tabs.erase(s.tabs.begin() + static_cast<std::ptrdiff_t>(i));
        // Closing index 1 of three with active 2 gives active 1, which is still the same last tab.
        // The empty check keeps size() - 1 from wrapping around when the last tab goes.
        if (s.active >= s.tabs.size() && !s.tabs.empty()) s.active = s.tabs.size() - 1;
    }
};

TEST(Live, EntryOfATabPrefersSharedThenNewest) {
    LiveTable t;
    // Entries 1, 2 and 5 are owned by tab 4, but just entry 1 has a shared tab, so it beats the
    // larger ids.
    t.entries[1] = entry(4, 4);
    t.entries[2] = entry(4, std::nullopt);
    t.entries[5] = entry(4, std::nullopt);
    t.entries[7] = entry(std::nullopt, std::nullopt);
    EXPECT_EQ(live_session_for_tab(t, 4), 1u);
    // The entry is matched by its owner, 4; its shared tab is 9, and having one at all puts it in
    // the preferred group.
    t.entries[3] = entry(4, 9);
    EXPECT_EQ(live_session_for_tab(t, 4), 3u);  // both shared: the larger id
    // With no shared tabs left, entries 1, 2, 3 and 5 rank equally and the largest id, 5, is the
    // answer.
    t.entries[1].shared_tab.reset();
    t.entries[3].shared_tab.reset();
    EXPECT_EQ(live_session_for_tab(t, 4), 5u);
    // A missing tab id is matched like a value: it finds the entry that has no owner, not an entry
    // of some arbitrary tab.
    EXPECT_EQ(live_session_for_tab(t, std::nullopt), 7u);
    EXPECT_EQ(live_session_for_tab(t, 9), std::nullopt);
}

TEST(Live, InstallingADocumentFromTheSession) {
    Session s = testing::test_session(2);
    NodeId a = testing::first_child(s);
    // Selection and text caret both point at the node deleted below, so installing the new
    // document has to drop both or they would refer to a node that is gone.
    s.tabs[0].selection = {a};
    s.tabs[0].text_edit = TextEditState{a, 0, 0, false, std::nullopt};
    // Works on a copy, so the tab keeps its old document until replace_tab_document installs the
    // new one.
    model::Document next = *s.tabs[0].document;
    ASSERT_TRUE(model::delete_node(next, a));
    std::uint64_t rev = s.tabs[0].revision;
    replace_tab_document(s, s.tabs[0].id, make_snapshot(std::move(next)));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    EXPECT_FALSE(s.tabs[0].text_edit);
    EXPECT_EQ(s.tabs[0].revision, rev + 1);
    // Installing a document raises the revision by one but leaves no undo step, so the user cannot
    // undo a change that came from the session.
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_FALSE(tab_is_joined(s));
    // The front tab counts as joined once an entry with a guest connection shares it.
    s.live.entries[2] =
        LiveEntry{.owner_tab = s.tabs[0].id, .shared_tab = s.tabs[0].id, .guest = GuestConnection{}};
    EXPECT_TRUE(tab_is_joined(s));
    // This is a position in `s.tabs`, not a tab id.
    EXPECT_EQ(entry_tab_index(s, s.live.entries[2]), 0u);
    // Comparing addresses shows that collab_state hands back the table's own entry rather than a
    // copy.
    EXPECT_EQ(&collab_state(s), &s.live.entries[2]);
    replace_tab_document(s, 999, make_snapshot(model::new_document("x")));  // no such tab: dropped
    EXPECT_EQ(s.tabs[0].revision, rev + 1);
}

TEST(Live, EditBlockReasons) {
    Tabs t;
    const std::uint64_t tab = t.id(0);
    EXPECT_EQ(edit_block_reason(t.s), std::nullopt);
    // `guest` decides whether the entry gets a guest connection and `role` whether it gets a
    // description, so the two can disagree, as in the fourth row.
    struct Case {
        bool guest;
        bool view_only;
        LiveConnection state;
        std::optional<LiveRole> role;
        std::optional<std::string_view> reason;
    };
    // With a guest connection, view_only decides. Without one, connecting and reconnecting block
    // editing as publishing, and the fourth row shows this holds even when the description says
    // guest. A live host, a failed entry and an idle one leave the tab editable.
    const Case cases[] = {
        {true, true, LiveConnection::live, LiveRole::guest, kViewOnlyReason},
        {true, false, LiveConnection::live, LiveRole::guest, std::nullopt},
        {false, false, LiveConnection::connecting, std::nullopt, kPublishingReason},
        {false, false, LiveConnection::reconnecting, LiveRole::guest, kPublishingReason},
        {false, false, LiveConnection::live, LiveRole::host, std::nullopt},
        {false, false, LiveConnection::failed, std::nullopt, std::nullopt},
        {false, false, LiveConnection::off, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        LiveEntry e = entry(tab, tab, c.state);
        if (c.guest) e.guest = GuestConnection{.view_only = c.view_only};
        if (c.role) e.description = SessionDescription{.role = *c.role};
        // Writing to the same key replaces the previous row's entry, so each row is judged alone.
        t.s.live.entries[4] = std::move(e);
        EXPECT_EQ(edit_block_reason(t.s), c.reason) << static_cast<int>(c.state);
        EXPECT_EQ(edit_block_reason_for_tab(t.s, tab), c.reason);
    }
    // The first entry in id order that shares the tab decides.
    t.s.live.entries[2] = entry(tab, tab, LiveConnection::live);
    t.s.live.entries[2].description = SessionDescription{};
    EXPECT_EQ(edit_block_reason(t.s), std::nullopt);
    // The second tab is in no entry, so nothing blocks it even while the first tab has sessions.
    EXPECT_EQ(edit_block_reason_for_tab(t.s, t.id(1)), std::nullopt);
}

// Reconciles three times: with every tab open, after closing b, and after closing a. Tab c stays
// open throughout, so its entry must survive.
TEST(Live, ClosingTabsEndsTheirEntries) {
    Tabs t;
    const std::uint64_t a = t.id(0), b = t.id(1), c = t.id(2);
    t.s.active = 2;
    t.s.live.entries[1] = entry(a, a, LiveConnection::live);                   // live: notice
    t.s.live.entries[2] = entry(b, b, LiveConnection::failed);                 // failed: silent
    t.s.live.entries[3] = entry(a, std::nullopt, LiveConnection::connecting);  // a join on its way
    t.s.live.entries[4] = entry(a, std::nullopt, LiveConnection::off);         // nothing under way: silent
    t.s.live.entries[5] = entry(c, c, LiveConnection::live);                   // its tab stays open
    reconcile_live_sessions(t.s);
    EXPECT_EQ(t.s.live.entries.size(), 5u);  // every owner is open
    EXPECT_TRUE(t.ended.empty());

    t.close(1);  // b
    reconcile_live_sessions(t.s);
    // Entry 2 had already failed, so it is ended through the link but the user gets no notice.
    EXPECT_EQ(t.ended, std::vector<std::uint64_t>{2});
    EXPECT_FALSE(t.s.notice);

    t.close(0);  // a; c is now the front tab
    ASSERT_EQ(t.s.tabs[t.s.active].id, c);
    reconcile_live_sessions(t.s);
    // The hook appends, so 2 is left from the earlier pass; 1 and 4 follow in id order. Entry 3 is
    // absent because it is still connecting and shares no tab yet, so it is given a new owner
    // instead of being ended.
    EXPECT_EQ(t.ended, (std::vector<std::uint64_t>{2, 1, 4}));
    // The notice comes from entry 1, which was live when its file closed.
    EXPECT_EQ(t.s.notice, std::string(kLiveFileClosedNotice));
    ASSERT_TRUE(t.s.live.entries.contains(3));
    EXPECT_EQ(t.s.live.entries[3].owner_tab, c);  // follows the user to the tab in front
    EXPECT_TRUE(t.s.live.entries.contains(5));
}

// With no tab open, reconciling postpones its decision. Once a tab exists, entry 1 ends because
// the tab it shares, 99, is not open, while entry 2 shares none and adopts the new tab. This
// relies on the new tab not being given id 99.
TEST(Live, UnownedEntriesWaitForATab) {
    Tabs t;
    t.s.tabs.clear();
    t.s.live.entries[1] = entry(std::nullopt, 99, LiveConnection::live);
    t.s.live.entries[2] = entry(std::nullopt, std::nullopt, LiveConnection::connecting);
    reconcile_live_sessions(t.s);
    EXPECT_EQ(t.s.live.entries.size(), 2u);
    t.s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    reconcile_live_sessions(t.s);
    EXPECT_EQ(t.ended, std::vector<std::uint64_t>{1});
    EXPECT_EQ(t.s.live.entries.at(2).owner_tab, t.s.tabs[0].id);
}

// Leaves owner and shared tab unset, so such an entry can be found by its server and file but not
// by a tab.
LiveEntry published(std::string server, std::string file, std::optional<FileSharing> sharing,
                    LiveConnection state = LiveConnection::live) {
    LiveEntry e = entry(std::nullopt, std::nullopt, state);
    e.published = PublishedFile{std::move(server), std::move(file), std::move(sharing)};
    return e;
}

TEST(Live, ServerAndFileOfAnEntry) {
    EXPECT_EQ(session_server_and_file(LiveEntry{}), std::nullopt);
    using Where = std::pair<std::string, std::string>;
    EXPECT_EQ(session_server_and_file(published("wss://a", "f", std::nullopt)), (Where{"wss://a", "f"}));
    // A server named in the sharing record wins over the published file's own; the file id still
    // comes from the published file.
    EXPECT_EQ(
        session_server_and_file(published("wss://a", "f", FileSharing{"wss://b", ShareVia::online, {}})),
        (Where{"wss://b", "f"}));
    EXPECT_EQ(session_server_and_file(published("wss://a", "f", FileSharing{"", ShareVia::local, {}})),
              (Where{"wss://a", "f"}));

    Session s;
    // Entry 1 has the right file but has failed, and entry 2 has another file. Entries 3 and 4
    // both fit, and the lower id, 3, is returned. Entry 3 matches although its address differs in
    // case, port and slash, because addresses are compared in normalised form.
    s.live.entries[1] = published("wss://relay", "f1", std::nullopt, LiveConnection::failed);
    s.live.entries[2] = published("wss://relay", "f2", std::nullopt);
    s.live.entries[3] = published("WSS://Relay:443/", "f1", std::nullopt, LiveConnection::reconnecting);
    s.live.entries[4] = published("wss://relay", "f1", std::nullopt);
    OnlineFile f{.server = "wss://relay?key=k", .file = "f1"};
    auto found = session_for_online_file(s, f);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, 3u);
    // The scheme is part of the comparison, so the unencrypted address is a different server.
    f.server = "ws://relay";
    EXPECT_FALSE(session_for_online_file(s, f));
}

TEST(Live, NewSharingInformationReachesEntriesAndPreferences) {
    Session s;
    const Shared links{SharedLink{"e", "wss://relay/j/e", "K7M2QX9TD"}, std::nullopt};
    s.live.entries[1] = published("wss://relay", "f1", FileSharing{"", ShareVia::local, {}});
    s.live.entries[2] = published("wss://relay/", "f1", std::nullopt);  // not shared: left alone
    s.live.entries[3] = published("wss://other", "f1", FileSharing{"", ShareVia::local, {}});
    // Overfills the recent-files list so that the update below also shows it being cut to
    // kMaxOnlineFiles.
    for (int i = 0; i < 205; ++i)
        s.prefs.online_files.push_back(OnlineFile{.server = "wss://relay", .file = "g" + std::to_string(i)});
    // Turns the fourth record into the shared file, with the server spelled differently. It is
    // still at index 3 after the cut, so the front of the list is kept.
    s.prefs.online_files[3].file = "f1";
    s.prefs.online_files[3].server = "WSS://RELAY:443?key=1";

    // Entry 1 takes the links and keeps its `via`. Entry 2 is the same file but has no sharing
    // record, and none is created for it. Entry 3 is on another server.
    update_sessions_for_file(s, "wss://relay", "f1", links);
    EXPECT_EQ(s.live.entries[1].published->sharing->shared, links);
    EXPECT_EQ(s.live.entries[1].published->sharing->via, ShareVia::local);
    EXPECT_FALSE(s.live.entries[2].published->sharing);
    EXPECT_FALSE(s.live.entries[3].published->sharing->shared);
    EXPECT_EQ(s.prefs.online_files[3].shared, links);
    EXPECT_EQ(s.prefs.online_files.size(), kMaxOnlineFiles);
    EXPECT_TRUE(s.live.online_files_changed);

    // The same record again changes nothing and marks nothing.
    s.live.online_files_changed = false;
    // Puts the list one over the limit. An update that changes no record does not trim either, so
    // the extra record is still there afterwards.
    s.prefs.online_files.push_back(OnlineFile{.server = "wss://relay", .file = "late"});
    update_sessions_for_file(s, "wss://relay", "f1", links);
    EXPECT_FALSE(s.live.online_files_changed);
    EXPECT_EQ(s.prefs.online_files.size(), kMaxOnlineFiles + 1);

    // None given: the sharing is left without links.
    update_sessions_for_file(s, "wss://relay", "f1", std::nullopt);
    // The sharing record itself stays, and just its links go. The stored file record changed too,
    // so the flag is set again.
    EXPECT_FALSE(s.live.entries[1].published->sharing->shared);
    EXPECT_FALSE(s.prefs.online_files[3].shared);
    EXPECT_TRUE(s.live.online_files_changed);
    s.live.online_files_changed = false;
    update_sessions_for_file(s, "wss://relay", "nobody", links);
    EXPECT_FALSE(s.live.online_files_changed);
}

// refresh_shared_sessions takes no server or file: it reads them from the session of the tab in
// front, so which tab is active decides which entries change.
TEST(Live, RefreshSharedSessionsFollowsTheShownTabsSession) {
    Tabs t;
    const Shared links{SharedLink{"e", "wss://relay/j/e", "K7M2QX9TD"}, std::nullopt};
    auto shown = published("wss://relay", "f1", FileSharing{"", ShareVia::online, {}});
    shown.owner_tab = t.id(0);
    t.s.live.entries[1] = shown;
    t.s.live.entries[2] = published("wss://relay", "f1", FileSharing{"", ShareVia::online, {}});
    // Same server but another file, so the links must not reach it.
    t.s.live.entries[3] = published("wss://relay", "f2", FileSharing{"", ShareVia::online, {}});
    refresh_shared_sessions(t.s, links);
    EXPECT_EQ(t.s.live.entries[1].published->sharing->shared, links);
    EXPECT_EQ(t.s.live.entries[2].published->sharing->shared, links);  // the same file elsewhere
    EXPECT_FALSE(t.s.live.entries[3].published->sharing->shared);

    // The shown tab's session is on no server: the information is dropped.
    t.s.active = 1;
    // This entry has no published file, so there is no server and file to look up.
    auto local = entry(t.id(1), t.id(1), LiveConnection::live);
    t.s.live.entries[4] = local;
    refresh_shared_sessions(t.s, std::nullopt);
    EXPECT_EQ(t.s.live.entries[1].published->sharing->shared, links);
    // The same call now clears the links, which shows that the front tab was what held it back
    // before.
    t.s.active = 0;
    refresh_shared_sessions(t.s, std::nullopt);
    EXPECT_FALSE(t.s.live.entries[2].published->sharing->shared);
}

TEST(Live, FailingAnEntryKeepsItWithItsReason) {
    Tabs t;
    t.s.live.entries[6] = entry(t.id(0), t.id(0), LiveConnection::reconnecting);
    t.s.live.entries[6].attempt = 3;
    // Despite its name, live_log does more than record text here: the entry becomes failed, the
    // text becomes its reason, and the link is told that it ended.
    live_log(t.s, 6, "it broke");
    // Uses at() so that a removed entry would throw; operator[] would quietly create a new one.
    const LiveEntry& e = t.s.live.entries.at(6);
    EXPECT_EQ(e.state, LiveConnection::failed);
    EXPECT_EQ(e.reason, "it broke");
    EXPECT_EQ(t.ended, std::vector<std::uint64_t>{6});
    json::Json status = collab_status(t.s);
    EXPECT_EQ(status["status"], "failed");
    EXPECT_EQ(status["reason"], "it broke");
    // The entry was on attempt 3, but a failed session is no longer retrying, so the status
    // reports no attempt.
    EXPECT_TRUE(status["attempt"].is_null());
    EXPECT_EQ(status["session"], 6u);
}

// The top-level fields describe the tab in front, while `sessions` also lists entries of other
// tabs. The entry belongs to the second tab, so the first reports off and the list still has one
// item, whose `document` is the tab's index.
TEST(Live, StatusOfATabWithoutASession) {
    Tabs t;
    t.s.live.entries[2] = entry(t.id(1), t.id(1), LiveConnection::reconnecting);
    t.s.live.entries[2].attempt = 4;
    json::Json local = collab_status(t.s);
    EXPECT_TRUE(local["session"].is_null());
    EXPECT_EQ(local["status"], "off");
    EXPECT_EQ(local["syncing"], false);
    EXPECT_EQ(local["readOnly"], false);
    EXPECT_TRUE(local["document"].is_null());
    EXPECT_EQ(local["peers"], json::Json::array());
    ASSERT_EQ(local["sessions"].size(), 1u);
    EXPECT_EQ(local["sessions"][0]["document"], 1u);

    t.s.active = 1;
    json::Json other = collab_status(t.s);
    EXPECT_EQ(other["status"], "reconnecting");
    EXPECT_EQ(other["attempt"], 4u);
    EXPECT_EQ(other["readOnly"], true);  // a host without a description yet: being published
    EXPECT_EQ(other["document"], 1u);
}

TEST(Live, StatusReportsSharingCodes) {
    Tabs t;
    LiveEntry e = entry(t.id(0), t.id(0), LiveConnection::live);
    e.description = SessionDescription{.name = "Plan", .role = LiveRole::host};
    // The server carries a query here, and the status below reports the address without it.
    e.published = PublishedFile{"wss://relay?key=s", "f1",
                                FileSharing{"wss://relay", ShareVia::online,
                                            Shared{SharedLink{"e", "wss://relay/j/e", "k7m2qx9td"},
                                                   SharedLink{"v", "wss://relay/j/v", "not a code!"}}}};
    t.s.live.entries[1] = std::move(e);
    json::Json status = collab_status(t.s);
    EXPECT_EQ(status["role"], "host");
    EXPECT_EQ(status["fileName"], "Plan");
    EXPECT_EQ(status["readOnly"], false);
    EXPECT_EQ(status["code"], "K7M-2QX-9TD");
    // Comparing the whole text pins the exact set of keys and their alphabetical order, so adding
    // a field to the status breaks this check.
    EXPECT_EQ(
        json::json_to_compact_text(status["published"]),
        R"({"edit":"","expires":null,"file":"f1","name":"","owner":null,"server":"wss://relay","view":""})");
    EXPECT_EQ(json::json_to_compact_text(status["share"]),
              R"({"access":"edit","editCode":"K7M-2QX-9TD","editLink":"wss://relay/j/e","shared":true,)"
              R"("via":"online","viewCode":null,"viewLink":"wss://relay/j/v"})");
}

}  // namespace
}  // namespace brendosta::engine
