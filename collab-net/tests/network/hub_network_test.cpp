// The hub over real sockets on 127.0.0.1: health checks, the upgrade, limits, refusals, start and stop.
// Every read has a deadline.

#include "collab-net/hub_server.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab-net/tests/network/peer_process.h"
#include "collab-net/ws_handshake.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;

const std::string kToken = "0123456789abcdef-token";

struct Lines {
    std::mutex lock;
    std::vector<std::string> all;
    LogSink sink() {
        return [this](base::LogLevel, std::string_view, std::string_view line) {
            std::lock_guard g(lock);
            all.emplace_back(line);
        };
    }
    bool has(std::string_view line) {
        std::lock_guard g(lock);
        return std::find(all.begin(), all.end(), line) != all.end();
    }
};

HubLimits test_limits() {
    HubLimits l;
    l.read_timeout = 2s;
    l.session_read_timeout = 5s;
    l.request_read_timeout = 5s;
    l.write_timeout = 2s;
    return l;
}

struct Hosted {
    Lines lines;
    std::shared_ptr<Inbox> inbox = new_inbox([] {});
    std::unique_ptr<Hub> hub;
    explicit Hosted(HubLimits limits = test_limits(), std::uint16_t port = 0, bool fallback = false) {
        auto made = start_hub(config(limits, port, fallback), inbox);
        EXPECT_TRUE(made) << (made ? "" : made.error());
        if (made) hub = std::move(*made);
    }
    HubConfig config(HubLimits limits, std::uint16_t port, bool fallback) {
        HubConfig c;
        c.document = model::PageFixture().doc;
        c.session_id = "file-1";
        c.session_token = kToken;
        c.host_name = "Hana";
        c.limits = limits;
        c.address = {*platform::parse_ip_address("127.0.0.1"), port};
        c.session_epoch = 5;
        c.free_port_fallback = fallback;
        c.log = lines.sink();
        return c;
    }
    // Connection threads log into `lines`: none may outlive it.
    ~Hosted() {
        if (!hub) return;
        hub->stop();
        settled();
    }
    std::uint16_t port() const { return hub->bound_address().port; }
    // Every connection thread has ended.
    bool settled() {
        for (int i = 0; i < 400 && hub->active_connections() != 0; ++i)
            std::this_thread::sleep_for(5ms);
        return hub->active_connections() == 0;
    }
};

platform::TcpStream raw_connect(std::uint16_t port) {
    auto s = platform::TcpStream::connect(
        platform::socket_address(*platform::parse_ip_address("127.0.0.1"), port), 2s);
    EXPECT_TRUE(s);
    (void)s->set_receive_timeout(5s);
    (void)s->set_send_timeout(5s);
    return std::move(*s);
}

// Everything until the peer closes (or the deadline of the receive time-out).
std::string read_all(platform::TcpStream& s) {
    std::string out;
    char buf[4096];
    for (;;) {
        auto n = s.receive(buf, sizeof buf);
        if (!n || *n == 0) return out;
        out.append(buf, *n);
    }
}

// A guest on our own WebSocket client, with extra request headers when needed.
struct Guest {
    platform::TcpStream control;
    std::unique_ptr<WsConnection> ws;
    std::string status;  // the upgrade's answer line

    explicit Guest(std::uint16_t port, std::string extra_headers = {}) {
        platform::TcpStream s = raw_connect(port);
        control = std::move(*s.duplicate());
        (void)s.send_all(
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
            extra_headers + "\r\n");
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            auto n = s.receive(&c, 1);
            if (!n || *n == 0) break;
            head += c;
        }
        status = head.substr(0, head.find("\r\n"));
        auto halves = split_connection(std::move(s), nullptr);
        ws = std::make_unique<WsConnection>(WsRole::client, std::move(halves->first),
                                            std::move(halves->second), std::string(), SIZE_MAX, SIZE_MAX);
    }
    bool upgraded() const { return status.starts_with("HTTP/1.1 101"); }
    void send(const ClientMessage& m) { ASSERT_TRUE(ws->send_binary(*encode_client_message(m))); }

    struct Seen {
        std::vector<ServerMessage> messages;
        std::uint16_t close_code = 0;
        std::string close_reason;
        bool closed = false;
    };
    // Messages until the close (or `count` messages, or the receive time-out).
    Seen read(std::size_t count = SIZE_MAX) {
        Seen seen;
        while (seen.messages.size() < count) {
            auto m = ws->read();
            if (!m) break;
            if (m->kind == WsMessage::Kind::close) {
                seen.closed = true;
                seen.close_code = m->code;
                seen.close_reason = m->data;
                break;
            }
            if (m->kind != WsMessage::Kind::binary) continue;
            auto decoded = decode_server_message(m->data, SIZE_MAX);
            EXPECT_TRUE(decoded);
            if (decoded) seen.messages.push_back(std::move(*decoded));
        }
        return seen;
    }
};

