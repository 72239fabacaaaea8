/*
 * Runs a real guest connection against a scripted peer on this machine and checks the events it
 * reports and the frames it sends. The guest works on its own thread, takes commands through a
 * channel and reports into a recorder that the tests wait on. Its delays are measured on a clock
 * that moves only when a test advances it, so reconnects, presence pacing and pings can be checked
 * without sitting through them. The tests cover the first connect, resuming after a drop, giving
 * up, the ways a host can end things, size limits and leaving.
 */
#include <thread>

#include <gtest/gtest.h>

#include "collab-net/guest.h"
#include "collab-net/tests/guest_recorder.h"
#include "collab-net/tests/network/relay_peer.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using testing::GuestRecorder;
using testing::ManualClock;
using testing::RelayPeer;
using testing::send;
using Status = engine::event::Status;
using Events = std::vector<engine::LiveEvent>;

// The catch-up is an empty delta, so a guest that gets this welcome has no changes to apply and
// starts from the given seq.
server::Welcome welcome(std::uint64_t session, std::uint32_t client, std::uint64_t seq) {
    server::Welcome w;
    w.session = session;
    w.client_id = client;
    w.seq = seq;
    w.catch_up = collab::DeltaCatchUp{};
    return w;
}

// The timeouts are short so that a guest whose peer goes quiet ends within seconds and lets the
// thread be joined.
GuestConfig config_for(const ServerAddress& address) {
    GuestConfig c;
    c.server = address;
    c.file = "f1";
    c.token = "tttttttttttttttt";
    c.display_name = "Ann";
    c.settings.read_timeout = 3s;
    c.settings.session_read_timeout = 3s;
    c.settings.write_timeout = 3s;
    c.connect_timeout = 2s;
    return c;
}

// One guest connection on its own thread; told to leave and joined at the end.
struct Guest {
    // The thread uses the config, outbox, commands and clock by reference. It is started in the
    // constructor's body, when all members exist, and joined in the destructor, before any of them
    // goes away. The outbox and the sender are made from the member declared just before them or
    // earlier, so the order of the fields matters.
    GuestConfig config;
    GuestRecorder recorder;
    GuestOutbox outbox = recorder.outbox();
    ManualClock clock;
    GuestReceiver commands;
    GuestSender sender = commands.sender();
    std::thread thread;

    explicit Guest(GuestConfig c) : config(std::move(c)) {
        thread = std::thread([this] { guest_connect(config, outbox, commands, clock); });
    }
    ~Guest() {
        (void)sender.send(guest::Leave{});
        // Leave is what ends a guest that is still running. If it has already ended by itself, the
        // result of the send doesn't matter, and the join returns at once.
        thread.join();
    }
    // The test is made over all events so far, so one that was reported before the call counts as
    // well.
    bool has(const std::function<bool(const engine::LiveEvent&)>& pred) {
        return recorder.wait_for([&](const Events& es) { return std::any_of(es.begin(), es.end(), pred); });
    }
    // Counts the connections reported since the start, so 2 means the first one and a reconnect.
    bool connected(std::size_t times = 1) {
        return recorder.wait_for([&](const Events& es) {
            return static_cast<std::size_t>(
                       std::count_if(es.begin(), es.end(), [](const engine::LiveEvent& e) {
                           return std::holds_alternative<engine::event::Connected>(e);
                       })) >= times;
        });
    }
    // The last event, once the guest has ended by itself.
    std::optional<engine::LiveEvent> final_event() {
        // Call this only where the guest is bound to end without a command, as the join waits for
        // it with no time limit.
        thread.join();
        // Joining a thread twice throws, so a new one that does nothing takes its place and gives
        // the destructor something to join.
        thread = std::thread([] {});
        auto es = recorder.events();
        if (es.empty()) return std::nullopt;
        return es.back();
    }
};

