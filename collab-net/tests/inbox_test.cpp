/*
 * Checks how an inbox gathers events and presences for one reader, and what it gives up when that
 * reader falls behind. The tests fill it through push, set_presence or deliver_to_host and drain
 * it with take_all, which hands back the queued events first and the held presences after them.
 * The fixture counts wakes and collects log lines, so a test can also tell how often the reader
 * was called and how many events were dropped. A full queue loses events one at a time, while
 * changes are kept until a byte budget is spent and then end the session.
 */
#include "collab-net/inbox.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

namespace ev = engine::event;

// The wake and log callbacks hold a pointer to this object, so a Fixture has to stay where it was
// built. The inbox is declared last because members are initialised in order and its callbacks use
// the counter and the list; it is also the first to be destroyed.
struct Fixture {
    std::atomic<int> wakes{0};
    std::vector<std::string> lines;
    LogSink inbox_log() {
        return [this](base::LogLevel, std::string_view target, std::string_view line) {
            EXPECT_EQ(target, kInboxLog);
            lines.emplace_back(line);
        };
    }
    std::shared_ptr<Inbox> inbox = new_inbox([this] { ++wakes; }, inbox_log());
};

engine::Presence cursor(double x) {
    engine::Presence p;
    p.cursor = geom::Point{x, 0};
    return p;
}

// The 1000-character name makes up nearly all of an operation's size, which lets the budget test
// reckon in whole changes.
ev::ServerChanges change(std::uint64_t seq, std::size_t ops = 1) {
    collab::Accepted a;
    a.seq = seq;
    for (std::size_t i = 0; i < ops; ++i)
        a.changes.push_back(collab::SetOp{2, collab::NodeProp::name, json::Json(std::string(1000, 'x'))});
    return ev::ServerChanges{collab::server::Changes{std::move(a)}};
}

TEST(Inbox, TakesQueuedEventsThenTheLatestPresenceOfEachClient) {
    Fixture f;
    EXPECT_TRUE(f.inbox->take_all().empty());
    f.inbox->set_presence(7, cursor(1));
    f.inbox->push(ev::PeerAdded{collab::Peer{3, "Ann", "#9747FF"}});
    f.inbox->set_presence(3, cursor(3));
    f.inbox->set_presence(7, cursor(2));
    // Three presences and one push make four wakes: replacing a presence that is still held, as
    // the second one for client 7 does, wakes the reader too.
    EXPECT_EQ(f.wakes, 4);
    auto got = f.inbox->take_all();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ev::PeerAdded>(got[0]));
    // Client 3 comes before client 7 although 7 was set first, so arrival order doesn't decide the
    // order of presences.
    EXPECT_EQ(std::get<ev::PresenceChanged>(got[1]).client, 3u);
    EXPECT_EQ(std::get<ev::PresenceChanged>(got[2]).client, 7u);
    EXPECT_EQ(std::get<ev::PresenceChanged>(got[2]).presence, cursor(2));
    EXPECT_TRUE(f.inbox->take_all().empty());
    EXPECT_EQ(f.wakes, 4);  // taking wakes nobody
}

TEST(Inbox, ALeaveForgetsTheHeldPresence) {
    Fixture f;
    f.inbox->set_presence(7, cursor(1));
    f.inbox->set_presence(8, cursor(1));
    // Presences follow the queue, so if the leave didn't cancel the held one, the reader would get
    // client 7's cursor right after being told that 7 had left.
    f.inbox->push(ev::PeerRemoved{7});
    auto got = f.inbox->take_all();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::get<ev::PeerRemoved>(got[0]).client, 7u);
    EXPECT_EQ(std::get<ev::PresenceChanged>(got[1]).client, 8u);
}

TEST(Inbox, AFullQueueDropsTheOldestEventThatIsNotAChange) {
    Fixture f;
    f.inbox->push(change(1));
    for (std::uint32_t i = 1; i <= kInboxCapacity + 1; ++i)
        f.inbox->push(ev::PeerRemoved{i});
    auto got = f.inbox->take_all();
    // One change and 10001 leaves make 10002 events for 10000 places, so the leaves of clients 1
    // and 2 go, with one log line each. The change is older than both and still stays at the
    // front.
    ASSERT_EQ(got.size(), kInboxCapacity);  // the change and events 3 to 10001
    EXPECT_EQ(std::get<ev::ServerChanges>(got[0]).message.index(), 1u);
    EXPECT_EQ(std::get<ev::PeerRemoved>(got[1]).client, 3u);
    EXPECT_EQ(std::get<ev::PeerRemoved>(got.back()).client, kInboxCapacity + 1);
    EXPECT_EQ(f.lines,
              std::vector<std::string>(2, "live session: 10000 events not taken; dropping the oldest"));

    Fixture g;
    // With no change in the queue the very first event is the one to go: 10001 pushed, client 1
    // dropped, one log line.
    for (std::uint32_t i = 1; i <= kInboxCapacity + 1; ++i)
        g.inbox->push(ev::PeerRemoved{i});
    got = g.inbox->take_all();
    ASSERT_EQ(got.size(), kInboxCapacity);
    EXPECT_EQ(std::get<ev::PeerRemoved>(got.front()).client, 2u);
    EXPECT_EQ(g.lines.size(), 1u);
}

