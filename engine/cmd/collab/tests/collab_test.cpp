// The collab commands through a fake link that records what the engine asks, and end to end between two
// sessions joined by the in-process loopback.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab/join_codes.h"
#include "collab/tests/message_pump.h"
#include "engine/cmd/collab/collab_module.h"
#include "engine/cmd/collab/ip_text.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/live_loopback.h"
#include "engine/tests/engine_fixture.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The braces take the command id, so one text serves all the commands that need a link. The
// comparison is exact, which makes the wording part of what is tested.
constexpr std::string_view kNotHere =
    "command `{}` is not available right now: live sessions aren't available here (the desktop app and the "
    "MCP server host and join them; the web build joins)";

// A success gives a marker text instead of an error, so a command that should have failed shows up
// as a readable mismatch.
std::string error_of(const CommandResult& r) {
    return r ? std::string("(succeeded)") : r.error().text();
}

// One session with a two-rectangle document, wired to a fake link. Tests set the link's canned
// answers beforehand and afterwards read what it recorded.
struct Faked {
    Session s = session_with_document(testing::doc_with_rects(2));
    std::shared_ptr<FakeLiveLink> link = std::make_shared<FakeLiveLink>();
    Faked() {
        s.live.link = link;
        // What the fake replies to a host request: this side is client 1 with the host role. Tests
        // that need a refusal replace it.
        link->host_answer = ConnectionInfo{.name = "Ann",
                                           .color = "#112233",
                                           .file_name = "Doc",
                                           .invite_link = collab::local_invite_link(0xC0A80104, 47900, 0xb),
                                           .client_id = 1,
                                           .role = LiveRole::host};
    }
    // Goes through the dispatcher rather than calling the command function, so the lookup by id is
    // exercised as well.
    CommandResult run(std::string_view id, Json params = Json::object()) {
        return execute_command(s, id, std::move(params));
    }
    // at() throws when the session doesn't exist, so a wrong id fails the test instead of silently
    // creating an empty entry.
    LiveEntry& entry(std::uint64_t id) { return s.live.entries.at(id); }
    // Events pushed into the fake link wait there until this poll applies them to the session.
    void poll() { poll_background_jobs(s); }
};

TEST(CollabCommands, NoLinkAnswersNotAvailableForEveryLiveCommand) {
    Session s = session_with_document(testing::doc_with_rects(1));
    const std::vector<std::pair<std::string_view, Json>> rows = {
        {"collab.host", Json::object()},
        {"collab.share", Json{{"via", "local"}}},
        {"collab.join", Json{{"link", "pelto://join?host=1.2.3.4:5&file=a&token=b"}}},
        {"collab.publish", Json{{"server", "wss://relay/"}}},
    };
    // Each row has valid parameters, so the missing link is the only thing left to refuse.
    for (const auto& [id, params] : rows)
        EXPECT_EQ(error_of(execute_command(s, id, params)), fmt::format(kNotHere, id)) << id;
    // This one has no session to start, and its refusal is worded for publishing instead of using
    // the shared text.
    EXPECT_EQ(error_of(execute_command(s, "collab.serverInfo", Json{{"server", "wss://relay/"}})),
              "publishing to a server needs the desktop app or the MCP server");
    // The session is checked before the link here, so the message speaks of the missing live
    // session.
    EXPECT_EQ(error_of(execute_command(s, "collab.removePerson", Json{{"client", 3}})),
              "invalid parameters for `collab.removePerson`: the open file isn't in a live session");
    // A refused command must not use up a session id or leave an entry behind.
    EXPECT_EQ(s.live.last_session_id, 0u);
    EXPECT_TRUE(s.live.entries.empty());
}

TEST(CollabCommands, PeersWithNoSessionReportsOffAndNulls) {
    Faked f;
    auto r = f.run("collab.peers");
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["available"], true);
    EXPECT_EQ((*r)["session"], nullptr);
    EXPECT_EQ((*r)["status"], "off");
    for (const char* key :
         {"role", "me", "name", "color", "fileName", "link", "url", "address", "pages", "network", "access",
          "hosting", "published", "share", "code", "reason", "attempt"})
        EXPECT_TRUE((*r)[key].is_null()) << key;
    // The peer list is empty rather than null, so a caller can loop over it without a session.
    EXPECT_EQ((*r)["peers"], Json::array());
    EXPECT_EQ((*r)["syncing"], false);
}

TEST(CollabCommands, NoneOfTheLiveRowsChangesTheDocument) {
    const std::vector<std::string_view> ids = {
        "collab.host",         "collab.share",      "collab.stop",        "collab.join",
        "collab.leave",        "collab.publish",    "collab.serverInfo",  "collab.manageFile",
        "collab.report",       "collab.peers",      "collab.follow",      "collab.removePerson",
        "collab.cursor",       "collab.cursorChat", "collab.spotlight",   "collab.files",
        "collab.openFile",     "collab.forgetFile", "collab.recoverFile", "collab.diff",
        "collab.registerLinks"};
    // Each registered command must be in the list and the two sizes must agree, so a command added
    // to or dropped from the module fails here until the list follows.
    for (const CommandRecord& r : collab_commands()) {
        EXPECT_FALSE(r.mutates) << r.id;
        EXPECT_NE(std::find(ids.begin(), ids.end(), r.id), ids.end()) << r.id;
    }
    EXPECT_EQ(collab_commands().size(), ids.size());
}

