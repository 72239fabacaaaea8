/*
 * Queues messages on the server end of an upgraded loopback WebSocket connection, then checks what
 * the reply readers on the client end make of them: the decoded answer or an exact error text.
 * Sends and reads share one thread, and each send comes before the read that consumes it, so the
 * order of sends decides which read gets which message.
 */
#include "collab-net/relay_answers.h"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "collab-net/ws_handshake.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;

// Our client and our server on one loopback connection, upgraded.
struct WsPair {
    std::unique_ptr<WsConnection> client;
    std::unique_ptr<WsConnection> server;
};
WsPair upgraded() {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(listener.port()));
    auto client = std::move(*platform::TcpStream::connect(addresses->front(), 2s));
    auto server = std::move(*listener.accept());
    (void)client.set_receive_timeout(3s);
    (void)server.set_receive_timeout(3s);
    auto c = std::move(*split_connection(std::move(client), nullptr));
    auto s = std::move(*split_connection(std::move(server), nullptr));
    // Each handshake waits for the other side, so the server's needs its own thread. The join must
    // come before the halves are moved out below, because the thread holds references to them.
    std::thread accept([&] { (void)ws_server_handshake(s.first, s.second, nullptr); });
    auto up = ws_client_handshake(c.first, c.second, "127.0.0.1:1", "/");
    accept.join();
    WsPair w;
    w.client = std::make_unique<WsConnection>(WsRole::client, std::move(c.first), std::move(c.second),
                                              up ? up->leftover : "", 1 << 20, 1 << 20);
    w.server = std::make_unique<WsConnection>(WsRole::server, std::move(s.first), std::move(s.second), "",
                                              1 << 20, 1 << 20);
    return w;
}

// A failed assertion here ends only this helper; the calling test goes on.
void send(WsConnection& ws, const ServerMessage& m) {
    ASSERT_TRUE(ws.send_binary(*encode_server_message(m)));
}

TEST(RelayAnswers, PongsAreSkippedAndOnlyTheServicesReplyAnswers) {
    WsPair w = upgraded();
    send(*w.server, server::Pong{});
    ASSERT_TRUE(w.server->send_ping("p"));
    send(*w.server, server::Library{library_reply::Unchanged{4}});
    auto reply = read_library_reply(*w.client, 1 << 20);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(std::get<library_reply::Unchanged>(*reply).version, 4u);

    // An Admin message belongs to another service, so the library reader rejects it instead of
    // skipping it as it did the Pong.
    send(*w.server, server::Admin{manage_reply::Done{}});
    EXPECT_EQ(read_library_reply(*w.client, 1 << 20).error(),
              "the server sent something other than an answer");
    send(*w.server, server::Refused{"no such file"});
    EXPECT_EQ(read_manage_reply(*w.client, 1 << 20).error(), "the server refused: no such file");
    // One byte is too short for a whole message, so decoding runs out of input. The error is
    // reported and the connection stays usable for the next step.
    ASSERT_TRUE(w.server->send_binary(std::string("\x01", 1)));
    EXPECT_EQ(read_directory_reply(*w.client, 1 << 20).error(),
              "the server sent a message this version can't read (can't decode: Hit the end of buffer, "
              "expected more "
              "data)");
    ASSERT_TRUE(w.server->send_text("hello"));
    EXPECT_EQ(read_directory_reply(*w.client, 1 << 20).error(), "the server sent a text message");
    // With an empty reason the error is the bare text; the next test shows a reason following a
    // colon.
    ASSERT_TRUE(w.server->send_close(1000, ""));
    EXPECT_EQ(read_manage_reply(*w.client, 1 << 20).error(), "the server closed the connection");
    // Once closed, nothing more is read.
    EXPECT_TRUE(read_manage_reply(*w.client, 1 << 20).error().starts_with("no answer from the server ("));
}

TEST(RelayAnswers, ACloseWithAReasonSaysIt) {
    WsPair w = upgraded();
    ASSERT_TRUE(w.server->send_close(1008, "too many connections"));
    EXPECT_EQ(read_manage_reply(*w.client, 1 << 20).error(),
              "the server closed the connection: too many connections");
}

}  // namespace
}  // namespace brendosta::collab_net