// The attempt has to match as well: with the default of 0, a status that carries attempt 1 is not
// a match.
bool is_status(const engine::LiveEvent& e, Status s, std::uint32_t attempt = 0) {
    const auto* c = std::get_if<engine::event::StatusChanged>(&e);
    return c && c->status == s && c->attempt == attempt;
}

// The prefix tells a failed or other status from the end of a session by the host, so a comparison
// of the text covers the kind of event too.
std::string failure_of(const std::optional<engine::LiveEvent>& e) {
    if (!e) return "(no event)";
    if (const auto* c = std::get_if<engine::event::StatusChanged>(&*e)) return "failed: " + c->reason;
    if (const auto* h = std::get_if<engine::event::HostEnded>(&*e)) return "ended: " + h->reason;
    return "(another event)";
}

std::string frame_hex(const ClientMessage& m) {
    return testing::hex(*encode_client_message(m));
}

TEST(GuestConnection, AHostThatRefusesTheFirstConnectFailsTheJoinAtOnce) {
    std::string port;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of this block,
        // which leaves a port number that nothing listens on, and the connect is refused.
        auto l = platform::TcpListener::bind_loopback(0);
        ASSERT_TRUE(l);
        port = std::to_string(l->port());
    }
    Guest g(config_for(ServerAddress{"127.0.0.1:" + port, "/", false}));
    const std::string text = failure_of(g.final_event());
    EXPECT_TRUE(text.starts_with("failed: Couldn't join the live session: no answer from 127.0.0.1:" + port))
        << text;
    auto events = g.recorder.events();
    ASSERT_EQ(events.size(), 2u) << "connecting, then failed: no reconnect";
    EXPECT_TRUE(is_status(events[0], Status::connecting));
}

TEST(GuestConnection, ADropAfterTheWelcomeReconnectsAfterTheDelayAndResumes) {
    // The welcome puts the guest at seq 10 and the change moves it to 12 before the drop. Resuming
    // from 12 rather than 10 shows that the guest keeps count of the changes it receives.
    RelayPeer peer({
        {{},
         {send(welcome(7, 3, 10)), send(server::Changes{collab::Accepted{12, 1, 1, {}}}), testing::drop()}},
        {{}, {send(welcome(7, 3, 12))}},
    });
    ASSERT_TRUE(peer.started());
    Guest g(config_for(peer.address()));
    // The clock must not be moved before the guest has begun its delay, so the test first waits
    // for the reconnecting status.
    ASSERT_TRUE(g.has([](const engine::LiveEvent& e) { return is_status(e, Status::reconnecting, 1); }));
    EXPECT_TRUE(g.clock.asked_for(500ms));
    auto first = peer.next();
    EXPECT_EQ(first.connection, 0);
    EXPECT_EQ(first.hex, frame_hex(build_join_message(g.config, std::nullopt)));
    // An empty name means that nothing arrived within 200 ms of real time.
    EXPECT_EQ(peer.next(200ms).name, "") << "nothing is sent before the delay has passed";
    g.clock.advance(500ms);
    auto again = peer.next();
    EXPECT_EQ(again.connection, 1);
    EXPECT_EQ(again.hex, frame_hex(build_join_message(g.config, Resume{7, 3, 12})));
    EXPECT_TRUE(g.connected(2));
}