TEST(CollabCommands, HostPortAndBindAreChecked) {
    struct Case {
        Json params;
        std::string error;  // empty: accepted
    };
    const std::string port =
        "invalid parameters for `collab.host`: `port` must be a whole number from 0 to 65535";
    const std::string bind =
        "invalid parameters for `collab.host`: `bind` must be \"local\", \"lan\" or an IP address";
    // The port rows sit on both sides of the limits: 65535 passes, 65536 and -1 don't, and neither
    // a fraction nor a number given as text is taken. Bind is trimmed but case-sensitive, so " lan
    // " passes and "LAN" fails.
    const std::vector<Case> cases = {
        {Json{{"port", 65535}}, ""},     {Json{{"port", 65536}}, port},
        {Json{{"port", -1}}, port},      {Json{{"port", 1.5}}, port},
        {Json{{"port", "80"}}, port},    {Json{{"bind", " lan "}}, ""},
        {Json{{"bind", "LAN"}}, bind},   {Json{{"bind", "10.0.0.7"}}, ""},
        {Json{{"bind", "fe80::1"}}, ""}, {Json{{"bind", "10.0.0.256"}}, bind},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that an accepted host leaves no session behind to
        // influence the next row.
        Faked f;
        auto r = f.run("collab.host", c.params);
        EXPECT_EQ(r ? std::string() : r.error().text(), c.error) << json::json_to_compact_text(c.params);
    }
    // Acceptance alone doesn't show that the values were used, so this run looks at what reached
    // the link.
    Faked f;
    ASSERT_TRUE(f.run("collab.host", Json{{"bind", " lan "}, {"port", 7000}}));
    EXPECT_EQ(f.link->hosted[0].second.bind.kind, BindTarget::Kind::lan);
    EXPECT_EQ(f.link->hosted[0].second.port, 7000);
}

// Sessions belong to tabs: hosting again replaces the session of the active tab only. Session 1
// stays on the second tab, while session 2 on the first gives way to session 3.
TEST(CollabCommands, HostingATabWithASessionEndsItOtherTabsGoOn) {
    Faked f;
    f.s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    f.s.active = 1;
    ASSERT_TRUE(f.run("collab.host"));  // session 1 on the second tab
    f.s.active = 0;
    auto first = f.run("collab.host");
    ASSERT_TRUE(first) << error_of(first);
    EXPECT_EQ((*first)["session"], 2);
    EXPECT_EQ((*first)["status"], "live");
    EXPECT_EQ((*first)["role"], "host");
    auto again = f.run("collab.host");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["session"], 3);
    // Session 2 is the only one the link was told to end.
    EXPECT_EQ(f.link->ended, std::vector<std::uint64_t>{2});
    EXPECT_TRUE(f.s.live.entries.contains(1));
    EXPECT_FALSE(f.s.live.entries.contains(2));
    // The two listed are session 1 and session 3.
    EXPECT_EQ((*again)["sessions"].size(), 2u);
}

// A script edits right after hosting, before the session's own welcome comes back: the welcome holds the
// document as it was hosted, and the edit must still reach the others and stay in the host's tab.
TEST(CollabCommands, AnEditMadeWhileTheHostsSessionStartsReachesTheOthers) {
    // The unedited run is the control: it takes the same steps and must come out live with no
    // extra node on either side.
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "edited" : "unchanged");
        Faked f;  // the hub names the host client 1, as the pump's first hello is
        ASSERT_TRUE(f.run("collab.host"));
        const std::uint64_t session = f.s.live.last_session_id;
        // Plays the relay's part and starts from the document exactly as it was hosted, before the
        // edit below.
        collab::testing::MessagePump pump{*f.link->hosted.at(0).second.document};
        // The host has to say hello first so that it becomes client 1, the id the fake link
        // already reported for it.
        auto accepted = collab::check_protocol_version(
            pump.host, collab::make_hello("secret", "file", "Ann", "#112233"), false);
        ASSERT_TRUE(accepted);
        ASSERT_EQ(accepted->client_id, 1u);
        pump.route(accepted->messages);
        const std::uint32_t other = pump.join("Other");
        // Whatever the engine sends goes into the pump's queue under the host's client id, as if
        // it had come over the wire.
        f.link->on_send = [&](std::uint64_t, const collab::ClientMessage& m) {
            pump.to_host.emplace_back(1, m);
        };
        // What the pump sends the host reaches the engine as the link hands it over.
        auto deliver = [&] {
            // Lets the pump work through its queues first, then hands the messages meant for
            // client 1 to the engine and applies them with a poll.
            pump.run();
            for (collab::ServerMessage& m : pump.to_guest[1])
                f.link->push(session, event::ServerChanges{std::move(m)});
            // The messages were moved out above, so the queue has to be emptied before the next
            // delivery or the empty shells would be pushed again.
            pump.to_guest[1].clear();
            f.poll();
        };

        // Stays 0 in the unedited run, and the two lookups below must then find no node under that
        // id.
        NodeId made = 0;
        if (edited) {
            auto r = f.run("node.create", Json{{"type", "rectangle"}, {"name", "Early"}});
            ASSERT_TRUE(r) << error_of(r);
            made = (*r)["id"].get<NodeId>();
        }
        deliver();  // the welcome
        // The guest state exists only once the welcome has been applied, so this shows that the
        // edit above was made before it.
        ASSERT_TRUE(f.entry(session).guest);
        deliver();  // what the hub answered the first change
        deliver();
        // Checked on both sides: the edit must survive the welcome in the host's own tab and also
        // arrive in the other person's copy.
        EXPECT_EQ(model::node_by_id(*f.s.tabs[0].document, made) != nullptr, edited);
        EXPECT_EQ(model::node_by_id(pump.guests.at(other).local.doc, made) != nullptr, edited);
        EXPECT_EQ(f.entry(session).state, LiveConnection::live);
        EXPECT_EQ(f.s.tabs[0].document->client_id, 1u);
    }
}

// The refusal comes from the link itself, after the parameters were accepted. Its reason is passed
// on in the error, and no id or entry remains.
TEST(CollabCommands, HostRefusedByTheLinkRecordsNothing) {
    Faked f;
    f.link->host_answer = tl::unexpected(std::string("port 47900 is taken"));
    EXPECT_EQ(error_of(f.run("collab.host")), "couldn't start the live session: port 47900 is taken");
    EXPECT_EQ(f.s.live.last_session_id, 0u);
    EXPECT_TRUE(f.s.live.entries.empty());
}

