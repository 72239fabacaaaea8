#include "platform/socket_owner.h"

#include <gtest/gtest.h>

#include <thread>

namespace brendosta::platform {
namespace {

constexpr std::string_view kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
    "   1: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n"
    "   2: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 3 1\n";

TEST(SocketOwner, FindsTheLineOfTheExactPair) {
    const Ipv4End server{0x7F000001, 8080}, client{0x7F000001, 50000};
    EXPECT_EQ(tcp_socket_owner(kTable, client, server), uid_t{1001});
    EXPECT_EQ(tcp_socket_owner(kTable, server, client), uid_t{1000});
    // The listening socket's line does not stand for a connection.
    EXPECT_EQ(tcp_socket_owner(kTable, client, Ipv4End{0x7F000001, 8081}), std::nullopt);
    EXPECT_EQ(tcp_socket_owner("", client, server), std::nullopt);
    EXPECT_EQ(tcp_socket_owner("header\n   1: garbage\n", client, server), std::nullopt);
}

TEST(SocketOwner, OurOwnConnectionIsOurs) {
    auto listener = TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener);
    auto address = resolve_tcp_address("127.0.0.1:" + std::to_string(listener->port()));
    ASSERT_TRUE(address && !address->empty());
    auto client = TcpStream::connect(address->front(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(client);
    auto accepted = listener->accept();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(loopback_peer_uid(*accepted), current_user_id());
}

}  // namespace
}  // namespace brendosta::platform
