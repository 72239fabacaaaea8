// The people and session lists of the live-session status.

#include <gtest/gtest.h>

#include "engine/live/live_status.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(LiveStatus, Peers) {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId text = *model::add_new_node(doc, page, model::Rectangle{}, "Title", 0, 0, 10, 10);

    // Written out of order on purpose: the map sorts by id, so the list is expected as Ann, Bo,
    // Cy.
    std::map<std::uint32_t, Person> people = {
        {3, {3, "Cy", "#00FF00"}}, {1, {1, "Ann", "#FF0000"}}, {2, {2, "Bo", "#0000FF"}}};
    std::map<std::uint32_t, Presence> presence;
    // Ann has a page, a cursor and a text range. The cursor is printed with its page in front, and
    // the caret stands at the end of the range, 4 for the range 1 to 4.
    presence[1].page = page;
    presence[1].cursor = geom::Point{1.5, 2};
    presence[1].editing_text = PresenceTextRange{text, 1, 4, false};
    // No node of the document has the id 999, and the range is empty: the two cases checked on the
    // third entry below.
    presence[3].editing_text = PresenceTextRange{999, 2, 2, true};
    std::map<std::uint32_t, std::string> chat = {{2, "hi"}};

    json::Json list = live_peer_entries(people, presence, chat, &doc);
    // One entry per person, with or without presence: Bo has none and is listed with nulls and his
    // chat text.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(json::json_to_compact_text(list[0]),
              R"({"chat":null,"color":"#FF0000","editing":{"caret":4,"layer":"Title","node":)" +
                  std::to_string(text) + R"(,"selection":[1,4]},"id":1,"name":"Ann","presence":{"cursor":[)" +
                  std::to_string(page) +
                  R"(,1.5,2.0],"editing_text":)"
                  R"({"caret":4,"node":)" +
                  std::to_string(text) + R"(,"selection":[1,4]},"selection":[],"viewport":null}})");
    EXPECT_EQ(json::json_to_compact_text(list[1]),
              R"({"chat":"hi","color":"#0000FF","editing":null,"id":2,"name":"Bo","presence":null})");
    // A deleted layer keeps its id; no selection gives null.
    EXPECT_TRUE(list[2]["editing"]["layer"].is_null());
    EXPECT_EQ(list[2]["editing"]["node"], 999u);
    EXPECT_TRUE(list[2]["editing"]["selection"].is_null());
    // Without a document no layer name is found.
    EXPECT_TRUE(live_peer_entries(people, presence, chat, nullptr)[0]["editing"]["layer"].is_null());
}

TEST(LiveStatus, Sessions) {
    Session s;
    s.tabs.push_back(new_tab_from_document(model::new_document("A")));
    s.tabs.push_back(new_tab_from_document(model::new_document("B")));
    // The tab ids are fixed so that they differ from the tab indexes: the entry for tab 6 must
    // print document 1, its place in the list, and 77 matches no tab and prints null.
    s.tabs[0].id = 5;
    s.tabs[1].id = 6;
    std::map<std::uint64_t, LiveSessionEntry> entries;
    entries[2] = {20,
                  6,
                  LiveState::failed,
                  "host went away",
                  LiveLinkDescription{false, "Plan",
                                      "pelto://join?host=10.0.0.2:7000&file=Plan&token=local-0123456789a"},
                  3};
    // This entry has the smaller key and comes first although it was added last. Its reason is
    // left out because the session is live, and without a link description the file name, link and
    // role are null.
    entries[1] = {10, 77, LiveState::live, "ignored", std::nullopt, 0};
    json::Json list = live_session_entries(s, entries, false);
    EXPECT_EQ(
        json::json_to_compact_text(list),
        R"([{"document":null,"fileName":null,"link":null,"peers":0,"reason":null,"role":null,"session":10,)"
        R"("status":"live"},{"document":1,"fileName":"Plan","link":"pelto://join?host=10.0.0.2:7000&file=Plan",)"
        R"("peers":3,"reason":"host went away","role":"guest","session":20,"status":"failed"}])");
    // The last argument decides whether the link keeps its token; the list above was made without
    // it.
    EXPECT_EQ(live_session_entries(s, entries, true)[1]["link"],
              "pelto://join?host=10.0.0.2:7000&file=Plan&token=local-0123456789a");
}

TEST(LiveStatus, LinkWithoutSecrets) {
    // With the first parameter gone, the next one takes over the question mark.
    EXPECT_EQ(link_without_secrets("pelto://join?token=t&host=h"), "pelto://join?host=h");
    // When no parameter is left the question mark goes as well.
    EXPECT_EQ(link_without_secrets("https://s/x?key=k"), "https://s/x");
    // Names are compared whole, so `tokens` stays while `key` goes, and the part after # is kept.
    EXPECT_EQ(link_without_secrets("https://s/x?tokens=1&key=2#f"), "https://s/x?tokens=1#f");
    EXPECT_EQ(link_without_secrets("plain"), "plain");
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(LiveStatus, PresencePlacesCursorAndViewportOnThePage) {
    EXPECT_TRUE(presence_to_json(nullptr).is_null());

    Presence p;
    // This is 2^32 + 1, the client number in the upper 32 bits and a counter in the lower. Such
    // ids must print in full, so a 32-bit conversion on the way would show up here.
    p.page = 4294967297;  // a page made by client 1
    p.selection = {4294967298, 3};
    // Printed as the page id followed by x, y, width and height; `valid` itself doesn't appear in
    // the output.
    p.viewport = PresenceViewport{0, 10, 800, 600, true};
    p.editing_text = PresenceTextRange{4294967299, 5, 5, true};
    // The cursor hidden: selection and viewport stay.
    EXPECT_EQ(json::json_to_compact_text(presence_to_json(&p)),
              R"({"cursor":null,"editing_text":{"caret":5,"node":4294967299,"selection":null},)"
              R"("selection":[4294967298,3],"viewport":[4294967297,0.0,10.0,800.0,600.0]})");
    p.cursor = geom::Point{1, 2};
    // The caret is the range's end, 6 here. The empty range above, 5 to 5, still has a caret but
    // no selection.
    p.editing_text = PresenceTextRange{4294967299, 2, 6, false};
    const json::Json v = presence_to_json(&p);
    EXPECT_EQ(json::json_to_compact_text(v["cursor"]), "[4294967297,1.0,2.0]");
    EXPECT_EQ(json::json_to_compact_text(v["editing_text"]),
              R"({"caret":6,"node":4294967299,"selection":[2,6]})");
    EXPECT_EQ(json::json_to_compact_text(page_entry_to_value(7, "Cover")), R"({"id":7,"name":"Cover"})");
    EXPECT_EQ(live_role_name(LiveRole::guest), "guest");
}

}  // namespace
}  // namespace brendosta::engine
