/*
 * Drives a real ControlServer over loopback TCP and checks its reply bytes, its limits and its
 * time-outs. In most tests Served starts a FakeUi thread and a server on a free port, and a Client
 * writes raw lines and reads raw replies. Requests reach the interface thread through the shared
 * ControlQueue, unless the answer_here hook of the ContextSlot takes them first. The test steers
 * that thread through the atomics `serving` and `stop`, and sets limits in ControlServerOptions
 * before the server starts.
 */
#include "apps/brendosta/control_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/reports/layer_report.h"
#include "json/text_reader.h"
#include "mcp/attach.h"
#include "model/document.h"
#include "model/tree.h"
#include "platform/socket_owner.h"
#include "ui/control/control_methods.h"

namespace brendosta::app {
namespace {

using namespace std::chrono_literals;

// A client of the server: whole lines out, reply lines or the end of the stream back.
struct Client {
    platform::TcpStream stream;
    // Bytes received but not yet handed out. One receive can bring part of a line or several
    // lines, so the rest is kept for the next call.
    std::string pending;

    static Client connect(std::uint16_t port) {
        auto address = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(port));
        EXPECT_TRUE(address && !address->empty());
        auto s = platform::TcpStream::connect(address->front(), 2000ms);
        EXPECT_TRUE(s);
        Client c{std::move(*s), {}};
        (void)c.stream.set_receive_timeout(10s);
        return c;
    }
    // The assertion ends only this helper; the test goes on with the failure recorded. Where the
    // server may cut a write short, the tests call stream.send_all themselves and ignore its
    // result.
    void send(std::string_view bytes) { ASSERT_TRUE(stream.send_all(bytes)); }
    // The next line without its line feed; none when the server closed first.
    std::optional<std::string> line() {
        char buffer[4096];
        for (;;) {
            // Buffered text is searched before the socket is read, so a second reply that came
            // with the first is returned without waiting.
            if (auto lf = pending.find('\n'); lf != std::string::npos) {
                std::string out = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return out;
            }
            auto n = stream.receive(buffer, sizeof buffer);
            // A failed receive gives none just as an orderly end does. A test that must tell the
            // two apart uses closed_by_server.
            if (!n || *n == 0) return std::nullopt;
            pending.append(buffer, *n);
        }
    }
    // True only when a receive succeeds with zero bytes; an error or a further byte gives false.
    // It reads the socket directly and ignores `pending`, so take the expected lines out first.
    bool closed_by_server() {
        char byte;
        auto n = stream.receive(&byte, 1);
        return n && *n == 0;
    }
};

// The interface thread: serves the queue with the real control methods until stopped.
struct FakeUi {
    std::shared_ptr<ControlQueue> queue = std::make_shared<ControlQueue>();
    std::shared_ptr<ContextSlot> slot = std::make_shared<ContextSlot>();
    // While false, the thread keeps running but leaves requests in the queue, which lets a test
    // look at them or let them time out.
    std::atomic<bool> serving{true};
    std::atomic<bool> stop{false};
    std::thread thread;
    // Guarded by seen_mutex. An entry is added before its request is answered, so once a client
    // has its reply the entry is there.
    std::vector<json::Json> seen_params;
    std::mutex seen_mutex;

