/*
 * Checks the guest's outbox, the join by code, and the network object that holds the sessions, all
 * without a server to talk to. The outbox feeds an inbox that the test drains itself, and the join
 * gets its lookup as a function, so its answers are made up on the spot. The network object is
 * asked for things it has to turn down: sessions it doesn't hold, addresses it can't read or
 * listen on, and uploads without a key. These tests look at the error text, and at what is left
 * behind afterwards.
 */
#include "collab-net/link.h"

#include <gtest/gtest.h>

#include "collab-net/hub_messages.h"
#include "collab-net/tests/guest_recorder.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using Status = engine::event::Status;

// The page is set as well as the cursor, so a presence that went through wire_presence and back
// can be compared whole with a fresh one.
engine::Presence at(double x) {
    engine::Presence p;
    p.page = 1;
    p.cursor = geom::Point{x, 0};
    return p;
}

TEST(GuestOutbox, PresencesCoalescePerClientAfterTheQueuedEventsAndChangesReachTheDocumentSide) {
    int wakes = 0;
    auto inbox = new_inbox([&] { ++wakes; });
    GuestOutbox out = guest_outbox(inbox);
    out.presence(5, wire_presence(at(1)));
    out.presence(2, wire_presence(at(2)));
    out.presence(5, wire_presence(at(3)));
    out.push(engine::event::HostEnded{"a"});
    out.changes(server::PeerLeft{4});  // not a change for the document: left out
    server::Changes changes;
    changes.accepted.seq = 12;
    out.changes(changes);
    auto drained = inbox->take_all();
    // Seven calls leave four events: the leave is left out, and the three presences shrink to two,
    // one for client 2 and one for client 5. Both presences come after the queued events although
    // they were sent before them.
    ASSERT_EQ(drained.size(), 4u);
    EXPECT_EQ(std::get<engine::event::HostEnded>(drained[0]).reason, "a");
    const auto& doc = std::get<engine::event::ServerChanges>(drained[1]).message;
    EXPECT_EQ(std::get<collab::server::Changes>(doc).accepted.seq, 12u);
    EXPECT_EQ(std::get<engine::event::PresenceChanged>(drained[2]).client, 2u);
    const auto& latest = std::get<engine::event::PresenceChanged>(drained[3]);
    EXPECT_EQ(latest.client, 5u);
    EXPECT_EQ(latest.presence, at(3)) << "only the newest presence of a person";
    // Three presences, the host's end and the changes wake the reader once each. The leave that
    // was left out doesn't.
    EXPECT_EQ(wakes, 5);
    EXPECT_TRUE(inbox->take_all().empty());
}

