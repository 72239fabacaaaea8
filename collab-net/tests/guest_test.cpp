/*
 * Tests the guest's decisions without a network: what each server message does to its state, what
 * a close or loss leads to, and what a join message holds. Messages go straight into the reader
 * function, and the results are read from the recorder, the resume point and the command queue.
 * The end tests call the decision function with a reason and an attempt count that the caller
 * keeps between calls.
 */
#include "collab-net/guest.h"

#include <gtest/gtest.h>

#include "collab-net/tests/guest_recorder.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using testing::GuestRecorder;
using K = EndReason::Kind;
using Status = engine::event::Status;

// Leaves the colour and the reconnect settings at their defaults, which the join and reconnect
// tests rely on.
GuestConfig config_for(std::string host_port) {
    GuestConfig c;
    c.server = ServerAddress{std::move(host_port), "/", false};
    c.file = "f1";
    c.token = "tttttttttttttttt";
    c.display_name = "Ann";
    return c;
}

// The peer list includes the guest itself under its own client id, next to the host as client 1.
server::Welcome welcome(std::uint64_t session, std::uint32_t client, std::uint64_t seq) {
    server::Welcome w;
    w.session = session;
    w.client_id = client;
    w.seq = seq;
    w.peers = {Peer{1, "Host", "#112233"}, Peer{client, "Ann", "#445566"}};
    w.access = Access::view;
    return w;
}

// Everything one reader call needs. Members are initialised in the order they are declared, so the
// recorder has to stand before the outbox made from it, and the receiver before its sender.
struct Reading {
    GuestConfig config = config_for("192.168.1.20:47900");
    GuestRecorder recorder;
    GuestOutbox outbox = recorder.outbox();
    ReaderState state;
    SharedResume resume;
    GuestReceiver commands;
    GuestSender sender = commands.sender();

    // An empty result means the connection goes on; a value is the reason it ends. The closing 4
    // is the connection's number, which has to come back in the command to the writer.
    std::optional<EndReason> on(ServerMessage m) {
        return guest_on_message(std::move(m), config, outbox, state, resume, sender, 4);
    }
    // Empties the queue. The deadline is already reached, so receive isn't left waiting for more,
    // and the first result that isn't a command ends the loop.
    std::vector<GuestCommand> taken() {
        std::vector<GuestCommand> out;
        for (;;) {
            auto got = commands.receive(real_guest_clock(), std::chrono::steady_clock::now());
            auto* c = std::get_if<GuestCommand>(&got);
            if (!c) return out;
            out.push_back(std::move(*c));
        }
    }
};

TEST(GuestReader, AWelcomeSetsTheResumePointTellsTheWriterAndConnects) {
    Reading r;
    // The first number of the accepted change is its sequence number. It can't move a resume point
    // that has no session yet, but the change is still handed on.
    EXPECT_FALSE(r.on(server::Changes{collab::Accepted{9, 1, 1, {}}}));
    EXPECT_FALSE(r.resume.get()) << "changes before a welcome leave the resume point empty";
    EXPECT_EQ(r.recorder.changes().size(), 1u);

    EXPECT_FALSE(r.on(welcome(7, 3, 10)));
    // The resume point is session, client id and sequence number, all three from the welcome.
    EXPECT_EQ(r.resume.get(), (Resume{7, 3, 10}));
    auto commands = r.taken();
    ASSERT_EQ(commands.size(), 1u);
    // The number passed to the reader, so the writer can tell which connection was welcomed.
    EXPECT_EQ(std::get<guest::Welcomed>(commands[0]).connection, 4u);
    auto events = r.recorder.events();
    ASSERT_EQ(events.size(), 1u);
    const auto& connected = std::get<engine::event::Connected>(events[0]);
    EXPECT_EQ(connected.info.client_id, 3u);
    EXPECT_EQ(connected.info.name, "Ann");
    EXPECT_EQ(connected.info.address, "192.168.1.20:47900");
    EXPECT_EQ(connected.info.invite_link, invite_link_text(r.config.server, "f1", "tttttttttttttttt"));
    EXPECT_TRUE(connected.info.network);
    EXPECT_EQ(connected.info.access, engine::LinkAccess::view);
    EXPECT_EQ(connected.peers.size(), 2u);
    EXPECT_EQ(r.recorder.changes().size(), 2u) << "the welcome goes to the document side too";

    // Later changes move only the sequence number, from 10 to 12; session and client stay.
    EXPECT_FALSE(r.on(server::Changes{collab::Accepted{12, 1, 1, {}}}));
    EXPECT_EQ(r.resume.get(), (Resume{7, 3, 12}));
    // A host going back in its sequence doesn't take the resume point back.
    EXPECT_FALSE(r.on(server::Changes{collab::Accepted{11, 1, 2, {}}}));
    EXPECT_EQ(r.resume.get()->seq, 12u);
}