TEST(CollabCommands, LocalShareHandsOutTheLocalCode) {
    Faked f;
    EXPECT_EQ(
        error_of(f.run("collab.share", Json{{"via", "local"}, {"access", "view"}})),
        "invalid parameters for `collab.share`: everyone who joins a file shared on the local network can "
        "edit it: share it online for a view-only code");
    // The view-only request was refused before anything was hosted, so no half-started session is
    // left.
    EXPECT_TRUE(f.link->hosted.empty());
    auto r = f.run("collab.share", Json{{"via", "local"}});
    ASSERT_TRUE(r) << error_of(r);
    // Sharing locally means hosting on the LAN, with the request marked as shared.
    EXPECT_EQ(f.link->hosted[0].second.bind.kind, BindTarget::Kind::lan);
    EXPECT_TRUE(f.link->hosted[0].second.shared);
    EXPECT_EQ((*r)["share"]["via"], "local");
    ASSERT_TRUE((*r)["code"].is_string());
    // Four groups of five symbols make 20, and the three separators between them bring the text to
    // 23.
    EXPECT_EQ((*r)["code"].get<std::string>().size(), 23u);  // 20 symbols in groups of five
    // A file can be shared one way at a time, so asking for the online way is refused while the
    // local session runs.
    EXPECT_EQ(
        error_of(f.run("collab.share", Json{{"via", "online"}})),
        "invalid parameters for `collab.share`: this file is shared the other way already: stop sharing it "
        "first (collab.stop), or leave its session (collab.leave)");
    auto stop = f.run("collab.stop");
    ASSERT_TRUE(stop);
    EXPECT_EQ(*stop, (Json{{"ended", true}}));
    EXPECT_TRUE(f.s.live.entries.empty());
}

