// The connection writer over a loopback connection, read back by our own WebSocket client.

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "collab-net/hub_channel.h"
#include "collab-net/hub_connection.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;

struct Pair {
    std::unique_ptr<WsConnection> server;
    std::unique_ptr<WsConnection> client;
    platform::TcpStream server_socket;
};

Pair connected_pair() {
    auto listener = platform::TcpListener::bind_loopback(0);
    EXPECT_TRUE(listener);
    auto c = platform::TcpStream::connect(
        platform::socket_address(*platform::parse_ip_address("127.0.0.1"), listener->port()), 2s);
    auto s = listener->accept();
    EXPECT_TRUE(c && s);
    for (platform::TcpStream* x : {&*c, &*s}) {
        (void)x->set_receive_timeout(5s);
        (void)x->set_send_timeout(5s);
    }
    Pair p;
    p.server_socket = std::move(*s->duplicate());
    auto sh = split_connection(std::move(*s), nullptr);
    auto ch = split_connection(std::move(*c), nullptr);
    p.server = std::make_unique<WsConnection>(WsRole::server, std::move(sh->first), std::move(sh->second), "",
                                              1 << 20, 1 << 20);
    p.client = std::make_unique<WsConnection>(WsRole::client, std::move(ch->first), std::move(ch->second), "",
                                              1 << 20, 1 << 20);
    return p;
}

TEST(HubWriter, FramesInOrderThenTheCloseAndNothingAfterIt) {
    Pair p = connected_pair();
    auto queue = std::make_shared<WriterQueue>(16);
    auto sender = std::make_optional<WriterSender>(queue);
    const auto frame = [&](std::string text) { return QueuedFrame{FrameRef(std::move(text)), {}}; };
    sender->push(frame("one"));
    sender->push(frame("two"));
    sender->push(CloseInstruction{kClosePolicy, "go away"}, true);
    sender->push(frame("three"));
    EXPECT_EQ(queue->queued_bytes(), 11u);
    std::thread writer([&] { connection_writer(*p.server, queue, std::move(*p.server_socket.duplicate())); });
    std::vector<std::string> got;
    for (;;) {
        auto m = p.client->read();
        ASSERT_TRUE(m);
        if (m->kind == WsMessage::Kind::close) {
            EXPECT_EQ(m->code, kClosePolicy);
            EXPECT_EQ(m->data, "go away");
            break;
        }
        got.push_back(m->data);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
    const auto start = std::chrono::steady_clock::now();
    sender.reset();  // the queue closes: the writer ends without waiting out its 2 s
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(queue->queued_bytes(), 0u);  // the discarded frame's bytes were given back
}

TEST(HubWriter, AClosedQueueIsANormalClose) {
    Pair p = connected_pair();
    auto queue = std::make_shared<WriterQueue>(16);
    { WriterSender gone(queue); }
    std::thread writer([&] { connection_writer(*p.server, queue, std::move(*p.server_socket.duplicate())); });
    auto m = p.client->read();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, WsMessage::Kind::close);
    EXPECT_EQ(m->code, kCloseNormal);
    EXPECT_EQ(m->data, "");
    writer.join();
    EXPECT_EQ(queue->push(CloseInstruction{}, true), WriterQueue::Push::gone);
}

// The hand-over of a new connection to the session loop: a failed socket duplicate hands nothing over; a
// running loop gets the event, whose shut-down ends the connection; an ended loop drops the event and
// with it the duplicate, so that closing our own handle closes the connection.
TEST(HubHandOver, TheEventReachesARunningLoopOnlyAndAnEndedOneClosesTheDuplicate) {
    enum class Loop : std::uint8_t { running, ended };
    struct Case {
        const char* name;
        bool duplicated;
        Loop loop;
        bool handed;
    };
    const Case cases[] = {
        {"no duplicate", false, Loop::running, false},
        {"running", true, Loop::running, true},
        {"ended", true, Loop::ended, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = platform::TcpListener::bind_loopback(0);
        ASSERT_TRUE(listener);
        auto client = platform::TcpStream::connect(
            platform::socket_address(*platform::parse_ip_address("127.0.0.1"), listener->port()), 2s);
        auto server = listener->accept();
        ASSERT_TRUE(client && server);
        ASSERT_TRUE(client->set_receive_timeout(5s));

        auto channel = std::make_shared<HubChannel>();
        HubSender events(channel);
        if (c.loop == Loop::ended) channel->close_receiver();
        ConnectionLink link;
        link.address = *platform::parse_ip_address("203.0.113.9");
        platform::OsResult<platform::TcpStream> duplicate =
            c.duplicated ? server->duplicate() : tl::unexpected(platform::OsError{EMFILE, "too many files"});
        EXPECT_EQ(hand_over_connection(std::move(duplicate), link, 41, client::Ping{}, 2, events), c.handed);

        auto [wait, event] = channel->receive(HubClock::now());
        if (!c.handed) {
            EXPECT_FALSE(event);
            // Only our own handle is left: closing it ends the connection for the peer.
            *server = platform::TcpStream();
            char byte = 0;
            auto n = client->receive(&byte, 1);
            ASSERT_TRUE(n);
            EXPECT_EQ(*n, 0u);
            continue;
        }
        ASSERT_EQ(wait, HubChannel::Wait::event);
        auto* connected = std::get_if<hub_event::Connected>(&*event);
        ASSERT_TRUE(connected);
        EXPECT_EQ(connected->id, 41u);
        EXPECT_EQ(connected->size, 2u);
        EXPECT_TRUE(std::holds_alternative<client::Ping>(connected->message));
        EXPECT_EQ(connected->link.address, link.address);
        // The loop drops the connection through the event's duplicate while our handle stays open.
        ASSERT_TRUE(connected->link.shutdown);
        connected->link.shutdown();
        char byte = 0;
        auto n = client->receive(&byte, 1);
        ASSERT_TRUE(n);
        EXPECT_EQ(*n, 0u);
    }
}

}  // namespace
}  // namespace brendosta::collab_net
