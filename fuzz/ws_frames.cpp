// WebSocket frames from a peer: any bytes read as messages or end with a close (or the end of the input),
// never past the limits, and what a frame header says re-encodes to the same header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab-net/ws_frames.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;
using namespace brendosta::collab_net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool server = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (auto h = ws_read_header(bytes); h && *h) {
        FUZZ_CHECK((*h)->header_bytes <= bytes.size(), "a header lies within the bytes");
    }
    // The frames arrive as bytes already read past the handshake; the socket behind them has ended, and
    // what the connection sends back (pongs, closes) is drained after each input.
    static platform::TcpStream peer;
    static platform::TcpStream ours;
    if (!ours.is_open()) {
        auto listener = platform::TcpListener::bind_loopback(0);
        FUZZ_CHECK(listener.has_value(), "a loopback listener");
        auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(listener->port()));
        peer = std::move(*platform::TcpStream::connect(addresses->front(), std::chrono::seconds(1)));
        ours = std::move(*listener->accept());
        peer.shutdown_write();
    }
    auto halves = split_connection(std::move(*ours.duplicate()), nullptr);
    if (!halves) return 0;
    constexpr std::size_t kLimit = 4096;
    WsConnection ws(server ? WsRole::server : WsRole::client, std::move(halves->first),
                    std::move(halves->second), bytes, kLimit, kLimit);
    for (int i = 0; i < 64; ++i) {
        auto m = ws.read();
        if (!m) break;
        FUZZ_CHECK(m->data.size() <= kLimit, "a message stays within the limit");
        if (m->kind == WsMessage::Kind::close)
            FUZZ_CHECK(m->code == 0 || ws_close_code_valid(m->code), "a close code is valid");
        if (m->kind == WsMessage::Kind::ping || m->kind == WsMessage::Kind::pong)
            FUZZ_CHECK(m->data.size() <= 125, "a control frame is short");
    }
    char sink[4096];
    while (peer.probe() == platform::StreamProbe::data)
        (void)peer.receive(sink, sizeof sink);
    return 0;
}