// A join code's lookup, answered without a server.
TEST(JoinByCode, TheLookupsFailuresAndAnswersThatArentAFile) {
    struct Case {
        const char* what;
        Exchange<ResolvedFile> answer;
        std::string expected;
    };
    const std::string token(22, 't');
    // The first three answers each break a single rule, the length of the id, the length of the
    // token or the alphabet, while the other field stays well formed. In the last three the error
    // text decides the wording: a refusal loses its "the server refused: " prefix, except that an
    // unreadable message is taken as a server too old for codes, and a failed connection is quoted
    // whole.
    const std::vector<Case> cases = {
        {"a file id of 65 characters", ResolvedFile{std::string(65, 'f'), token},
         "the server answered the join code with something that isn't a file"},
        {"a token of 15 characters", ResolvedFile{"f1", std::string(15, 't')},
         "the server answered the join code with something that isn't a file"},
        {"a character outside the alphabet", ResolvedFile{"f/1", token},
         "the server answered the join code with something that isn't a file"},
        {"an older server", tl::unexpected(std::string("the server refused: that message couldn't be read")),
         "192.168.1.20:47900 doesn't know join codes yet (it runs an older version): ask for the invite link "
         "instead"},
        {"a refusal", tl::unexpected(std::string("the server refused: no such code")), "no such code"},
        {"no server", tl::unexpected(std::string("no answer from 192.168.1.20:47900: timed out")),
         "Couldn't reach the server (no answer from 192.168.1.20:47900: timed out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuestConfig config;
        config.server = ServerAddress{"192.168.1.20:47900", "/", false};
        config.code = "ABCDEFGHJ";
        testing::GuestRecorder recorder;
        GuestOutbox outbox = recorder.outbox();
        GuestReceiver commands;
        int asked = 0;
        // The worker runs on this thread and returns once the lookup has failed, so the events can
        // be read without waiting. The receiver is never sent a command.
        join_worker(config, outbox, commands, real_guest_clock(),
                    [&](const ServerAddress& server, std::string_view code, const NetSettings&,
                        std::chrono::milliseconds timeout) {
                        ++asked;
                        EXPECT_EQ(server.host_port, "192.168.1.20:47900");
                        EXPECT_EQ(code, "ABCDEFGHJ");
                        EXPECT_EQ(timeout, 5s);
                        return c.answer;
                    });
        EXPECT_EQ(asked, 1);
        auto events = recorder.events();
        // Two events also prove that a bad answer isn't followed by an attempt to connect to the
        // file it names.
        ASSERT_EQ(events.size(), 2u) << "connecting, then the failure; nothing connected";
        EXPECT_EQ(std::get<engine::event::StatusChanged>(events[0]).status, Status::connecting);
        const auto& failed = std::get<engine::event::StatusChanged>(events[1]);
        EXPECT_EQ(failed.status, Status::failed);
        EXPECT_EQ(failed.reason, c.expected);
    }
}

TEST(LiveNetwork, OperationsOnSessionsItDoesntHoldAndUnreadableTargets) {
    LiveNetwork net([] {});
    // Session 9 was never opened. Removing a person from it returns an error, while ending it or
    // sending to it has no result to return and must leave no event behind.
    EXPECT_EQ(net.remove_person(9, 1).error(), "this session is over");
    EXPECT_FALSE(net.join(1, "not an invite", "Ann", std::nullopt));
    net.end_session(9);
    net.send_to_session(9, collab::client::Ping{});
    EXPECT_TRUE(net.poll_live_events().empty());
    EXPECT_FALSE(
        net.publish(2, engine::PublishRequest{"not a server", std::nullopt, "f", "Ann", nullptr, false}));
    EXPECT_TRUE(net.fetch_team_libraries({}));
}

TEST(LiveNetwork, HostingRefusalsLeaveNoSessionBehind) {
    LiveNetwork net([] {});
    EXPECT_TRUE(net.can_host());
    auto doc = std::make_shared<const model::Document>(model::new_document("Poster"));
    engine::HostRequest lan{"Ann", doc, 0, {engine::BindTarget::Kind::lan, ""}, false};
    // Replacing the address lookup makes the refusal the same on every machine, connected to a
    // network or not.
    net.lan_address = [] { return std::optional<platform::IpAddress>(); };
    EXPECT_EQ(net.host(1, lan).error(),
              "this machine has no local network address (connect to a network, or share on this machine "
              "only)");
    engine::HostRequest nowhere{"Ann", doc, 0, {engine::BindTarget::Kind::address, "192.0.2.1"}, false};
    EXPECT_TRUE(net.host(1, nowhere).error().starts_with("can't listen on 192.0.2.1:0: "));
    // Id 1 was used for both attempts. Getting the answer for an unknown session shows that
    // neither failure left an entry under it.
    EXPECT_EQ(net.remove_person(1, 1).error(), "this session is over");
}

TEST(LiveNetwork, AnUploadWithoutTheServersKeyIsRefusedBeforeAnythingConnects) {
    LiveNetwork net([] {});
    // The second key is two encoded spaces, so a blank key has to count as a missing one.
    for (const char* server : {"ws://127.0.0.1:1/", "ws://127.0.0.1:1/?key=%20%20"}) {
        SCOPED_TRACE(server);
        auto answer =
            net.run_request(engine::LibraryRequest{server, engine::KeepFile{std::nullopt, "Poster", ""}});
        const auto& library = std::get<engine::LibraryAnswer>(answer);
        ASSERT_FALSE(library.reply);
        // Had a connection been tried first, the error would speak of the connection instead of
        // the key.
        EXPECT_EQ(library.reply.error(), kMissingKey);
    }
    // The address is parsed before anything else is done with the request, and the parser's own
    // error comes back unchanged.
    auto unparsed = net.run_request(engine::ShareRequest{"nowhere", "f", "", {}, true});
    EXPECT_EQ(std::get<engine::ShareAnswer>(unparsed).shared.error(),
              parse_server_address("nowhere").error());
}

}  // namespace
}  // namespace brendosta::collab_net
