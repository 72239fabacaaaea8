/*
 * Runs WebSocket handshakes and frames over loopback sockets, in both roles, against Python peers
 * or, for the version check, a raw TCP client. halves() splits a socket into two streams, the
 * handshake uses both, and WsConnection then takes them over together with the bytes the handshake
 * read too far. The Python peers report what they saw as lines of text, which the tests compare.
 * Tests whose Python modules aren't installed are skipped.
 */
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab-net/tests/network/peer_process.h"
#include "collab-net/ws_frames.h"
#include "collab-net/ws_handshake.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Sizes at the edges of the three length forms of a WebSocket frame: up to 125 in the first length
// field, up to 65535 in 16 bits, and 64 bits beyond. The largest, 1 MiB, stays under the 2 MiB
// limits given to WsConnection.
const std::vector<std::size_t> kSizes = {0, 125, 126, 65535, 65536, 1 << 20};

std::string payload(std::size_t size) {
    std::string out(size, '\0');
    // The bytes run 3, 10, 17 and so on and repeat only after 251 places, because 251 is prime.
    // That period fits neither the 4-byte mask nor a power-of-two buffer, so shifted or swapped
    // blocks show up.
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7 + 3) % 251);
    return out;
}

bool have_websockets() {
    return std::filesystem::exists(testing::kPython) &&
           std::system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") == 0;
}

std::pair<NetStream, NetStream> halves(platform::TcpStream s) {
    (void)s.set_receive_timeout(5s);
    (void)s.set_send_timeout(5s);
    return std::move(*split_connection(std::move(s), nullptr));
}

platform::TcpStream connect_to(std::uint16_t port) {
    auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(port));
    return std::move(*platform::TcpStream::connect(addresses->front(), 2s));
}

std::vector<std::string> args_of(std::initializer_list<std::string> extra) {
    std::vector<std::string> args = {testing::kPython, std::string(PELTO_TEST_PEERS) + "/ws_peer.py"};
    args.insert(args.end(), extra);
    return args;
}

TEST(WebSocket, OurServerEchoesAPythonClientAndClosesWithAReason) {
    if (!have_websockets()) GTEST_SKIP() << "needs python3-websockets";
    // The listener is bound before the peer starts, so the port is known and open when the client
    // dials it.
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    std::vector<std::string> args =
        args_of({"client", "ws://127.0.0.1:" + std::to_string(listener.port()) + "/"});
    for (std::size_t s : kSizes)
        args.push_back(std::to_string(s));
    testing::PeerProcess peer(args);

    auto [r, w] = halves(std::move(*listener.accept()));
    std::string seen_key;
    auto up = ws_server_handshake(r, w, [&](const HttpRequest& req, HttpResponse res) {
        seen_key = std::string(header_value(req.headers, "sec-websocket-key").value_or(""));
        return res;
    });
    ASSERT_TRUE(up) << up.error();
    EXPECT_FALSE(seen_key.empty());
    // leftover holds bytes that arrived along with the upgrade request; without them the first
    // frames could be lost.
    WsConnection ws(WsRole::server, std::move(r), std::move(w), std::move(up->leftover), 2 << 20, 2 << 20);
    // Six echoes and the closing text take seven reads; the bound of ten ends the loop if the text
    // doesn't come.
    for (int i = 0; i < 10; ++i) {
        auto m = ws.read();
        ASSERT_TRUE(m) << m.error().text;
        if (m->kind == WsMessage::Kind::text) {
            EXPECT_EQ(m->data, "close-me");
            ASSERT_TRUE(ws.send_close(1008, "policy reason"));
            auto reply = ws.read();
            ASSERT_TRUE(reply) << reply.error().text;
            EXPECT_EQ(reply->kind, WsMessage::Kind::close);
            EXPECT_EQ(reply->code, 1008);
            break;
        }
        ASSERT_EQ(m->kind, WsMessage::Kind::binary);
        ASSERT_TRUE(ws.send_binary(m->data));
    }
    for (std::size_t s : kSizes)
        EXPECT_EQ(peer.read_line(), "echo " + std::to_string(s));
    EXPECT_EQ(peer.read_line(), "closed 1008 policy reason");
}