TEST(GuestConnection, TwelveFailedReconnectionsAfterTheWelcomeGiveUp) {
    // Only the first connection is welcomed; every later one is closed as the server restarts.
    std::vector<testing::Connection> script = {{{}, {send(welcome(7, 3, 10)), testing::drop()}}};
    for (int i = 0; i < 12; ++i)
        script.push_back({{}, {testing::close_with(1012, "")}});
    RelayPeer peer(script);
    ASSERT_TRUE(peer.started());
    Guest g(config_for(peer.address()));
    // The delay doubles from 500 ms to 8 s, and the next doubling, 16 s, is cut to 10 s. Together
    // that is 85.5 s on the manual clock.
    const std::vector<std::chrono::milliseconds> delays = {
        500ms, 1000ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(g.clock.asked_for(delays[i])) << "attempt " << i + 1;
        // Earlier requests are cleared because the last seven delays are all 10 s, and an old one
        // would satisfy the next check. This has to happen before the advance, which frees the
        // guest to ask for its next delay.
        g.clock.forget();
        g.clock.advance(delays[i]);
    }
    EXPECT_EQ(failure_of(g.final_event()),
              "failed: Lost the connection to the host (The server is restarting)");
    std::vector<std::uint32_t> attempts;
    for (const engine::LiveEvent& e : g.recorder.events()) {
        const auto* c = std::get_if<engine::event::StatusChanged>(&e);
        if (c && c->status == Status::reconnecting) attempts.push_back(c->attempt);
    }
    EXPECT_EQ(attempts, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(GuestConnection, HowTheHostEndsDecidesWhatFollows) {
    struct Case {
        const char* what;
        testing::Step answer;  // to the join
        std::string expected;  // the final event, or "reconnecting" for a reconnect
        std::size_t limit = std::size_t{1} << 30;
    };
    // The close code and the moment both count. Code 1001 ends the session and 1008 is a refusal
    // with the host's reason, while 1012 after the welcome leads to a reconnect. A normal close
    // before the welcome fails the join.
    const std::vector<Case> cases = {
        {"going away",
         {send(welcome(1, 2, 0)), testing::close_with(1001, "")},
         "ended: The host ended the session"},
        {"policy", {testing::close_with(1008, "no room")}, "failed: The host refused: no room"},
        {"restart after the welcome",
         {send(welcome(1, 2, 0)), testing::close_with(1012, "")},
         "reconnecting"},
        {"normal close before the welcome",
         {testing::close_with(1000, "")},
         "failed: Couldn't join the live session: the host closed the connection"},
        {"a text message",
         {send(welcome(1, 2, 0)), testing::text_message("hi")},
         "failed: The host refused: the host sent a text message"},
        {"an unreadable message",
         {send(welcome(1, 2, 0)), R"({"send":"02"})"},
         "failed: The host refused: the host sent a message this version can't read (can't decode: wire "
         "version "
         "2, expected 1)"},
        {"refused",
         {send(server::Refused{"wrong session token"})},
         "failed: The host refused: wrong session token"},
        {"over the limit",
         {send(welcome(1, 2, 0)), testing::big((std::size_t{1} << 20) + 1)},
         "failed: This file is too large to join here (up to 1 MB)",
         std::size_t{1} << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RelayPeer peer({{{}, c.answer}});
        ASSERT_TRUE(peer.started());
        GuestConfig config = config_for(peer.address());
        config.settings.max_join_message_bytes = c.limit;
        Guest g(config);
        if (c.expected == "reconnecting") {
            EXPECT_TRUE(
                g.has([](const engine::LiveEvent& e) { return is_status(e, Status::reconnecting, 1); }));
            // The clock isn't moved, so this guest is still in its delay, and the Leave sent by
            // its destructor is what ends it.
            continue;
        }
        EXPECT_EQ(failure_of(g.final_event()), c.expected);
    }
}

TEST(GuestConnection, TheWelcomeIsHeldToTheSizeTheInviteStated) {
    // One byte over the least limit a welcome can be given. The peer's filler isn't a readable
    // message, so a guest that lets it through reports it as unreadable, and that error is the
    // sign that the size was accepted.
    const std::size_t over_floor = kMinWelcomeLimit + 1;
    const std::string too_large = "failed: This file is too large to join here (up to 16 MB)";
    const std::string unreadable =
        "failed: The host refused: the host sent a message this version can't read";
    struct Case {
        const char* what;
        std::optional<std::uint64_t> size;  // in the invite
        testing::Step answer;
        std::string expected;  // the start of the final event's text
    };
    // A stated size of 1000 is raised to the 16 MB floor, which the message exceeds by one byte. A
    // stated 8 MiB gives a limit above the floor, and a link without a size doesn't hold the guest
    // to the floor either. Once welcomed, the guest no longer applies the limit from the invite.
    const std::vector<Case> cases = {
        {"a small file's link", 1000, {testing::big(over_floor)}, too_large},
        {"a large file's link", 8u << 20, {testing::big(over_floor)}, unreadable},
        {"a link without a size", std::nullopt, {testing::big(over_floor)}, unreadable},
        {"after the welcome", 1000, {send(welcome(1, 2, 0)), testing::big(over_floor)}, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RelayPeer peer({{{}, c.answer}});
        ASSERT_TRUE(peer.started());
        // The size goes through the text of a link and back, so the test also covers that the
        // invite carries it.
        auto invite = parse_invite(invite_link_text(peer.address(), "f1", "tttttttttttttttt", c.size));
        ASSERT_TRUE(invite) << invite.error();
        GuestConfig config = config_for(invite->server);
        config.stated_size = invite->size;
        Guest g(config);
        const std::string failure = failure_of(g.final_event());
        // Only the start is compared, because the unreadable cases go on with details from the
        // decoder.
        EXPECT_TRUE(failure.starts_with(c.expected)) << failure;
    }
}

TEST(GuestConnection, SilenceIsBrokenByAPingAndPresencesArePaced) {
    RelayPeer peer({{{}, {send(welcome(1, 2, 0))}}});
    ASSERT_TRUE(peer.started());
    Guest g(config_for(peer.address()));
    ASSERT_TRUE(g.connected());
    EXPECT_EQ(peer.next().name, "Join");

    auto presence_at = [](double x) {
        return Presence{Cursor{1, x, 0}, std::nullopt, std::nullopt, std::nullopt};
    };
    // The clock stands still during these sends, so all three fall into one window however slow
    // the machine is. The first goes out at once, the second is replaced by the third, and the
    // third waits.
    for (double x : {1.0, 2.0, 3.0})
        ASSERT_TRUE(g.sender.send(guest::UpdatePresence{presence_at(x)}));
    auto first = peer.next();
    EXPECT_EQ(first.hex, frame_hex(client::PresenceUpdate{presence_at(1)}));
    EXPECT_EQ(peer.next(200ms).name, "") << "the next presence waits for the window";
    g.clock.advance(33ms);
    EXPECT_EQ(peer.next().hex, frame_hex(client::PresenceUpdate{presence_at(3)})) << "only the newest one";

    // The held presence was the last thing to send, and nothing follows until the clock moves on
    // by 15 s without traffic.
    EXPECT_EQ(peer.next(200ms).name, "");
    g.clock.advance(15s);
    EXPECT_EQ(peer.next().name, "Ping");
}

TEST(GuestConnection, BatchesGoOutOnceWelcomedAndALeaveClosesPolitely) {
    RelayPeer peer({{{}, {send(welcome(1, 2, 0))}}});
    ASSERT_TRUE(peer.started());
    auto g = std::make_unique<Guest>(config_for(peer.address()));
    ASSERT_TRUE(g->connected());
    EXPECT_EQ(peer.next().name, "Join");
    ASSERT_TRUE(g->sender.send(guest::Send{client::Mark{5}}));
    EXPECT_EQ(peer.next().hex, frame_hex(client::Mark{5}));
    // Connected has already been reported by now, so the count is settled and a further event
    // could only come from the leave.
    const std::size_t before = g->recorder.events().size();
    ASSERT_TRUE(g->sender.send(guest::Leave{}));
    auto events_after = [&] {
        g->thread.join();
        // As in final_event, a finished thread is put in place for the destructor, which sends a
        // second Leave and joins again.
        g->thread = std::thread([] {});
        return g->recorder.events().size();
    }();
    EXPECT_EQ(events_after, before) << "leaving reports nothing";
}

}  // namespace
}  // namespace brendosta::collab_net
