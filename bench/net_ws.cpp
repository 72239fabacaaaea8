// WebSocket messages of 1 MiB over loopback, each way, beside the same bytes sent on a plain TCP
// connection: what masking, framing and reassembly cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "collab-net/ws_frames.h"
#include "collab-net/ws_handshake.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab_net;
using namespace std::chrono_literals;

// Each benchmark sets up a connected pair, starts a far thread that reads and answers, and then
// times round trips: send one payload, wait for the one-byte reply. Waiting keeps a single message
// in flight, so a pass covers delivery as well as the send. Each end is used by one thread. The
// near end must finish its sending side before joining, since the far loop stops only at a close,
// an end of stream or a failed read.
constexpr std::size_t kMessage = 1 << 20;

struct Pair {
    platform::TcpStream client;
    platform::TcpStream server;
};
Pair connected() {
    // Port 0 lets the system pick a free port, which is read back for the address.
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(listener.port()));
    Pair p;
    // Connecting before accepting works on one thread because the kernel completes the connection
    // in the listener's queue.
    p.client = std::move(*platform::TcpStream::connect(addresses->front(), 2s));
    p.server = std::move(*listener.accept());
    return p;
}

// Both ends upgraded; a thread on the far end answers every message with one byte.
struct WsPair {
    std::unique_ptr<WsConnection> client;
    std::unique_ptr<WsConnection> server;
};
WsPair upgraded() {
    Pair p = connected();
    auto c = std::move(*split_connection(std::move(p.client), nullptr));
    auto s = std::move(*split_connection(std::move(p.server), nullptr));
    // Each handshake waits for the other side, so the server's runs on its own thread.
    std::thread accept([&] {
        auto up = ws_server_handshake(s.first, s.second, nullptr);
        (void)up;
    });
    auto up = ws_client_handshake(c.first, c.second, "127.0.0.1:1", "/");
    // The thread holds s by reference, so it must end before the halves are moved out below.
    accept.join();
    WsPair w;
    // Bytes the client read beyond the handshake reply are handed on as leftover; otherwise the
    // start of the stream could be lost.
    w.client = std::make_unique<WsConnection>(WsRole::client, std::move(c.first), std::move(c.second),
                                              up->leftover, 2 * kMessage, 2 * kMessage);
    w.server = std::make_unique<WsConnection>(WsRole::server, std::move(s.first), std::move(s.second), "",
                                              2 * kMessage, 2 * kMessage);
    return w;
}

void answer_each(WsConnection& from, WsConnection& to) {
    for (;;) {
        auto m = from.read();
        if (!m || m->kind == WsMessage::Kind::close) return;
        // Messages of other sizes are read but get no answer.
        if (m->data.size() == kMessage) (void)to.send_binary("k");
    }
}

void BM_WsClientToServer1MiB(benchmark::State& state) {
    WsPair w = upgraded();
    std::thread far([&] { answer_each(*w.server, *w.server); });
    const std::string payload(kMessage, 'x');
    for (auto _ : state) {
        (void)w.client->send_binary(payload);
        auto ack = w.client->read();
        benchmark::DoNotOptimize(ack);
    }
    (void)w.client->send_close(1000, "");
    far.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
// Wall time is used because the far thread's work is missing from this thread's processor time.
BENCHMARK(BM_WsClientToServer1MiB)->UseRealTime();

void BM_WsServerToClient1MiB(benchmark::State& state) {
    WsPair w = upgraded();
    std::thread far([&] { answer_each(*w.client, *w.client); });
    const std::string payload(kMessage, 'x');
    for (auto _ : state) {
        (void)w.server->send_binary(payload);
        auto ack = w.server->read();
        benchmark::DoNotOptimize(ack);
    }
    (void)w.server->send_close(1000, "");
    far.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_WsServerToClient1MiB)->UseRealTime();

void BM_RawTcp1MiB(benchmark::State& state) {
    Pair p = connected();
    std::thread far([&] {
        std::string buffer(1 << 16, '\0');
        std::size_t got = 0;
        for (;;) {
            auto n = p.server.receive(buffer.data(), buffer.size());
            if (!n || *n == 0) return;
            got += *n;
            // TCP keeps no message boundaries, so bytes are added up: 16 full reads of 65,536 make
            // 1,048,576, one answer is sent and got returns to 0.
            if (got >= kMessage) {
                got -= kMessage;
                (void)p.server.send_all("k");
            }
        }
    });
    const std::string payload(kMessage, 'x');
    char ack = 0;
    for (auto _ : state) {
        (void)p.client.send_all(payload);
        (void)p.client.receive(&ack, 1);
    }
    // Ends the stream, so the far receive returns 0 and the join can finish.
    p.client.shutdown_write();
    far.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_RawTcp1MiB)->UseRealTime();

}  // namespace