TEST(GuestReader, PresencesPeersAndTheHostsOtherMessages) {
    Reading r;
    const Presence p{Cursor{1, 2, 3}, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_FALSE(r.on(server::PresenceOf{2, p}));
    EXPECT_TRUE(r.recorder.presences().empty()) << "a presence before the welcome is dropped";
    ASSERT_FALSE(r.on(welcome(7, 3, 10)));
    // Drops the connected event and the welcome, so the counts below cover only what follows.
    r.recorder.clear();

    // Client 3 is the id the welcome gave this guest.
    EXPECT_FALSE(r.on(server::PresenceOf{3, p}));
    EXPECT_TRUE(r.recorder.presences().empty()) << "the guest's own presence is dropped";
    EXPECT_FALSE(r.on(server::PresenceOf{2, p}));
    ASSERT_EQ(r.recorder.presences().size(), 1u);
    EXPECT_EQ(r.recorder.presences()[0].first, 2u);

    // Its own join confirmed with another name: a second connect, no peer.
    EXPECT_FALSE(r.on(server::PeerJoined{Peer{3, "Ann B", "#abcdef"}}));
    // Someone already listed joins again: replaced, and still announced.
    EXPECT_FALSE(r.on(server::PeerJoined{Peer{1, "Host 2", "#000000"}}));
    EXPECT_FALSE(r.on(server::PeerLeft{1}));
    EXPECT_FALSE(r.on(server::SignalFrom{2, Signal{"chat", "hi"}}));
    EXPECT_FALSE(r.on(server::Hosting{HostInfo{true, "op", "t", 1, 2, std::nullopt}}));
    EXPECT_FALSE(r.on(server::Reported{std::string("no")}));
    EXPECT_FALSE(r.on(server::Pong{}));
    auto events = r.recorder.events();
    // Seven messages follow the presences and six become events, in the order they came; the pong
    // leaves no trace.
    ASSERT_EQ(events.size(), 6u);
    const auto& again = std::get<engine::event::Connected>(events[0]);
    EXPECT_EQ(again.info.name, "Ann B");
    EXPECT_EQ(again.info.color, "#abcdef");
    EXPECT_EQ(std::get<engine::event::PeerAdded>(events[1]).peer.name, "Host 2");
    EXPECT_EQ(std::get<engine::event::PeerRemoved>(events[2]).client, 1u);
    EXPECT_EQ(std::get<engine::event::SignalReceived>(events[3]).signal.text, "hi");
    EXPECT_EQ(std::get<engine::event::HostInfoReceived>(events[4]).info.operator_name, "op");
    EXPECT_EQ(std::get<engine::event::ReportAnswered>(events[5]).error, "no");
    // The welcome listed clients 1 and 3. Had the second join of client 1 been appended instead of
    // replacing the entry, one leave might not have cleared it.
    ASSERT_EQ(r.state.peers.size(), 1u) << "the peer that left is gone from the list";
    EXPECT_EQ(r.state.peers[0].client_id, 3u);

    // A refusal is the one message here that ends the connection, with the server's text kept as
    // it is.
    EXPECT_EQ(r.on(server::Refused{"full"}), (EndReason{K::denied, "full"}));
}

// The host's own words replace the default sentence for 1001 and 1012. A 1008 without words stays
// empty, and for 1000 and 4000 the words are ignored. The kind matters more than the text: a
// restart counts as lost, which can be retried, while an end by the host can't.
TEST(GuestReader, CloseCodesAndTheSizeLimitText) {
    struct Case {
        std::uint16_t code;
        const char* reason;
        EndReason expected;
    };
    const std::vector<Case> cases = {
        {1001, "", {K::ended_by_host, "The host ended the session"}},
        {1001, "bye", {K::ended_by_host, "bye"}},
        {1008, "", {K::denied, ""}},
        {1008, "no entry", {K::denied, "no entry"}},
        {1012, "", {K::lost, "The server is restarting"}},
        {1012, "update", {K::lost, "update"}},
        {1000, "fine", {K::lost, "the host closed the connection"}},
        {4000, "x", {K::lost, "the host closed the connection"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(close_frame_reason(c.code, c.reason), c.expected) << c.code << " " << c.reason;
    EXPECT_EQ(join_size_limit_text(NetSettings{}.max_join_message_bytes),
              "This file is too large to join here (up to 1024 MB)");
    // Whole megabytes of 2^20 bytes, rounded down: five bytes over one megabyte still reads as 1
    // MB.
    EXPECT_EQ(join_size_limit_text((std::size_t{1} << 20) + 5),
              "This file is too large to join here (up to 1 MB)");
}

// The delay doubles from 500 ms, so the fifth is 8000 and the sixth would be 16000 but is held at
// 10000. The attempt count is passed by reference and raised by each call, which is why the loop
// never touches it.
TEST(GuestEnd, ReconnectsGrowToTheCapAndGiveUpAfterTwelve) {
    GuestConfig c = config_for("127.0.0.1:1");
    GuestRecorder recorder;
    GuestOutbox outbox = recorder.outbox();
    std::uint32_t attempts = 0;
    std::vector<std::int64_t> delays;
    for (int i = 0; i < 12; ++i) {
        // While retries remain, the reconnecting status goes out through the outbox and the
        // returned event stays empty.
        EndDecision d = end_decision({K::lost, "reset"}, true, attempts, c, outbox);
        ASSERT_FALSE(d.event);
        ASSERT_TRUE(d.reconnect);
        delays.push_back(d.reconnect->count());
    }
    EXPECT_EQ(delays, (std::vector<std::int64_t>{500, 1000, 2000, 4000, 8000, 10000, 10000, 10000, 10000,
                                                 10000, 10000, 10000}));
    auto events = recorder.events();
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(std::get<engine::event::StatusChanged>(events[11]).status, Status::reconnecting);
    EXPECT_EQ(std::get<engine::event::StatusChanged>(events[11]).attempt, 12u);
    // The thirteenth loss in a row: now the decision carries a final event with the reason for the
    // caller to send.
    EndDecision last = end_decision({K::lost, "reset"}, true, attempts, c, outbox);
    ASSERT_TRUE(last.event);
    EXPECT_EQ(std::get<engine::event::StatusChanged>(*last.event).reason,
              "Lost the connection to the host (reset)");

    EXPECT_EQ(reconnect_delay(40, 500ms, 10s), 10s);
    // 2^50 ms doubled sixteen times is 2^66, more than 64 bits hold; the result must still be the
    // cap and not a wrapped, perhaps tiny or negative, delay.
    EXPECT_EQ(reconnect_delay(17, std::chrono::milliseconds(std::int64_t{1} << 50), 10s), 10s) << "overflow";
}

// A loss before the welcome counts as a failed join, and a refusal is final even after one.
// Leaving by choice reports nothing at all, since neither text is set for it.
TEST(GuestEnd, OnlyALossAfterAWelcomeIsRetried) {
    GuestConfig c = config_for("127.0.0.1:1");
    GuestRecorder recorder;
    GuestOutbox outbox = recorder.outbox();
    struct Case {
        EndReason reason;
        bool welcomed;
        std::optional<std::string> failed;  // the failure text, else none
        std::optional<std::string> ended;   // the host's end text
    };
    const std::vector<Case> cases = {
        {{K::lost, "refused"}, false, "Couldn't join the live session: refused", std::nullopt},
        {{K::denied, "full"}, true, "The host refused: full", std::nullopt},
        {{K::ended_by_host, "bye"}, true, std::nullopt, "bye"},
        {{K::fatal, "too large"}, true, "too large", std::nullopt},
        {{K::left, ""}, true, std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        // Three attempts are well below the twelve allowed, so a missing reconnect comes from the
        // reason and not from a used-up count.
        std::uint32_t attempts = 3;
        EndDecision d = end_decision(k.reason, k.welcomed, attempts, c, outbox);
        EXPECT_FALSE(d.reconnect) << k.reason.text;
        if (k.failed) {
            ASSERT_TRUE(d.event);
            EXPECT_EQ(std::get<engine::event::StatusChanged>(*d.event).reason, *k.failed);
        } else if (k.ended) {
            ASSERT_TRUE(d.event);
            EXPECT_EQ(std::get<engine::event::HostEnded>(*d.event).reason, *k.ended);
        } else {
            EXPECT_FALSE(d.event);
        }
    }
    EXPECT_TRUE(recorder.events().empty()) << "no reconnecting status for an end that isn't retried";
}

// A first join carries no resume point; a later one carries it whole, so that the server can tell
// which session, client and sequence number the guest had reached.
TEST(GuestJoin, TheJoinMessageCarriesTheResumePoint) {
    GuestConfig c = config_for("127.0.0.1:1");
    auto plain = std::get<client::Join>(build_join_message(c, std::nullopt));
    EXPECT_EQ(plain.client, "1.6.14 signals hosting");
    EXPECT_EQ(plain.protocol, 2u);
    // The configuration names no colour, and the message leaves it empty instead of making one up.
    EXPECT_TRUE(plain.color.empty());
    EXPECT_FALSE(plain.resume);
    auto resumed = std::get<client::Join>(build_join_message(c, Resume{7, 3, 12}));
    EXPECT_EQ(resumed.resume, (Resume{7, 3, 12}));
    EXPECT_EQ(resumed.file, "f1");
    EXPECT_EQ(resumed.name, "Ann");
}

}  // namespace
}  // namespace brendosta::collab_net