client::Join hello(std::string name = "Bo") {
    client::Join j;
    j.file = "file-1";
    j.token = kToken;
    j.name = std::move(name);
    return j;
}

std::string refused_reason(const Guest::Seen& s) {
    for (const ServerMessage& m : s.messages)
        if (const auto* r = std::get_if<server::Refused>(&m)) return r->reason;
    return "(not refused)";
}

TEST(HubNetwork, HealthChecksAreAnsweredWithoutAnUpgrade) {
    Hosted h;
    ASSERT_EQ(kHealthAnswer.size(), 111u);
    struct Case {
        std::string request;
        bool health;
    };
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET /status/healthz?full=1 HTTP/1.1\r\n\r\n", true},
        {"POST /healthz HTTP/1.1\r\nHost: x\r\n\r\n", false},
        {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        platform::TcpStream s = raw_connect(h.port());
        ASSERT_TRUE(s.send_all(c.request));
        const std::string answer = read_all(s);
        if (c.health) {
            EXPECT_EQ(answer, kHealthAnswer) << c.request;
        } else {
            // The upgrade was tried, and refused for what the request lacks.
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 4")) << c.request << answer;
            EXPECT_EQ(answer.find("ok\n"), std::string::npos);
        }
    }
    // Headers that never end are read so far, and answered all the same.
    {
        platform::TcpStream endless = raw_connect(h.port());
        // Just past the 16383 bytes read: nothing is left unread to reset the connection.
        const std::string line = "GET /healthz HTTP/1.1\r\n";
        ASSERT_TRUE(endless.send_all(line + std::string(kHealthRequestBytes + 1 - line.size(), 'h')));
        EXPECT_EQ(read_all(endless), kHealthAnswer);
    }
    // A client that sends its first bytes in pieces is waited for.
    platform::TcpStream s = raw_connect(h.port());
    ASSERT_TRUE(s.send_all("GE"));
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(s.send_all("T /healthz HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(read_all(s), kHealthAnswer);
    EXPECT_TRUE(h.settled());
}

TEST(HubNetwork, APythonGuestJoinsAndIsToldWhenTheHostStops) {
    if (!std::filesystem::exists(testing::kPython) ||
        std::system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs python3-websockets";
    Hosted h;
    const std::string url = "ws://127.0.0.1:" + std::to_string(h.port()) + "/";
    std::string frame;
    const std::string bytes = *encode_client_message(hello("Py"));
    for (char c : bytes)
        frame += fmt::format("{:02x}", static_cast<unsigned char>(c));
    testing::PeerProcess py({testing::kPython, std::string(PELTO_TEST_PEERS) + "/hub_guest.py", url, frame});
    const auto message_of = [](const std::string& line) {
        std::string bytes;
        for (std::size_t i = 8; i + 1 < line.size(); i += 2)
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        return decode_server_message(bytes, SIZE_MAX);
    };
    const std::string first = py.read_line();
    ASSERT_TRUE(first.starts_with("message ")) << first;
    auto welcome = message_of(first);
    ASSERT_TRUE(welcome);
    const auto& w = std::get<server::Welcome>(*welcome);
    EXPECT_EQ(w.session, 5u);
    ASSERT_EQ(w.peers.size(), 1u);
    EXPECT_EQ(w.peers[0].name, "Hana");
    // The host learns of the guest through its inbox.
    bool added = false;
    for (int i = 0; i < 400 && !added; ++i) {
        for (auto& e : h.inbox->take_all())
            if (auto* a = std::get_if<engine::event::PeerAdded>(&e)) added = a->peer.name == "Py";
        if (!added) std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(added);
    h.hub->stop();
    std::string line;
    for (int i = 0; i < 10 && !line.starts_with("closed"); ++i)
        line = py.read_line();
    EXPECT_EQ(line, "closed 1001 The host ended the session");
    EXPECT_FALSE(h.hub->send(hub_event::RemovePerson{2}));  // stopped
}

TEST(HubNetwork, RefusalsReachTheClientWholeAndInTheClose) {
    HubLimits limits = test_limits();
    limits.max_connections_per_address = 2;
    limits.message_rate = 0.001;  // the burst alone: 400 messages
    Hosted h(limits);
    {
        Guest a(h.port()), b(h.port());
        a.send(hello("A"));
        b.send(hello("B"));
        EXPECT_FALSE(a.read(1).messages.empty());
        EXPECT_FALSE(b.read(1).messages.empty());
        Guest c(h.port());
        ASSERT_TRUE(c.upgraded());
        auto seen = c.read();
        EXPECT_EQ(refused_reason(seen), "too many connections from your address: close some and try again");
        EXPECT_EQ(seen.close_code, kClosePolicy);
        EXPECT_EQ(seen.close_reason, "too many connections from your address: close some and try again");
        EXPECT_TRUE(h.lines.has("event=refused ip=127.0.0.1 reason=connections_per_address"));

        // 400 messages pass, the 401st is one too many.
        for (int i = 0; i < 401; ++i)
            a.send(client::Ping{});
        seen = a.read();
        EXPECT_EQ(refused_reason(seen), "too many messages");
        EXPECT_EQ(seen.close_reason, "too many messages");
    }
    EXPECT_TRUE(h.settled());
    struct Case {
        std::function<void(Guest&)> send;
        std::string reason;
    };
    const Case cases[] = {
        {[](Guest& g) { ASSERT_TRUE(g.ws->send_binary(std::string(65'537, '\1'))); },
         "message too large: this server takes at most 64 KiB at once here"},
        {[](Guest& g) { ASSERT_TRUE(g.ws->send_text("hello")); }, "only binary messages are spoken here"},
        {[](Guest& g) { ASSERT_TRUE(g.ws->send_binary(std::string("\2\0", 2))); },
         "that message couldn't be read"},
        {[](Guest& g) { g.send(client::Changes{}); }, "say hello first"},
    };
    for (const Case& c : cases) {
        Guest g(h.port());
        c.send(g);
        auto seen = g.read();
        EXPECT_EQ(refused_reason(seen), c.reason);
        EXPECT_EQ(seen.close_code, kClosePolicy) << c.reason;
        EXPECT_EQ(seen.close_reason, c.reason);
    }
    EXPECT_TRUE(h.settled());
}

TEST(HubNetwork, AChangeOverTheSessionLimit) {
    HubLimits limits = test_limits();
    limits.max_message_bytes = 1 << 20;
    Hosted h(limits);
    Guest g(h.port());
    g.send(hello("A"));
    EXPECT_FALSE(g.read(1).messages.empty());
    ASSERT_TRUE(g.ws->send_binary(std::string((1 << 20) + 1, '\1')));
    auto seen = g.read();
    const std::string text =
        "message too large: this server takes at most 1 MiB at once (a change that big can't be kept here)";
    EXPECT_EQ(refused_reason(seen), text);
    EXPECT_EQ(seen.close_code, kClosePolicy);
    EXPECT_EQ(seen.close_reason, text);
}

TEST(HubNetwork, BusyBudgets) {
    {
        // More than the address may have in flight at once.
        HubLimits limits = test_limits();
        limits.group_read_limit = 4096;
        Hosted h(limits);
        Guest g(h.port());
        g.send(hello("A"));
        EXPECT_FALSE(g.read(1).messages.empty());
        ASSERT_TRUE(g.ws->send_binary(std::string(8192, '\1')));
        EXPECT_EQ(refused_reason(g.read()), kBusyText);
    }
    {
        // More than the hub thread may have waiting.
        HubLimits limits = test_limits();
        limits.max_pending_bytes = 8;
        Hosted h(limits);
        Guest g(h.port());
        g.send(hello("A"));
        auto seen = g.read();
        EXPECT_EQ(refused_reason(seen), "the server is busy: try again in a moment");
        EXPECT_EQ(seen.close_code, kClosePolicy);
    }
}

TEST(HubNetwork, AWsprotoClientBetweenPingsAndATextFrame) {
    if (!std::filesystem::exists(testing::kPython) ||
        std::system("/usr/bin/python3 -c 'import wsproto' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs python3-wsproto";
    Hosted h;
    std::string frames = ws_frame(WsOpcode::binary, *encode_client_message(hello("W")), true, 0x11223344);
    frames += ws_frame(WsOpcode::ping, "p", true, 0x55667788);
    frames += ws_frame(WsOpcode::binary, *encode_client_message(client::Ping{}), true, 0x01020304);
    frames += ws_frame(WsOpcode::text, "hello", true, 0x0a0b0c0d);
    std::string hex;
    for (char c : frames)
        hex += fmt::format("{:02x}", static_cast<unsigned char>(c));
    testing::PeerProcess py({testing::kPython, std::string(PELTO_TEST_PEERS) + "/ws_peer.py", "raw",
                             std::to_string(h.port()), hex});
    // wsproto reads every frame the hub sends (the welcome, a pong, the refusal) and its close.
    EXPECT_EQ(py.read_line(), "close 1008");
}

TEST(HubNetwork, ATrustedProxyNamesTheClient) {
    HubLimits limits = test_limits();
    limits.max_connections_per_address = 1;
    limits.trusted_proxy = platform::parse_ip_address("127.0.0.1");
    Hosted h(limits);
    Guest a(h.port(), "X-Forwarded-For: 198.51.100.7, 203.0.113.9\r\n");
    a.send(hello("A"));
    EXPECT_FALSE(a.read(1).messages.empty());
    Guest same(h.port(), "X-Forwarded-For: 10.0.0.1, 203.0.113.9\r\n");
    EXPECT_EQ(refused_reason(same.read()),
              "too many connections from your address: close some and try again");
    EXPECT_TRUE(h.lines.has("event=refused ip=203.0.113.9 reason=connections_per_address"));
    Guest other(h.port(), "X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\n");
    other.send(hello("B"));
    auto seen = other.read(1);
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_TRUE(std::holds_alternative<server::Welcome>(seen.messages[0]));
    // Without the header the proxy itself is the client.
    Guest bare(h.port());
    bare.send(hello("C"));
    EXPECT_FALSE(bare.read(1).messages.empty());
    EXPECT_TRUE(h.lines.has("live session: connection 4 came through the proxy without X-Forwarded-For"));
    Guest bare_again(h.port());
    EXPECT_EQ(refused_reason(bare_again.read()),
              "too many connections from your address: close some and try again");
    EXPECT_TRUE(h.lines.has("event=refused ip=127.0.0.1 reason=connections_per_address"));
}

TEST(HubNetwork, AHubOnEveryAddressIsWokenThroughTheLoopbackToStop) {
    for (const char* any : {"0.0.0.0", "::"}) {
        Lines lines;
        HubConfig c;
        c.document = model::PageFixture().doc;
        c.session_id = "file-1";
        c.session_token = kToken;
        c.limits = test_limits();
        c.address = {*platform::parse_ip_address(any), 0};
        c.log = lines.sink();
        auto hub = start_hub(std::move(c), new_inbox([] {}));
        if (!hub && std::string_view(any) == "::") GTEST_SKIP() << "no IPv6 here: " << hub.error();
        ASSERT_TRUE(hub) << hub.error();
        (*hub)->stop();
        EXPECT_FALSE(
            lines.has("live session: couldn't wake the accept loop; it ends with the next connection"))
            << any;
        const std::uint16_t port = (*hub)->bound_address().port;
        const std::string where =
            std::string_view(any) == "::" ? fmt::format("[::]:{}", port) : fmt::format("0.0.0.0:{}", port);
        EXPECT_TRUE(lines.has("live session: stopped listening on " + where)) << where;
    }
}

TEST(HubNetwork, SessionsPastTheLimitAreToldTheServerIsBusy) {
    HubLimits limits = test_limits();
    limits.max_connections = 2;
    Hosted h(limits);
    Guest a(h.port()), b(h.port());
    a.send(hello("A"));
    b.send(hello("B"));
    EXPECT_FALSE(a.read(1).messages.empty());
    EXPECT_FALSE(b.read(1).messages.empty());
    // The third still upgrades (handshaking slots are apart from sessions), and hears why it can't join.
    Guest third(h.port());
    ASSERT_TRUE(third.upgraded()) << third.status;
    third.send(hello("C"));
    EXPECT_EQ(refused_reason(third.read()), kServerBusy);
    EXPECT_TRUE(h.lines.has("live session: too many connections; refusing one"));
}

// Strangers that open connections and trickle a head: one byte at a time, never finished.
class Trickle {
  public:
    Trickle(std::uint16_t port, std::size_t count, std::chrono::milliseconds every) {
        for (std::size_t i = 0; i < count; ++i) {
            auto s = platform::TcpStream::connect(
                platform::socket_address(*platform::parse_ip_address("127.0.0.1"), port), 2s);
            if (!s) continue;
            (void)s->set_send_timeout(1s);
            (void)s->send_all("GET / HTTP/1.1\r\nHost: x\r\nX-Pad: ");
            sockets_.push_back(std::move(*s));
        }
        thread_ = std::thread([this, every] {
            std::unique_lock lock(lock_);
            while (!cv_.wait_for(lock, every, [&] { return stop_; }))
                for (auto& s : sockets_)
                    (void)s.send_all("a");
        });
    }
    ~Trickle() {
        {
            std::lock_guard g(lock_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    std::size_t opened() const { return sockets_.size(); }

  private:
    std::vector<platform::TcpStream> sockets_;
    std::mutex lock_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

TEST(HubNetwork, TrickledHeadsKeepNoGuestOut) {
    // The product's own handshake deadline: the guest must get in long before it matters.
    HubLimits limits = test_limits();
    limits.read_timeout = HubLimits{}.read_timeout;
    Hosted h(limits);
    Trickle strangers(h.port(), 64, 200ms);
    ASSERT_EQ(strangers.opened(), 64u);
    const auto start = std::chrono::steady_clock::now();
    Guest g(h.port());
    ASSERT_TRUE(g.upgraded()) << g.status;
    g.send(hello("G"));
    const Guest::Seen seen = g.read(1);
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_TRUE(std::holds_alternative<server::Welcome>(seen.messages[0]));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(HubNetwork, OneDeadlineForTheWholeHead) {
    HubLimits limits = test_limits();
    limits.read_timeout = 500ms;
    Hosted h(limits);
    platform::TcpStream watched = raw_connect(h.port());
    platform::TcpStream feeding = std::move(*watched.duplicate());
    ASSERT_TRUE(feeding.send_all("GET / HTTP/1.1\r\n"));
    // Each byte comes well within the receive time-out; the head as a whole does not.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        while (!stop.load()) {
            if (!feeding.send_all("a")) return;
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_all(watched), "");
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    feeder.join();
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 3s);
}

TEST(HubNetwork, AHeadPastItsLimitIsAnswered400) {
    Hosted h;
    platform::TcpStream s = raw_connect(h.port());
    const std::string line = "GET / HTTP/1.1\r\nX-Pad: ";
    ASSERT_TRUE(s.send_all(line + std::string(kMaxHandshakeBytes + 1 - line.size(), 'a')));
    EXPECT_TRUE(read_all(s).starts_with("HTTP/1.1 400 ")) << "no 400";
}

TEST(HubNetwork, TheFreePortFallbackAndAPortInUse) {
    auto held = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(held);
    const std::uint16_t taken = held->port();
    {
        Hosted h(test_limits(), taken, true);
        ASSERT_TRUE(h.hub);
        EXPECT_NE(h.port(), taken);
        EXPECT_TRUE(h.lines.has(fmt::format("live session: listening on 127.0.0.1:{}", h.port())));
        h.hub->stop();
        h.hub->stop();  // nothing more
        EXPECT_TRUE(h.lines.has(fmt::format("live session: stopped listening on 127.0.0.1:{}", h.port())));
    }
    Lines lines;
    Hosted probe;  // only for its configuration
    HubConfig c = probe.config(test_limits(), taken, false);
    auto failed = start_hub(std::move(c), new_inbox([] {}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Address already in use");
}

TEST(HubNetwork, StoppingWithAGuestThatNeverReads) {
    HubLimits limits = test_limits();
    limits.write_timeout = 300ms;
    Hosted h(limits);
    Guest g(h.port());
    g.send(hello("Slow"));
    EXPECT_FALSE(g.read(1).messages.empty());
    // The host sends far more than the guest's socket buffers take.
    for (std::uint64_t i = 1; i <= 40; ++i) {
        collab::ChangeBatch batch{collab::SetOp{1, collab::NodeProp::name,
                                                json::Json(std::string(256 * 1024, 'a' + char(i % 26)))}};
        h.hub->send(hub_event::HostMessage{client::Changes{0, i, std::move(batch)}});
    }
    const auto start = std::chrono::steady_clock::now();
    h.hub->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              10s);  // bounded by the write time-out and the 2 s wait
    EXPECT_TRUE(h.settled());
}

TEST(HubNetwork, NoLocalNetworkAddressThroughTheLoopback) {
    const platform::IpSocketAddress v4{*platform::parse_ip_address("127.0.0.1"), 9};
    const platform::IpSocketAddress v6{*platform::parse_ip_address("::1"), 9};
    EXPECT_FALSE(local_network_address(v4, v6));
}

}  // namespace
}  // namespace brendosta::collab_net
