// Finding online files by id and by the tab that is live-connected to one, and replacing live entries.

#include <gtest/gtest.h>

#include "engine/live/live_entries.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/online_file_lookup.h"
#include "engine/session.h"
#include "model/document.h"

namespace brendosta::engine {
namespace {

// Sets the two fields that identify an online file and leaves the rest at their defaults.
OnlineFile record(std::string server, std::string file) {
    OnlineFile f;
    f.server = std::move(server);
    f.file = std::move(file);
    return f;
}

TEST(OnlineFileLookup, ById) {
    // The id f1 exists on two servers and f2 on one, so f2 can be found by id alone and f1 cannot.
    const std::vector<OnlineFile> files = {record("wss://a.example", "f1"), record("wss://b.example/", "f1"),
                                           record("wss://a.example", "f2")};
    // The method name passed as the second argument becomes part of the message, so the caller's
    // name has to be given correctly.
    const std::string none =
        "invalid parameters for `collab.open`: no online file with that id is recorded on this computer "
        "(`collab.files` lists them)";
    auto ambiguous = online_file_index(files, "collab.open", "f1", std::nullopt);
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error().text(),
              "invalid parameters for `collab.open`: files on several servers have that id: say which with "
              "`server`");
    // The server settles which f1 is meant. Case and the trailing slash are ignored, so this finds
    // the record at index 1.
    EXPECT_EQ(*online_file_index(files, "collab.open", "f1", "WSS://B.example"), 1u);
    EXPECT_EQ(*online_file_index(files, "collab.open", "f2", std::nullopt), 2u);
    // The file f2 is recorded, but on the other server. That gives the same message as an unknown
    // id, as does an empty list.
    EXPECT_EQ(online_file_index(files, "collab.open", "f2", "wss://b.example").error().text(), none);
    EXPECT_EQ(online_file_index({}, "collab.open", "f1", std::nullopt).error().text(), none);
}

// A tab has an online file here when its session is joined, has an identity, and its file is among
// the recorded ones. The checks after the first result take these away one at a time.
TEST(OnlineFileLookup, OfTab) {
    Session s;
    s.tabs.push_back(new_tab_from_document(model::new_document("A")));
    // Overwrites the id the tab was created with, so that the entry and the lookups can use fixed
    // numbers.
    s.tabs[0].id = 5;
    s.prefs.online_files.push_back(record("wss://srv.example:443/?key=k", "f9"));
    LiveEntry e;
    e.owner_tab = 5;
    e.shared_tab = 5;
    e.state = LiveConnection::live;
    e.identity = SessionIdentity{77, 2, 3};
    // The record has a port and a slash, this address has spaces around it, and both carry a key.
    // They still match, and the result holds the normalised address without the key.
    e.published = PublishedFile{" wss://srv.example?key=k ", "f9", std::nullopt};
    s.live.entries[1] = e;
    auto found = online_file_of_tab(s, 5);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (TabOnlineFile{"wss://srv.example", "f9", SessionIdentity{77, 2, 3}}));
    EXPECT_EQ(online_file_of_tab(s, 6), std::nullopt);

    s.live.entries[1].state = LiveConnection::connecting;  // not joined yet
    EXPECT_EQ(online_file_of_tab(s, 5), std::nullopt);
    s.live.entries[1].state = LiveConnection::reconnecting;
    // The result carries the identity, so without one there is nothing to return.
    s.live.entries[1].identity.reset();
    EXPECT_EQ(online_file_of_tab(s, 5), std::nullopt);
    // Restored so that the missing record is the remaining cause of the next empty result.
    s.live.entries[1].identity = SessionIdentity{77, 2, 3};
    s.prefs.online_files[0].file = "other";  // not recorded
    EXPECT_EQ(online_file_of_tab(s, 5), std::nullopt);
}

TEST(OnlineFileLookup, InsertSupersedesEntriesOfTheSameTab) {
    LiveTable table;
    std::vector<std::uint64_t> ended;
    auto link = std::make_shared<FakeLiveLink>();
    link->on_ended = [&](std::uint64_t id) { ended.push_back(id); };
    table.link = link;
    // Entry 1 belongs to tab 4 with nothing under way, entry 2 to another tab, and entry 3 is live
    // and shares tab 4. Inserting a new entry for tab 4 should remove just the first.
    LiveEntry idle;
    idle.owner_tab = 4;
    table.entries[1] = idle;
    LiveEntry elsewhere;
    elsewhere.owner_tab = 9;
    table.entries[2] = elsewhere;
    LiveEntry running;
    running.owner_tab = 4;
    running.shared_tab = 4;
    running.state = LiveConnection::live;
    table.entries[3] = running;

    LiveEntry next;
    next.owner_tab = 4;
    next.state = LiveConnection::connecting;
    insert_live_session(table, 10, next);
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{1}));  // the running one stays
    // Entries 2, 3 and the new 10 are left.
    EXPECT_EQ(table.entries.size(), 3u);
    EXPECT_TRUE(table.entries.contains(10));
    EXPECT_FALSE(table.entries.contains(1));

    // An unbound entry under way gives way to one that shows a tab.
    LiveEntry unbound_running;
    unbound_running.state = LiveConnection::reconnecting;
    table.entries[20] = unbound_running;
    LiveEntry shown;
    shown.shared_tab = 8;
    insert_live_session(table, 21, shown);
    // The list still holds the 1 from the first insertion; 20 is what this insertion ended.
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{1, 20}));
    EXPECT_TRUE(table.entries.contains(21));
}

}  // namespace
}  // namespace brendosta::engine