TEST(Inbox, ChangesAreKeptPastTheCountAndEndTheSessionPastTheirBudget) {
    Fixture f;
    // Room for 4 events and about 20 changes of a little over 1000 bytes.
    f.inbox = std::make_shared<Inbox>(std::make_shared<const Waker>([] {}), f.inbox_log(), 4, 20'000);
    for (std::uint64_t i = 0; i < 10; ++i)
        f.inbox->push(change(i));
    EXPECT_FALSE(f.inbox->behind());
    // Taking also gives the budget back. If these ten still counted, the loop below would stop
    // after about ten more, short of the 15 it has to pass.
    EXPECT_EQ(f.inbox->take_all().size(), 10u);  // past the count, none dropped
    std::size_t pushed = 0;
    // The bound of 100 ends the loop even if the inbox never reports that it is behind.
    while (!f.inbox->behind() && pushed < 100) {
        f.inbox->push(change(pushed));
        ++pushed;
    }
    ASSERT_TRUE(f.inbox->behind());
    EXPECT_GT(pushed, 15u);
    f.inbox->push(change(9999));  // the session is over: nothing more is kept
    f.inbox->push(ev::PeerRemoved{1});
    auto got = f.inbox->take_all();
    // The changes queued by the loop are gone too: a single failed status stands in their place.
    // The leave pushed afterwards is still delivered, so only changes are refused once the session
    // is over.
    ASSERT_EQ(got.size(), 2u);
    const auto& status = std::get<ev::StatusChanged>(got[0]);
    EXPECT_EQ(status.status, ev::Status::failed);
    EXPECT_EQ(status.reason, kTooFarBehind);
    EXPECT_TRUE(std::holds_alternative<ev::PeerRemoved>(got[1]));
}

TEST(Inbox, DeliveryToTheHost) {
    Fixture f;
    const std::uint32_t host = 8;
    struct Case {
        ServerMessage message;
        std::size_t events;  // after a take
    };
    collab::Accepted accepted{3, 9, 1, {}};
    // The first four reach the host as nothing: the join carries the host's own client id, and the
    // other three concern the connection rather than the people or the document.
    const Case cases[] = {
        {server::PeerJoined{collab::Peer{host, "Me", "#0D99FF"}}, 0},
        {server::Pong{}, 0},
        {server::Welcome{}, 0},
        {server::Refused{"x"}, 0},
        {server::PeerJoined{collab::Peer{9, "Bo", "#9747FF"}}, 1},
        {server::PeerLeft{9}, 1},
        {server::SignalFrom{9, collab::Signal{"chat", "hi"}}, 1},
        {server::Changes{accepted}, 1},
        {server::Reject{4, "no", {}}, 1},
        {server::PresenceOf{9, Presence{Cursor{5, 1, 2}, std::nullopt, std::nullopt, std::nullopt}}, 1},
    };
    for (const Case& c : cases) {
        deliver_to_host(*f.inbox, host, c.message);
        auto got = f.inbox->take_all();
        EXPECT_EQ(got.size(), c.events) << "message kind " << c.message.index();
    }
    deliver_to_host(
        *f.inbox, host,
        server::PresenceOf{9, Presence{Cursor{5, 1, 2}, std::nullopt, std::nullopt, std::nullopt}});
    auto got = f.inbox->take_all();
    const auto& p = std::get<ev::PresenceChanged>(got.at(0));
    EXPECT_EQ(p.presence.page, 5u);
    EXPECT_EQ(p.presence.cursor, (geom::Point{1, 2}));
    deliver_to_host(*f.inbox, host, server::Changes{accepted});
    got = f.inbox->take_all();
    EXPECT_EQ(std::get<collab::server::Changes>(std::get<ev::ServerChanges>(got.at(0)).message).accepted.seq,
              3u);
}

}  // namespace
}  // namespace brendosta::collab_net