TEST(WebSocket, OurClientTalksToAPythonServer) {
    if (!have_websockets()) GTEST_SKIP() << "needs python3-websockets";
    testing::PeerProcess peer(args_of({"server"}));
    const std::string port = peer.read_line();
    ASSERT_FALSE(port.empty());
    auto [r, w] = halves(connect_to(static_cast<std::uint16_t>(std::stoi(port))));
    auto up = ws_client_handshake(r, w, "127.0.0.1:" + port, "/");
    ASSERT_TRUE(up) << up.error();
    WsConnection ws(WsRole::client, std::move(r), std::move(w), std::move(up->leftover), 2 << 20, 2 << 20);
    for (std::size_t s : kSizes) {
        ASSERT_TRUE(ws.send_binary(payload(s)));
        auto m = ws.read();
        ASSERT_TRUE(m) << m.error().text;
        EXPECT_EQ(m->kind, WsMessage::Kind::binary);
        // Comparing to a bool keeps a failure from printing up to 1 MiB of payload.
        EXPECT_EQ(m->data == payload(s), true) << s;
    }
    ASSERT_TRUE(ws.send_ping("are you there"));
    auto pong = ws.read();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->kind, WsMessage::Kind::pong);
    EXPECT_EQ(pong->data, "are you there");
    ASSERT_TRUE(ws.send_text("close-me"));
    auto close = ws.read();
    ASSERT_TRUE(close) << close.error().text;
    EXPECT_EQ(close->kind, WsMessage::Kind::close);
    EXPECT_EQ(close->code, 1008);
    EXPECT_EQ(close->data, "policy reason");
}

// Program arguments end at a zero byte, which some frames contain, so the frames travel as hex
// digits.
std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += fmt::format("{:02x}", c);
    return out;
}

// Raw bytes from a client (wsproto, after its upgrade), and the close code our server answers with as
// wsproto reads it.
class Faults : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("/usr/bin/python3 -c 'import wsproto, websockets' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs python3-wsproto and python3-websockets";
    }
    std::string close_after(const std::string& frames, std::size_t max_frame) {
        auto listener = std::move(*platform::TcpListener::bind_loopback(0));
        testing::PeerProcess peer(args_of({"raw", std::to_string(listener.port()), hex(frames)}));
        auto [r, w] = halves(std::move(*listener.accept()));
        auto up = ws_server_handshake(r, w, nullptr);
        EXPECT_TRUE(up) << up.error();
        if (!up) return "";
        WsConnection ws(WsRole::server, std::move(r), std::move(w), std::move(up->leftover), max_frame,
                        1 << 20);
        // Reading is what makes the server judge the frames and answer them. The loop ends at the
        // first failed read, and the peer's line then tells which close it received.
        for (int i = 0; i < 8; ++i)
            if (!ws.read()) break;
        return peer.read_line();
    }
};

TEST_F(Faults, ProtocolFaultsCloseWith1002) {
    const std::string mask = "\x01\x02\x03\x04"s;
    // The s suffix keeps the zero bytes of a literal, where a plain C string would stop. The close
    // codes are masked by hand with the first two mask bytes: 1005 is 0x03ED, and 0x03ED ^ 0x0102
    // = 0x02EF.
    const struct {
        std::string name;
        std::string frames;
        int code;
    } cases[] = {
        {"unmasked", "\x82\x01x"s, 1002},
        {"reserved bits", "\xC2\x81"s + mask + "x", 1002},
        {"opcode 3", "\x83\x81"s + mask + "x", 1002},
        {"a 126-byte ping", "\x89\xFE\x00\x7E"s + mask + std::string(126, 'p'), 1002},
        {"a fragmented ping", "\x09\x81"s + mask + "p", 1002},
        {"a lone continuation", "\x80\x81"s + mask + "x", 1002},
        {"a close code of 1005", "\x88\x82"s + mask + "\x02\xEF"s, 1002},
        {"a frame over the limit", "\x82\xFE\x01\x00"s + mask, 1009},
        {"a good close", "\x88\x82"s + mask + "\x02\xEA", 1000},  // 1000 ^ 0x0102 masked
    };
    // With a limit of 255, the oversized frame's declared 256 bytes are one too many, and its
    // header alone must bring the refusal, as no payload follows. The 126-byte ping is within the
    // limit, so it fails by the rule that control frames carry at most 125 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(close_after(c.frames, 255), "close " + std::to_string(c.code)) << c.name;
}

TEST(WebSocket, OnlyVersion13IsUpgraded) {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    // The system completes the connection from the listener's queue, so connecting before accept()
    // doesn't block, and one thread can play both sides. The request likewise waits in the socket
    // until the handshake reads it.
    auto client = connect_to(listener.port());
    (void)client.set_receive_timeout(3s);
    auto [r, w] = halves(std::move(*listener.accept()));
    ASSERT_TRUE(
        client.send_all("GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n"));
    auto up = ws_server_handshake(r, w, nullptr);
    ASSERT_FALSE(up);
    char buffer[512];
    auto n = client.receive(buffer, sizeof buffer);
    ASSERT_TRUE(n);
    const std::string answer(buffer, *n);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 ")) << answer;
    EXPECT_EQ(answer.find("Upgrade: websocket"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::collab_net