    explicit FakeUi(engine::Session session = {}) {
        // Started in the constructor's body because seen_params and seen_mutex are declared after
        // `thread` and must exist before it runs. The session moves into the lambda, and the
        // interface state is built and used on this thread alone.
        thread = std::thread([this, session = std::move(session)]() mutable {
            ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
            while (!stop.load()) {
                std::vector<ui::ControlRequest> taken;
                if (serving.load()) {
                    // The lock covers only the swap, so connections can queue more requests while
                    // the taken ones are being answered.
                    std::lock_guard lock(queue->mutex);
                    taken = std::exchange(queue->requests, {});
                }
                for (auto& r : taken) {
                    // As the interface's pump: a request whose client stopped waiting is dropped.
                    if (r.abandoned()) continue;
                    {
                        std::lock_guard lock(seen_mutex);
                        seen_params.push_back(r.params);
                    }
                    if (r.method == "echo")
                        r.answer(r.params);
                    else
                        ui::answer_control_request(app, r);
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    // The thread uses the members, so it must end before they are destroyed; destroying a joinable
    // std::thread would also terminate the program.
    ~FakeUi() {
        stop.store(true);
        thread.join();
    }
};

// Members are destroyed in reverse order, so the server goes first, while the queue, the slot, the
// interface thread and the error stream it was given still exist. `server` is null when the start
// failed, hence the ASSERT_TRUE at the top of the tests.
struct Served {
    FakeUi ui;
    std::ostringstream err;
    std::unique_ptr<ControlServer> server;
    explicit Served(ControlServerOptions options = {}, engine::Session session = {})
        : ui(std::move(session)) {
        // Port 0 lets the system pick a free port, so tests can run side by side; server->port()
        // tells which one it was.
        server = ControlServer::start(0, ui.queue, ui.slot, err, std::move(options));
    }
};

TEST(ControlServer, PrintsTheBoundPortAndAnswersWithSortedCompactReplies) {
    Served s;
    ASSERT_TRUE(s.server);
    EXPECT_EQ(s.err.str(),
              "Pelto control server listening on 127.0.0.1:" + std::to_string(s.server->port()) + "\n");
    Client c = Client::connect(s.server->port());
    // A method that is no string counts as the empty name, and an absent id is answered as null.
    c.send("{\"method\":5}\n");
    EXPECT_EQ(c.line(), "{\"error\":\"unknown method ``\",\"id\":null,\"ok\":false}");
    c.send("[1,2]\r\n");  // CRLF, and a value that is no object
    EXPECT_EQ(c.line(), "{\"error\":\"unknown method ``\",\"id\":null,\"ok\":false}");
    // An explicit null in `params` is kept and echoed as null, whereas the request below has no
    // `params` and gets an empty object.
    c.send("   \n\n{\"id\":{\"n\":1},\"method\":\"echo\",\"params\":null}\n");  // blank lines get no reply
    EXPECT_EQ(c.line(), "{\"id\":{\"n\":1},\"ok\":true,\"result\":null}");
    c.send("{\"id\":\"x\",\"method\":\"echo\"}");  // the last line may end with the stream
    c.stream.shutdown_write();
    EXPECT_EQ(c.line(), "{\"id\":\"x\",\"ok\":true,\"result\":{}}");
}

TEST(ControlServer, BadLinesCloseTheConnection) {
    Served s;
    ASSERT_TRUE(s.server);
    {
        Client c = Client::connect(s.server->port());
        // Two values on one line are refused as a whole, not answered one by one. Only the start
        // and the end of the reply are compared, because the parser's own message stands between
        // them.
        c.send("{\"id\":1} {\"id\":2}\n");
        auto reply = c.line();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("{\"error\":\"bad JSON: ")) << *reply;
        EXPECT_TRUE(reply->ends_with("\"id\":null,\"ok\":false}"));
        EXPECT_TRUE(c.closed_by_server());
    }
    {
        Client c = Client::connect(s.server->port());
        // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte.
        c.send("{\"id\":\"\xC3\x28\"}\n");  // not UTF-8: no reply at all
        EXPECT_EQ(c.line(), std::nullopt);
    }
}

TEST(ControlServer, TheLongestLineIsReadAndOneByteMoreIsRefused) {
    Served s;
    ASSERT_TRUE(s.server);
    const std::string head = "{\"id\":1,\"method\":\"echo\",\"params\":\"";
    // The 2 leaves room for the closing quote and brace, so the line is exactly kMaxControlLine
    // bytes long. The line feed is sent on top and doesn't count towards the limit.
    std::string line = head + std::string(ui::kMaxControlLine - head.size() - 2, 'a') + "\"}";
    ASSERT_EQ(line.size(), ui::kMaxControlLine);
    {
        Client c = Client::connect(s.server->port());
        // Written on a second thread, so a write that waits on a full socket buffer doesn't keep
        // the test from reading.
        std::thread writer([&] { c.send(line + "\n"); });
        auto reply = c.line();
        writer.join();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("{\"id\":1,\"ok\":true,\"result\":\"aaa"));
    }
    {
        Client c = Client::connect(s.server->port());
        // One more letter inside the string keeps the JSON valid, so length alone is the reason
        // for the refusal.
        line.insert(head.size(), "a");
        std::thread writer([&] { (void)c.stream.send_all(line + "\n"); });
        EXPECT_EQ(c.line(), "{\"error\":\"message too large\",\"id\":null,\"ok\":false}");
        EXPECT_EQ(c.line(), std::nullopt);
        // Shut down before the join: a writer still blocked in its send is released by this, and
        // the join could otherwise wait on it.
        c.stream.shutdown();
        writer.join();
    }
}

TEST(ControlServer, AnUnansweredRequestTimesOutAndTheConnectionGoesOn) {
    ControlServerOptions options;
    options.timeout = 1000ms;  // the reply's; the socket keeps its long time-out, so a slow test goes on
    Served s(options);
    ASSERT_TRUE(s.server);
    s.ui.serving.store(false);
    Client c = Client::connect(s.server->port());
    c.send("{\"id\":7,\"method\":\"echo\"}\n");
    EXPECT_EQ(c.line(), "{\"error\":\"" + std::string(ui::kControlTimeoutText) + "\",\"id\":7,\"ok\":false}");
    {
        std::lock_guard lock(s.ui.queue->mutex);
        // The timed-out request stays in the queue, marked as abandoned; it is the interface's
        // side that drops it later.
        ASSERT_EQ(s.ui.queue->requests.size(), 1u);
        EXPECT_TRUE(s.ui.queue->requests[0].abandoned());
    }
    // While the window goes on drawing frames, the time-out does not blame a hidden window.
    s.ui.slot->frame_drawn();
    c.send("{\"id\":9,\"method\":\"echo\"}\n");
    EXPECT_EQ(c.line(),
              "{\"error\":\"" + std::string(ui::kControlUnansweredText) + "\",\"id\":9,\"ok\":false}");
    s.ui.serving.store(true);
    c.send("{\"id\":8,\"method\":\"echo\"}\n");
    EXPECT_EQ(c.line(), "{\"id\":8,\"ok\":true,\"result\":{}}");
    std::lock_guard lock(s.ui.seen_mutex);
    // Ids 7, 9 and 8 were queued in turn. The first two had timed out and are skipped before they
    // are recorded, so just the entry for 8 remains.
    EXPECT_EQ(s.ui.seen_params.size(), 1u);  // the abandoned request was never served
}

// Waits until the queue holds `n` requests.
bool queued(ControlQueue& queue, std::size_t n) {
    // Polls for about 5 seconds at most, 1000 times 5 ms. The count must match exactly, so use it
    // while `serving` is false; otherwise the interface thread may empty the queue between two
    // looks.
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(queue.mutex);
            if (queue.requests.size() == n) return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(ControlServer, ARequestAnsweredOnItsConnectionsThreadSkipsTheQueueButNeverPassesIt) {
    Served s;
    ASSERT_TRUE(s.server);
    std::atomic<int> offered{0};
    {
        // Connection threads use the hook, so it is set under the slot's mutex.
        std::lock_guard lock(s.ui.slot->mutex);
        s.ui.slot->answer_here = [&](ui::ControlRequest& r) {
            ++offered;
            if (r.method != "here") return false;
            r.answer(json::Json{{"here", r.params}});
            return true;
        };
    }
    Client c = Client::connect(s.server->port());
    c.send("{\"id\":1,\"method\":\"here\",\"params\":{\"n\":1}}\n");
    EXPECT_EQ(c.line(), "{\"id\":1,\"ok\":true,\"result\":{\"here\":{\"n\":1}}}");
    c.send("{\"id\":2,\"method\":\"echo\"}\n");  // declined: the interface thread answers it
    EXPECT_EQ(c.line(), "{\"id\":2,\"ok\":true,\"result\":{}}");
    // The hook counts before it decides, so both the request it took and the one it declined are
    // included; only the declined one shows up in seen_params.
    EXPECT_EQ(offered.load(), 2);
    {
        std::lock_guard lock(s.ui.seen_mutex);
        EXPECT_EQ(s.ui.seen_params.size(), 1u);
    }

    // Behind a request still queued, a request is queued too, without being offered.
    s.ui.serving.store(false);
    Client other = Client::connect(s.server->port());
    other.send("{\"id\":3,\"method\":\"echo\"}\n");
    // The two requests come over different connections, so their order is certain only once the
    // first is seen in the queue.
    ASSERT_TRUE(queued(*s.ui.queue, 1));
    c.send("{\"id\":4,\"method\":\"here\"}\n");
    ASSERT_TRUE(queued(*s.ui.queue, 2));
    // Id 3 found the queue empty, was offered and declined, which makes 3. Id 4 was not offered,
    // or the count would be 4.
    EXPECT_EQ(offered.load(), 3);
    s.ui.serving.store(true);
    EXPECT_EQ(other.line(), "{\"id\":3,\"ok\":true,\"result\":{}}");
    // The hook would have answered `here`; the interface thread doesn't know the method, so this
    // error shows that the request went through the queue.
    EXPECT_EQ(c.line(), "{\"error\":\"unknown method `here`\",\"id\":4,\"ok\":false}");
}

TEST(IdleLending, AnotherThreadGetsTheStateOnlyWhileTheInterfaceWaits) {
    IdleLending lending;
    const auto try_from_another_thread = [&] {
        // The lent function returns true, so false here stands for a refusal. Joining at once
        // makes the result visible to the test before it is read.
        bool ran = false;
        std::thread([&] { ran = lending.while_idle([] { return true; }); }).join();
        return ran;
    };
    EXPECT_FALSE(try_from_another_thread());
    lending.waiting(true);
    EXPECT_TRUE(try_from_another_thread());
    lending.waiting(false);
    EXPECT_FALSE(try_from_another_thread());
}

TEST(ControlServer, ASilentClientIsDisconnectedAfterTheReadTimeOut) {
    ControlServerOptions options;
    options.io_timeout = 200ms;
    Served s(options);
    ASSERT_TRUE(s.server);
    Client c = Client::connect(s.server->port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(c.closed_by_server());
    // The bound is 50 ms below the time-out because this clock starts after the connect, when the
    // server may already be waiting.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

TEST(ControlServer, PastTheLimitAConnectionIsToldSoAndAFreedPlaceIsTakenAgain) {
    // None of the connections counts as idle for long enough to make room.
    ControlServerOptions options;
    options.idle_before_room = std::chrono::hours(1);
    Served s(options);
    ASSERT_TRUE(s.server);
    std::vector<Client> clients;
    for (std::size_t i = 0; i < ui::kMaxControlConnections; ++i) {
        clients.push_back(Client::connect(s.server->port()));
        clients.back().send("{\"id\":1,\"method\":\"echo\"}\n");
        ASSERT_TRUE(clients.back().line());  // being served
    }
    Client extra = Client::connect(s.server->port());
    extra.send("{\"id\":1,\"method\":\"echo\"}\n");
    // The refusal has a null id although the request carried 1, so a client can't match it to a
    // request by id.
    EXPECT_EQ(extra.line(), "{\"error\":\"too many connections\",\"id\":null,\"ok\":false}");
    EXPECT_EQ(extra.line(), std::nullopt);
    clients.front().stream.close();
    // The server notices the closed socket in its own time, so a refused attempt is repeated, up
    // to 50 times with 20 ms between. Each refused client closes its socket at the end of its
    // round.
    for (int attempt = 0; attempt < 50; ++attempt) {
        Client next = Client::connect(s.server->port());
        next.send("{\"id\":2,\"method\":\"echo\"}\n");
        if (next.line() == "{\"id\":2,\"ok\":true,\"result\":{}}") return;
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no connection was served after one of the others ended";
}

TEST(ControlServer, WithEverySlotHeldTheConnectionIdleLongestMakesRoom) {
    ControlServerOptions options;
    options.idle_before_room = 50ms;
    Served s(options);
    ASSERT_TRUE(s.server);
    std::vector<Client> holders;
    for (std::size_t i = 0; i < ui::kMaxControlConnections; ++i) {
        holders.push_back(Client::connect(s.server->port()));
        holders.back().send("{\"id\":1,\"method\":\"echo\"}\n");
        ASSERT_TRUE(holders.back().line());
    }
    // The holders keep their sockets, sending bare newlines; a fresh client is served all the same, and
    // the one idle longest (the first) is the one closed.
    for (int round = 0; round < 3; ++round) {
        // The result is ignored because a holder may already have been closed in an earlier round.
        // Blank lines must not count as activity, or no holder would be idle for 50 ms.
        for (Client& c : holders)
            (void)c.stream.send_all("\n");
        std::this_thread::sleep_for(60ms);  // past idle_before_room: what the holders do, not a wait
        Client fresh = Client::connect(s.server->port());
        fresh.send("{\"id\":5,\"method\":\"echo\"}\n");
        EXPECT_EQ(fresh.line(), "{\"id\":5,\"ok\":true,\"result\":{}}") << round;
    }
    EXPECT_EQ(holders[0].line(), std::nullopt);
    // One that was not the idlest is still served.
    holders.back().send("{\"id\":6,\"method\":\"echo\"}\n");
    // The last holder was answered after all the others, so it comes last in the choice of whom to
    // close.
    EXPECT_EQ(holders.back().line(), "{\"id\":6,\"ok\":true,\"result\":{}}");
}

TEST(ControlServer, BareNewlinesDoNotKeepAnIdleConnection) {
    ControlServerOptions options;
    options.io_timeout = 300ms;
    Served s(options);
    ASSERT_TRUE(s.server);
    Client c = Client::connect(s.server->port());
    std::atomic<bool> stop{false};
    std::thread beat([&] {
        // Ends by itself once the server has closed the connection and a send fails.
        while (!stop.load() && c.stream.send_all("\n"))
            std::this_thread::sleep_for(50ms);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.line(), std::nullopt);  // closed, with nothing to say
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    beat.join();
    EXPECT_GE(took, 250ms);
    // Were a newline to restart the 300 ms wait, the connection would stay open until the client's
    // own 10 s receive time-out, and this bound would fail.
    EXPECT_LT(took, 3s);
}

TEST(ControlServer, TwoHundredClientsAtOnceAreEachAnsweredOrToldWhy) {
    // No room made by closing idle connections: on a loaded machine a client can sit a second between its
    // connect and its request, and an idle one is closed without a word (the test above).
    ControlServerOptions options;
    options.idle_before_room = std::chrono::hours(1);
    Served s(options);
    ASSERT_TRUE(s.server);
    constexpr int kClients = 200;
    // Sized before the threads start, so each thread writes its own element without a lock; the
    // elements are read only after the joins.
    std::vector<std::optional<std::string>> replies(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            Client c = Client::connect(s.server->port());
            c.send("{\"id\":" + std::to_string(i) + ",\"method\":\"echo\"}\n");
            replies[i] = c.line();
        });
    for (std::thread& t : threads)
        t.join();
    int answered = 0;
    for (int i = 0; i < kClients; ++i) {
        ASSERT_TRUE(replies[i]) << "client " << i << " got no reply";
        if (*replies[i] == "{\"id\":" + std::to_string(i) + ",\"ok\":true,\"result\":{}}")
            ++answered;
        else
            EXPECT_EQ(*replies[i], "{\"error\":\"too many connections\",\"id\":null,\"ok\":false}");
    }
    // How many get a place depends on timing, so the test asks for one answer at least, and for
    // the exact refusal text from the rest.
    EXPECT_GE(answered, 1);
}

TEST(ControlServer, ALineSentSlowlyIsCutOffAndSlowOrIdleClientsBlockNoOne) {
    ControlServerOptions options;
    options.line_timeout = 300ms;
    Served s(options);
    ASSERT_TRUE(s.server);
    std::vector<Client> idle, slow;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(Client::connect(s.server->port()));
        slow.push_back(Client::connect(s.server->port()));
        // An unfinished line. The digits sent below, one every 100 ms, never complete it, so the
        // 300 ms must run from the start of the line and not from its latest byte.
        slow.back().send("{\"id\":");
    }
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 5; ++round) {
        for (Client& c : slow)
            (void)c.stream.send_all("1");
        // A fresh client in each round must be answered while the 16 other connections stay open
        // or are being cut off.
        Client probe = Client::connect(s.server->port());
        probe.send("{\"id\":9,\"method\":\"echo\"}\n");
        EXPECT_EQ(probe.line(), "{\"id\":9,\"ok\":true,\"result\":{}}");
        std::this_thread::sleep_for(100ms);
    }
    // The slow lines began over 300 ms ago: each connection was closed without a reply.
    for (Client& c : slow)
        EXPECT_EQ(c.line(), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // An idle connection is not cut off by the line limit: it is served when it speaks.
    idle.front().send("{\"id\":3,\"method\":\"echo\"}\n");
    EXPECT_EQ(idle.front().line(), "{\"id\":3,\"ok\":true,\"result\":{}}");
}

TEST(ControlServer, ATooLongLineSentWholeStillGetsItsReply) {
    Served s;
    ASSERT_TRUE(s.server);
    // The client writes all of a 40 MB line before it reads: the reply must wait for it, not be lost to a
    // reset when the server closes with the rest unread.
    Client c = Client::connect(s.server->port());
    const std::string line = "{\"id\":1,\"params\":\"" + std::string(40'000'000, 'a') + "\"}\n";
    std::thread writer([&] { (void)c.stream.send_all(line); });
    writer.join();
    EXPECT_EQ(c.line(), "{\"error\":\"message too large\",\"id\":null,\"ok\":false}");
    // Needs a receive that succeeds with zero bytes; after a reset the receive would fail and this
    // would be false.
    EXPECT_TRUE(c.closed_by_server()) << "the connection ended with a reset, not its end";
}

TEST(ControlServer, ConnectionsOfOtherUsersAreClosedWithoutAByte) {
    ControlServerOptions options;
    // Reports a made-up owner that differs from own_user, so the refusal is tested without a
    // second account.
    options.peer_owner = [](const platform::TcpStream&) { return std::optional<uid_t>(4242); };
    options.own_user = 1000;
    Served s(options);
    ASSERT_TRUE(s.server);
    Client c = Client::connect(s.server->port());
    c.send("{\"id\":1,\"method\":\"echo\"}\n");
    // The request may still be unread when the server closes, which can reset the stream; line()
    // gives none in that case too.
    EXPECT_EQ(c.line(), std::nullopt);
}

TEST(ControlServer, ARealSecondUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    Served s;
    ASSERT_TRUE(s.server);
    const std::uint16_t port = s.server->port();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the forking thread exists in the child, so it leaves through _exit: normal clean-up
    // would try to join threads that aren't there. The group is changed before the user, because
    // after giving up root the process could no longer change it.
    if (child == 0) {
        // Exit status: 0 refused, 1 answered, 2 could not switch or connect.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto address = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(port));
        if (!address || address->empty()) ::_exit(2);
        auto c = platform::TcpStream::connect(address->front(), 2000ms);
        if (!c) ::_exit(2);
        (void)c->set_receive_timeout(5s);
        (void)c->send_all("{\"id\":1,\"method\":\"echo\"}\n");
        // Closed with our line unread, the stream may end in a reset: either way no byte came.
        char byte;
        auto n = c->receive(&byte, 1);
        ::_exit(!n || *n == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this machine does not let the test switch users";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Our own user is still served.
    Client c = Client::connect(port);
    c.send("{\"id\":1,\"method\":\"echo\"}\n");
    EXPECT_TRUE(c.line());
}

TEST(ControlServer, TheAttachClientDrivesTheServer) {
    model::Document doc = model::new_document("Plan");
    doc.current_page = model::add_page(doc, "Page 1");
    // The document moves into the session, so the test learns about it only through the server's
    // replies.
    Served s({}, engine::session_with_document(std::move(doc)));
    ASSERT_TRUE(s.server);
    auto backend = mcp::AttachBackend::open("127.0.0.1:" + std::to_string(s.server->port()));
    ASSERT_TRUE(backend) << backend.error();
    auto made = (*backend)->call(
        "engine.execute", json::Json{{"command", "node.create"},
                                     {"params", {{"type", "rectangle"}, {"width", 40}, {"height", 30}}}});
    ASSERT_TRUE(made) << made.error();
    auto report = (*backend)->call("document.inspect", json::Json{{"depth", 1}});
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ((*report)["name"], "Plan");
    auto png = (*backend)->render_layers({}, 1);
    ASSERT_TRUE(png) << png.error();
    // The first four bytes of the PNG signature; the hex escape ends at the P, which is no hex
    // digit.
    EXPECT_TRUE(png->starts_with("\x89PNG"));
    auto unknown = (*backend)->call("ui.nothing", json::Json::object());
    ASSERT_FALSE(unknown);
    // The attach client hands over the bare error text, without the reply's JSON around it.
    EXPECT_EQ(unknown.error(), "unknown method `ui.nothing`");
}

// A layer report, written as text on the interface's side, reaches the client as the line of its tree,
// and the attach client reads it back as that tree.
TEST(ControlServer, ALayerReportArrivesAsTheLineOfItsTree) {
    model::Document doc = model::new_document("Plan");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 10, 20, 100, 50);
    // The x positions are 0, 5.5, 11 and 16.5, so whole and fractional numbers both pass through
    // the report's text.
    for (int i = 0; i < 4; ++i)
        (void)model::add_new_node(doc, frame, model::Ellipse{}, "Dot", i * 5.5, 1, 4, 4);
    // The session gets a copy, because `doc` is needed below to build the expected reports.
    Served s({}, engine::session_with_document(model::Document(doc)));
    ASSERT_TRUE(s.server);
    Client c = Client::connect(s.server->port());
    c.send("{\"id\":[3],\"method\":\"node.get\",\"params\":{\"depth\":4,\"id\":" + std::to_string(page) +
           "}}\n");
    std::string expected = ui::control_reply_text(json::Json::array({3}), engine::node_report(doc, page, 4));
    // Takes off the line feed that ends the reply text, since line() returns lines without theirs.
    expected.pop_back();
    EXPECT_EQ(c.line(), expected);

    auto backend = mcp::AttachBackend::open("127.0.0.1:" + std::to_string(s.server->port()));
    ASSERT_TRUE(backend) << backend.error();
    auto report = (*backend)->call("node.get", json::Json{{"depth", 1}, {"id", json::json_uint(frame)}});
    ASSERT_TRUE(report) << report.error();
    EXPECT_TRUE(json::json_value_eq(*report, engine::node_report(doc, frame, 1)));
    auto refused = (*backend)->call("node.get", json::Json{{"id", "x"}});
    ASSERT_FALSE(refused);
    // An `id` of the wrong type gets the same error as an absent one would.
    EXPECT_EQ(refused.error(), "`id` required");
}

TEST(ControlServer, APortInUseIsReportedAndNoServerRuns) {
    // Keeps the port bound for the whole test, so the server's own bind to it must fail. Served
    // can't be used here, as it asks for port 0.
    auto taken = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(taken);
    FakeUi ui;
    std::ostringstream err;
    auto server = ControlServer::start(taken->port(), ui.queue, ui.slot, err);
    EXPECT_FALSE(server);
    // Only the text up to the port is compared, because the reason after it comes from the system.
    EXPECT_TRUE(err.str().starts_with("Pelto control server failed to bind port " +
                                      std::to_string(taken->port()) + ": "))
        << err.str();
}

}  // namespace
}  // namespace brendosta::app