TEST(CollabCommands, OnlineShareNeedsAServer) {
    Faked f;
    // A server setting of blanks counts as none, so sharing fails before the link is asked.
    f.s.prefs.publish_server = "  ";
    EXPECT_EQ(error_of(f.run("collab.share")),
              "command `collab.share` is not available right now: online sharing is off: choose a server in "
              "Preferences (or share on the local network)");
    f.s.prefs.publish_server = "wss://relay.example/?key=k1";
    // Sent as an empty display name, as the check on display_name below shows.
    f.s.prefs.user_name = " You ";
    // A blank name is treated as not given, so the request carries the document's name, "Doc".
    auto r = f.run("collab.share", Json{{"name", "  "}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["status"], "connecting");
    EXPECT_EQ((*r)["readOnly"], true);  // being published
    ASSERT_EQ(f.link->published.size(), 1u);
    const PublishRequest& p = f.link->published[0].second;
    // The key in the address stays in place on the way to the link; nothing is cut from it here.
    EXPECT_EQ(p.server, "wss://relay.example/?key=k1");
    EXPECT_EQ(p.file_name, "Doc");
    EXPECT_EQ(p.display_name, "");
    EXPECT_TRUE(p.share);
    EXPECT_EQ((*r)["share"]["via"], "online");
    // Still false because the request has only been sent: the links come with a later event.
    EXPECT_EQ((*r)["share"]["shared"], false);
}

// The address is judged by the link, not by the command, and its complaint comes back as an
// invalid parameter. Neither the id counter nor the session list may move.
TEST(CollabCommands, PublishRefusedAddressRecordsNothing) {
    Faked f;
    f.link->publish_answer = tl::unexpected(std::string("bad address"));
    EXPECT_EQ(error_of(f.run("collab.publish", Json{{"server", "nonsense"}})),
              "invalid parameters for `collab.publish`: bad address");
    EXPECT_EQ(f.s.live.last_session_id, 0u);
    EXPECT_TRUE(f.s.live.entries.empty());
    // A missing server is caught by the parameter check and gets a different message from a server
    // the link refuses.
    EXPECT_EQ(error_of(f.run("collab.publish")),
              "invalid parameters for `collab.publish`: `server` must be a string");
}

// A link passes through with only its outer blanks removed. A code is normalised, so " k7m 2qx 9td
// " becomes K7M2QX9TD, and is then joined with the configured server into a link; without a server
// it is an error.
TEST(CollabCommands, JoinTargets) {
    struct Case {
        std::string server, input;
        std::string want;  // the link, or the error text
    };
    const std::string off =
        "that is an online join code, and online sharing is off: choose a server in "
        "Preferences (or share on the local network)";
    const std::vector<Case> cases = {
        {"", " a?b ", "a?b"},
        {"wss://relay/", " k7m 2qx 9td ", "pelto://join?server=wss://relay/&code=K7M2QX9TD"},
        {"", "K7M-2QX-9TD", off},
        // The server key and stray parameters stay out; "&", "#", "%" and blanks travel escaped.
        {"wss://relay/?key=secret&x", "K7M2QX9TD", "pelto://join?server=wss://relay/&code=K7M2QX9TD"},
        {"wss://re lay/a&b#c%", "K7M2QX9TD",
         "pelto://join?server=wss://re%20lay/a%26b%23c%25&code=K7M2QX9TD"},
    };
    for (const Case& c : cases) {
        auto r = resolve_join_target(c.server, c.input);
        // Success and error share one column, so a case that fails when it should succeed prints
        // the reason in the mismatch.
        EXPECT_EQ(r ? *r : r.error(), c.want) << c.input;
    }
    // Differs from the accepted code only in its U, which isn't among the symbols a code may use.
    EXPECT_FALSE(resolve_join_target("wss://relay/", "K7U2QX9TD"));
}

TEST(CollabCommands, JoinCreatesAConnectingSessionAndLeaveRemovesIt) {
    Faked f;
    f.s.prefs.user_name = "Bea";
    EXPECT_EQ(
        error_of(f.run("collab.join")),
        "invalid parameters for `collab.join`: give the join `code` you were told, or the invite `link`");
    // A code needs a server to be looked up on, so without one the join fails before a session id
    // is taken.
    f.s.prefs.publish_server = "";
    EXPECT_FALSE(f.run("collab.join", Json{{"code", "K7M-2QX-9TD"}}));
    EXPECT_EQ(f.s.live.last_session_id, 0u);
    auto r = f.run("collab.join", Json{{"link", "pelto://join?host=h&file=f&token=t"}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["status"], "connecting");
    // The role is unknown until the other side answers, and so is the document the tab will show.
    EXPECT_EQ((*r)["role"], nullptr);
    EXPECT_EQ((*r)["syncing"], false);
    EXPECT_EQ((*r)["document"], nullptr);
    EXPECT_EQ(f.link->joined[0].name, "Bea");
    // A failure arrives later, as the session's status; it stays listed.
    f.link->push(1,
                 event::StatusChanged{event::Status::failed, 0, "Couldn't join the live session: refused"});
    // The failure changes nothing until this poll applies it.
    f.poll();
    EXPECT_EQ(f.s.notice, "Couldn't join the live session: refused");
    auto peers = f.run("collab.peers");
    EXPECT_EQ((*peers)["sessions"][0]["status"], "failed");
    auto left = f.run("collab.leave");
    // The answer is false because the failed session was never live, yet its entry is still
    // cleared away.
    EXPECT_EQ(*left, (Json{{"ended", false}}));
    EXPECT_TRUE(f.s.live.entries.empty());
    // Leaving with no session at all isn't an error and gives the same answer.
    EXPECT_EQ(*f.run("collab.leave"), (Json{{"ended", false}}));
}

// Covers the parameter checks that work without a session, and what each command answers when
// there is none.
TEST(CollabCommands, CursorFollowChatSpotlightParameters) {
    Faked f;
    const std::string both =
        "invalid parameters for `collab.cursor`: give both `x` and `y` (page coordinates), "
        "or neither to hide the cursor";
    // One coordinate alone is refused, since it says neither where the cursor is nor that it
    // should be hidden.
    EXPECT_EQ(error_of(f.run("collab.cursor", Json{{"x", 1}})), both);
    // Coordinates may come as text, even with a unit. The cursor is still null in the answer
    // because there is no session to show it in.
    EXPECT_EQ(*f.run("collab.cursor", Json{{"x", "12px"}, {"y", "8"}}),
              (Json{{"cursor", nullptr}}));  // no session
    // The first value is one past the largest 32-bit number. The others are negative, fractional
    // and text, and all get the same message.
    for (const Json& bad : {Json(4294967296ull), Json(-1), Json(1.5), Json("7")})
        EXPECT_EQ(error_of(f.run("collab.follow", Json{{"client", bad}})),
                  "invalid parameters for `collab.follow`: `client` must be a client id");
    EXPECT_EQ(error_of(f.run("collab.follow", Json{{"client", 7}})),
              "invalid parameters for `collab.follow`: nobody with client id 7 is in the session");
    // An empty text and a missing text differ: the first leaves the chat open with nothing in it,
    // while the second closes it, which the reply marks with open false.
    EXPECT_EQ(*f.run("collab.cursorChat", Json{{"text", ""}}), (Json{{"chat", ""}}));
    EXPECT_EQ(*f.run("collab.cursorChat"), (Json{{"chat", ""}, {"open", false}}));
    EXPECT_EQ(error_of(f.run("collab.cursorChat", Json{{"text", 3}})),
              "invalid parameters for `collab.cursorChat`: `text` must be a string (empty closes the chat)");
    EXPECT_EQ(error_of(f.run("collab.spotlight", Json{{"on", "yes"}})),
              "invalid parameters for `collab.spotlight`: `on` must be true or false");
    EXPECT_EQ(error_of(f.run("collab.spotlight")),
              "command `collab.spotlight` is not available right now: cursor chat and spotlight need a live "
              "session");
}

// Takes the first letter of each of the first two words, in upper case. Extra blanks don't count
// as words, a third word is ignored, and a blank name gives a question mark.
TEST(CollabCommands, AvatarInitials) {
    EXPECT_EQ(avatar_initials("blue harbor"), "BH");
    EXPECT_EQ(avatar_initials("   "), "?");
    EXPECT_EQ(avatar_initials("ada"), "A");
    EXPECT_EQ(avatar_initials(" ada  bo  cy"), "AB");
}

TEST(CollabCommands, IpTexts) {
    // Includes the shortened IPv6 forms and one with an IPv4 address at its end.
    for (std::string_view good : {"127.0.0.1", "::", "::1", "fe80::1", "1:2:3:4:5:6:7:8", "::ffff:10.0.0.1"})
        EXPECT_TRUE(is_ip_text(good)) << good;
    // Each entry breaks one rule: too few or too many parts, a leading zero, a second "::", a
    // word, or a single colon at the start.
    for (std::string_view bad :
         {"", "1.2.3", "01.2.3.4", "1.2.3.4.5", "1:2:3:4:5:6:7:8:9", "1::2::3", "lan", ":1"})
        EXPECT_FALSE(is_ip_text(bad)) << bad;
}

// ---- Events from the link.

struct Live : Faked {
    // The id of the session hosted in the constructor, to which the tests address their events.
    std::uint64_t id = 0;
    Live() {
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and can't
        // be used in a constructor.
        EXPECT_TRUE(run("collab.host"));
        id = s.live.last_session_id;
    }
};

// The rows build on each other: Bo has to join before his signals and his leaving can name him,
// and the host's ending comes last because it removes the session.
TEST(CollabEvents, EveryKindReachesItsNoticeWithItsPlaceLabel) {
    Live f;
    // A second tab in front: the session's tab is a background one now, so notices name its file.
    f.s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    f.s.active = 1;
    struct Case {
        LiveEvent event;
        std::string notice;
    };
    Shared links;
    links.edit = SharedLink{"e1", "pelto://join?server=wss://r/&file=f&token=t", "k7m-2qx-9td"};
    const std::vector<Case> cases = {
        {event::PeerAdded{collab::Peer{5, "  Bo\t", "#010203"}}, "Bo joined Doc"},
        {event::SignalReceived{5, collab::Signal{"spotlight", "on"}},
         "Bo is spotlighting: you follow their view (move it to stop)"},
        {event::SignalReceived{5, collab::Signal{"spotlight", ""}}, "Bo stopped spotlighting"},
        {event::PeerRemoved{5}, "Bo left Doc"},
        {event::Published{
             PublishedRecord{"wss://r/", "f", "Doc", "wss://r/e", "", std::nullopt, std::nullopt}},
         "Published Doc to the server"},
        {event::SharedLinks{tl::unexpected(std::string("no codes today"))},
         "The file is on the server, but couldn't be shared: no codes today"},
        {event::ReportAnswered{std::nullopt}, "Your report was sent to the server's operator"},
        {event::ReportAnswered{std::string("too many reports")}, "The report wasn't sent: too many reports"},
        {event::HostEnded{"The host ended the live session"}, "Doc: The host ended the live session"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so an event that sets no notice shows as "(none)" instead of
        // passing on the text of the row before.
        f.s.notice.reset();
        // Applied directly, without the link or a poll, so each notice can be tied to one event.
        apply_live_event(f.s, f.id, c.event);
        EXPECT_EQ(f.s.notice.value_or("(none)"), c.notice);
    }
    // The last event ended the session, so its entry must be gone.
    EXPECT_FALSE(f.s.live.entries.contains(f.id));
}

TEST(CollabEvents, ActiveTabNoticesHaveNoLabelAndStrangersAreIgnored) {
    Live f;
    // The name is longer than allowed, to show the cut as well as the notice.
    f.link->push(f.id, event::PeerAdded{collab::Peer{5, std::string(100, 'n'), "#010203"}});
    f.link->push(f.id, event::SignalReceived{9, collab::Signal{"chat", "hi"}});  // not in the session
    f.link->push(
        f.id, event::SignalReceived{5, collab::Signal{"chat", std::string("a\tb") + std::string(200, 'c')}});
    // An event for an unknown session is dropped without creating an entry.
    f.link->push(77, event::PeerAdded{collab::Peer{6, "Nobody", ""}});  // no such session
    f.poll();
    // The name is cut to 64 characters. There is no file label because the session's tab is the
    // active one.
    EXPECT_EQ(f.s.notice, std::string(64, 'n') + " joined");
    const LiveEntry& e = f.entry(f.id);
    // Only client 5 has a chat; the one from client 9, who never joined, was ignored.
    ASSERT_EQ(e.peer_chats.size(), 1u);
    // The tab inside the text has become a space.
    EXPECT_EQ(e.peer_chats.at(5).substr(0, 3), "a b");
    // The text sent was 3 + 200 = 203 characters long and is cut to 100.
    EXPECT_EQ(e.peer_chats.at(5).size(), 100u);
    auto r = f.run("collab.peers");
    EXPECT_EQ((*r)["peers"][0]["chat"], e.peer_chats.at(5));
}

TEST(CollabEvents, StatusMoves) {
    Live f;
    f.link->push(f.id, event::PeerAdded{collab::Peer{5, "Bo", "#010203"}});
    f.link->push(f.id, event::StatusChanged{event::Status::reconnecting, 3, ""});
    f.poll();
    auto r = f.run("collab.peers");
    EXPECT_EQ((*r)["status"], "reconnecting");
    EXPECT_EQ((*r)["attempt"], 3);
    // The people are cleared as soon as the connection drops, so nobody is shown as present while
    // it is being restored.
    EXPECT_EQ((*r)["peers"], Json::array());
    f.link->push(f.id, event::StatusChanged{event::Status::off, 0, ""});
    f.poll();
    // Off removes the entry for good, unlike reconnecting or failed, which keep it listed.
    EXPECT_TRUE(f.s.live.entries.empty());
    EXPECT_EQ(f.link->ended.back(), f.id);
}

TEST(CollabEvents, PublishedFilesAreRecordedOnceAtTheFront) {
    Faked f;
    // The blanks around the address must not reach the entry, or the session's server wouldn't
    // match the one in the published record.
    ASSERT_TRUE(f.run("collab.publish", Json{{"server", " wss://relay/ "}}));
    const std::uint64_t id = f.s.live.last_session_id;
    PublishedRecord rec{"wss://relay/", "abc",
                        "Doc",          "pelto://join?server=wss://relay/&file=abc&token=o",
                        "no link",      std::string("owner-token"),
                        std::nullopt};
    // The same record arrives twice and must replace itself, not add a second line to the list.
    for (int i = 0; i < 2; ++i)
        apply_live_event(f.s, id, event::Published{rec});
    ASSERT_EQ(f.s.prefs.online_files.size(), 1u);
    const OnlineFile& file = f.s.prefs.online_files[0];
    EXPECT_EQ(file.owner, "owner-token");
    // The record's view text was "no link", and what isn't a link is stored as empty.
    EXPECT_EQ(file.view, "");  // not a link
    // The flag tells the rest of the app that the list of online files has changed.
    EXPECT_TRUE(f.s.live.online_files_changed);
    auto r = f.run("collab.peers");
    EXPECT_EQ((*r)["published"]["owner"], "owner-token");
    EXPECT_EQ((*r)["readOnly"], true);  // until the server welcomes the tab
}

TEST(CollabEvents, HostInfoIsCleaned) {
    HostInfo info;
    // The two leading blanks are trimmed before the cut, so the 120 characters kept are all
    // letters.
    info.operator_name = "  " + std::string(200, 'o');
    info.terms = "HTTPS://terms";
    EXPECT_EQ(clean_host_info(info).operator_name.size(), 120u);
    // The scheme is compared in lower case only, so this address is dropped rather than corrected.
    EXPECT_EQ(clean_host_info(info).terms, "");
    info.terms = " https://a.example/terms ";
    // Outer blanks are removed and the address is kept, while a blank inside it, as in the last
    // case, rejects the whole address.
    EXPECT_EQ(clean_host_info(info).terms, "https://a.example/terms");
    info.terms = "https://a.example/ terms";
    EXPECT_EQ(clean_host_info(info).terms, "");
}

TEST(CollabServer, ServerInfoAndManageFile) {
    Faked f;
    // Stands in for the server: no action gets the host info, a wrong owner token gets a Failed
    // reply, a links request gets one link, and anything else gets Done.
    f.link->answer = [](const ServerRequest& r) -> ServerAnswer {
        const auto& m = std::get<ManageRequest>(r);
        HostInfo info{true, "Op", "https://t", 100000, 8, std::nullopt};
        if (!m.action) return ManageAnswer{ManageAnswer::Ok{info, std::nullopt}};
        if (m.owner != "tok") return ManageAnswer{ManageAnswer::Ok{info, reply::Failed{"wrong owner token"}}};
        if (std::holds_alternative<manage::Links>(*m.action))
            return ManageAnswer{
                ManageAnswer::Ok{info, reply::Links{{LinkInfo{"l1", "abc", LinkAccess::edit, "x", 5}}}}};
        return ManageAnswer{ManageAnswer::Ok{info, reply::Done{}}};
    };
    auto info = f.run("collab.serverInfo", Json{{"server", "wss://relay/"}});
    ASSERT_TRUE(info) << error_of(info);
    // The host info gives 100000 seconds of idling; divided by the 86400 seconds of a day that is
    // 1.157, rounded to 1.16.
    EXPECT_EQ((*info)["idleDays"], 1.16);
    EXPECT_EQ((*info)["operator"], "Op");
    // With this record in place the calls below can name the file alone and have the server and
    // owner filled in.
    f.s.prefs.online_files.push_back(
        OnlineFile{.server = "wss://relay/", .file = "abc", .name = "A", .owner = "tok"});
    // The action is trimmed before it is compared, but its case matters, as the refusal of "Links"
    // below shows.
    auto links = f.run("collab.manageFile", Json{{"file", "abc"}, {"action", " links "}});
    ASSERT_TRUE(links) << error_of(links);
    EXPECT_EQ((*links)["links"][0]["id"], "l1");
    EXPECT_EQ(
        error_of(f.run("collab.manageFile", Json{{"file", "abc"}, {"action", "Links"}})),
        "invalid parameters for `collab.manageFile`: `action` must be links, createLink, revoke, share, "
        "unshare, rename or remove");
    // The server is given, so the message names the owner as the missing part.
    EXPECT_EQ(
        error_of(f.run("collab.manageFile",
                       Json{{"file", "zzz"}, {"server", "wss://relay/"}, {"action", "links"}})),
        "invalid parameters for `collab.manageFile`: `owner` is missing, and no online file with that id is "
        "recorded on this computer (`collab.files` lists them)");
    // The owner given here overrides the recorded "tok", so the server refuses, and its reason
    // comes through unchanged.
    EXPECT_EQ(
        error_of(f.run("collab.manageFile", Json{{"file", "abc"}, {"owner", "bad"}, {"action", "remove"}})),
        "wrong owner token");
    // The refused removal must leave the local record in place.
    EXPECT_EQ(f.s.prefs.online_files.size(), 1u);
    auto removed = f.run("collab.manageFile", Json{{"file", "abc"}, {"action", "remove"}});
    ASSERT_TRUE(removed) << error_of(removed);
    EXPECT_EQ(*removed, (Json{{"done", true}}));
    // This time the server answered Done, so the record went too.
    EXPECT_TRUE(f.s.prefs.online_files.empty());
}

TEST(CollabServer, ManageFileSendsActionsThatNameTheirFile) {
    Faked f;
    std::optional<ManageAction> sent;
    f.link->answer = [&](const ServerRequest& r) -> ServerAnswer {
        const auto& m = std::get<ManageRequest>(r);
        // Keeps the action as it left the command, to be compared with the expected one below.
        sent = m.action;
        HostInfo info{};
        // Creating a link needs a Link reply, with the full link text given beside it. The other
        // actions are content with Done.
        if (m.action && std::holds_alternative<manage::CreateLink>(*m.action)) {
            const auto& c = std::get<manage::CreateLink>(*m.action);
            reply::Link made{collab::NewLink{LinkInfo{"l9", c.file, c.access, c.label, 3}, "secret"}};
            return ManageAnswer{ManageAnswer::Ok{info, made, "pelto://join?server=x&file=abc&token=secret"}};
        }
        return ManageAnswer{ManageAnswer::Ok{info, reply::Done{}}};
    };
    f.s.prefs.online_files.push_back(
        OnlineFile{.server = "wss://relay/", .file = "abc", .name = "A", .owner = "tok"});
    // Covers the defaults as well: a new link is view-only with an empty label, and the link id to
    // revoke is trimmed. Remove must stay last, because its Done drops the record that the other
    // rows use to find the server and owner.
    const std::vector<std::pair<Json, ManageAction>> rows = {
        {Json{{"action", "links"}}, manage::Links{"abc"}},
        {Json{{"action", "createLink"}, {"label", "L"}}, manage::CreateLink{"abc", LinkAccess::view, "L"}},
        {Json{{"action", "createLink"}, {"access", "edit"}}, manage::CreateLink{"abc", LinkAccess::edit, ""}},
        {Json{{"action", "revoke"}, {"link", " l1 "}}, manage::Revoke{"abc", "l1"}},
        {Json{{"action", "rename"}, {"name", "B"}}, manage::Rename{"abc", "B"}},
        {Json{{"action", "remove"}}, manage::Remove{"abc"}},
    };
    for (const auto& [params, expected] : rows) {
        Json p = params;
        p["file"] = "abc";
        // Without this, a row that sends nothing would be compared with the action of the row
        // before.
        sent.reset();
        (void)f.run("collab.manageFile", p);
        ASSERT_TRUE(sent) << p.dump();
        EXPECT_EQ(*sent, expected) << p.dump();
    }
    // The record went with the remove row, so the server and owner have to be given here.
    auto made =
        f.run("collab.manageFile",
              Json{{"file", "abc"}, {"server", "wss://relay/"}, {"owner", "tok"}, {"action", "createLink"}});
    ASSERT_TRUE(made) << error_of(made);
    // The link in the reply is the text from the answer, not something the command put together.
    EXPECT_EQ(
        *made,
        (Json{{"access", "view"}, {"id", "l9"}, {"link", "pelto://join?server=x&file=abc&token=secret"}}));
}

TEST(CollabServer, ReportNeedsAGuestOnAServer) {
    Live f;
    // This session is a host, which couldn't report either, yet the blank reason is what gets
    // named: it is checked first.
    EXPECT_EQ(
        error_of(f.run("collab.report", Json{{"reason", "  "}})),
        "invalid parameters for `collab.report`: say in a few words what is wrong with the file (`reason`)");
    EXPECT_EQ(
        error_of(f.run("collab.report", Json{{"reason", "spam"}})),
        "invalid parameters for `collab.report`: join a file on a Pelto server first: reports go to that "
        "server's operator");
    // Turns the hosted session into a joined one by hand, so the next refusal is about the
    // server's lack of host info.
    f.entry(f.id).connection->role = LiveRole::guest;
    EXPECT_EQ(error_of(f.run("collab.report", Json{{"reason", "spam"}})),
              "invalid parameters for `collab.report`: this server doesn't take reports (it is older than "
              "this app); "
              "contact its operator another way");
    // Even an empty HostInfo is enough: it is its presence that counts, not its contents.
    f.entry(f.id).hosting = HostInfo{};
    ASSERT_TRUE(f.run("collab.report", Json{{"reason", "a\tb"}}));
    // The tab was replaced before sending, so the operator gets plain text on one line.
    EXPECT_EQ(std::get<collab::client::Report>(f.link->sent.back().second).reason, "a b");
}

// ---- Two sessions over the loopback.

struct Pair {
    // Both sessions get their endpoint from this one hub, which is what lets them reach each other
    // without a network.
    std::shared_ptr<LoopbackHub> hub = std::make_shared<LoopbackHub>();
    Session a = session_with_document(testing::doc_with_rects(2));
    Session b = session_with_document(model::new_document("Empty"));
    Pair() {
        a.live.link = hub->endpoint();
        b.live.link = hub->endpoint();
        a.prefs.user_name = "Ann";
        b.prefs.user_name = "Bo";
    }
    // Each side sees only what was queued before its poll, so a request, its answer and the
    // messages these cause need several rounds. Tests call this before looking at the other side.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            poll_background_jobs(a);
            poll_background_jobs(b);
        }
    }
    // Looks in the active tab's current page, so for the joined side it must be called after the
    // shared file has opened.
    NodeId child(Session& s, std::size_t i) {
        const model::Document& d = *s.tabs[s.active].document;
        return model::node_by_id(d, s.tabs[s.active].page)->children.at(i);
    }
};

TEST(CollabLoopback, HostJoinEditFollowChatRemoveLeave) {
    Pair p;
    auto hosted = execute_command(p.a, "collab.host", Json::object());
    ASSERT_TRUE(hosted) << error_of(hosted);
    const std::string invite = (*hosted)["link"].get<std::string>();
    // This only starts the join: the shared file and the live status appear once both sides have
    // been polled.
    auto joined = execute_command(p.b, "collab.join", Json{{"link", invite}});
    ASSERT_TRUE(joined) << error_of(joined);
    p.settle();
    ASSERT_EQ(p.b.tabs.size(), 2u);  // the shared file opened in a tab of its own
    EXPECT_EQ(p.b.notice, "Joined Doc");
    auto ra = execute_command(p.a, "collab.peers", Json::object());
    auto rb = execute_command(p.b, "collab.peers", Json::object());
    EXPECT_EQ((*rb)["status"], "live");
    EXPECT_EQ((*rb)["role"], "guest");
    EXPECT_EQ((*rb)["syncing"], true);
    ASSERT_EQ((*ra)["peers"].size(), 1u);
    EXPECT_EQ((*ra)["peers"][0]["name"], "Bo");
    EXPECT_EQ((*rb)["peers"][0]["name"], "Ann");

    // Edits on both sides converge.
    const NodeId r1 = p.child(p.a, 0), r2 = p.child(p.a, 1);
    // Both sides edit before either hears of the other's change, and on different nodes, so both
    // names must survive.
    ASSERT_TRUE(execute_command(p.a, "node.set", Json{{"ids", Json::array({r1})}, {"name", "From A"}}));
    ASSERT_TRUE(execute_command(p.b, "node.set", Json{{"ids", Json::array({r2})}, {"name", "From B"}}));
    p.settle();
    // The host shares its first tab, while the joined file is the second tab on the other side,
    // after its own document.
    const model::Document& da = *p.a.tabs[0].document;
    const model::Document& db = *p.b.tabs[1].document;
    EXPECT_EQ(model::node_by_id(da, r2)->name, "From B");
    EXPECT_EQ(model::node_by_id(db, r1)->name, "From A");
    EXPECT_EQ(da.nodes.size(), db.nodes.size());
    // With equal node counts, finding each of the host's nodes unchanged on the other side means
    // that the two documents hold the same nodes.
    for (auto it = da.nodes.begin(); it != da.nodes.end(); ++it) {
        const model::Node* n = db.nodes.find(it.key());
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(*n == it.value()) << it.key();
    }

    // Presence, chat and spotlight arrive.
    ASSERT_TRUE(execute_command(p.a, "collab.cursor", Json{{"x", 12}, {"y", 8}}));
    ASSERT_TRUE(execute_command(p.a, "collab.cursorChat", Json{{"text", "look here"}}));
    ASSERT_TRUE(execute_command(p.a, "collab.spotlight", Json{{"on", true}}));
    // The three messages above travel together, and their effects are read from one reply below.
    p.settle();
    rb = execute_command(p.b, "collab.peers", Json::object());
    // Refers into rb, so rb must not be assigned again while ann is in use.
    const Json& ann = (*rb)["peers"][0];
    EXPECT_EQ(ann["chat"], "look here");
    ASSERT_TRUE(ann["presence"]["cursor"].is_array());
    // The x sent as 12 sits at index 1 of the cursor array, so the coordinates don't start at
    // index 0.
    EXPECT_EQ(ann["presence"]["cursor"][1], 12.0);
    EXPECT_EQ((*rb)["spotlight"], ann["id"]);
    // Spotlighting makes the others follow, although this side never asked to.
    EXPECT_EQ((*rb)["follow"], ann["id"]);

    // Removing a person works only where this app hosts.
    const std::uint32_t bo = (*ra)["peers"][0]["id"].get<std::uint32_t>();
    // Client 1 is in the session, so the refusal is about rights: this side is a guest and holds
    // no owner token.
    EXPECT_EQ(
        error_of(execute_command(p.b, "collab.removePerson", Json{{"client", 1}})),
        "invalid parameters for `collab.removePerson`: only the person hosting the session, or the file's "
        "owner, can remove people");
    auto removed = execute_command(p.a, "collab.removePerson", Json{{"client", bo}});
    ASSERT_TRUE(removed) << error_of(removed);
    EXPECT_EQ(*removed, (Json{{"name", "Bo"}, {"removed", true}}));
    p.settle();
    // Being removed clears the session on the removed side as well, with a notice that says why.
    EXPECT_TRUE(p.b.live.entries.empty());
    EXPECT_EQ(p.b.notice, "You were removed from the session");
    EXPECT_EQ((*execute_command(p.a, "collab.peers", Json::object()))["peers"], Json::array());

    // Join again, then leave: the copy stays open.
    ASSERT_TRUE(execute_command(p.b, "collab.join", Json{{"link", invite}}));
    p.settle();
    auto left = execute_command(p.b, "collab.leave", Json::object());
    // True here because the session was live, in contrast to leaving one that had failed.
    EXPECT_EQ(*left, (Json{{"ended", true}}));
    EXPECT_EQ(p.b.notice, "You left the session; your copy stays open here");
    p.settle();
    // The host learns that the guest left only through the polls just made.
    EXPECT_EQ((*execute_command(p.a, "collab.peers", Json::object()))["peers"], Json::array());
    EXPECT_EQ(*execute_command(p.a, "collab.stop", Json::object()), (Json{{"ended", true}}));
}

// Two commands in one batch must reach the others together and be undone together.
TEST(CollabLoopback, ABatchGoesOutAsOneSharedChange) {
    Pair p;
    auto hosted = execute_command(p.a, "collab.host", Json::object());
    ASSERT_TRUE(hosted);
    ASSERT_TRUE(execute_command(p.b, "collab.join", Json{{"link", (*hosted)["link"]}}));
    p.settle();
    ASSERT_EQ(p.b.tabs.size(), 2u);
    // Taken from the guest's copy. The same ids name the same nodes on the host, which the last
    // check relies on.
    const NodeId r1 = p.child(p.b, 0), r2 = p.child(p.b, 1);
    auto r = execute_command(
        p.b, "command.batch",
        Json{{"label", "Rename both"},
             {"commands", Json::array({Json{{"command", "node.set"},
                                            {"params", Json{{"ids", Json::array({r1})}, {"name", "x"}}}},
                                       Json{{"command", "node.set"},
                                            {"params", Json{{"ids", Json::array({r2})}, {"name", "y"}}}}})}});
    ASSERT_TRUE(r) << error_of(r);
    const LiveEntry& e = p.b.live.entries.begin()->second;
    // Back to zero, so the changes held during the batch have been released. A count left above
    // that would keep later edits from going out.
    EXPECT_EQ(e.hold, 0u);
    // One step for both renames, carrying the batch's label, so a single undo takes back the pair.
    ASSERT_EQ(e.guest->collab.undo_stack.size(), 1u);
    EXPECT_EQ(e.guest->collab.undo_stack[0].label, "Rename both");
    p.settle();
    EXPECT_EQ(model::node_by_id(*p.a.tabs[0].document, r2)->name, "y");
}

TEST(CollabLoopback, AWrongTokenFailsTheJoinLater) {
    Pair p;
    auto hosted = execute_command(p.a, "collab.host", Json::object());
    ASSERT_TRUE(hosted);
    std::string invite = (*hosted)["link"].get<std::string>();
    // Swaps the last character of the invite for a different digit, so the token is wrong while
    // the link keeps its form.
    invite.back() = invite.back() == '0' ? '1' : '0';
    // The join itself is accepted, because the token is checked by the other side and the answer
    // is only seen after polling.
    ASSERT_TRUE(execute_command(p.b, "collab.join", Json{{"link", invite}}));
    p.settle();
    auto rb = execute_command(p.b, "collab.peers", Json::object());
    // The failed session stays listed, so its status can still be read after the notice has gone.
    EXPECT_EQ((*rb)["sessions"][0]["status"], "failed");
    EXPECT_EQ(p.b.notice, "Couldn't join the live session: wrong session token");
}

}  // namespace
}  // namespace brendosta::engine
