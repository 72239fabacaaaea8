/*
 * Runs the socket wrappers over the loopback interface against real kernel sockets. The TCP tests
 * let the system choose a port, read it back from the listener and connect to it in the same
 * thread, which works because the kernel completes a connection before it is accepted. The UDP
 * test uses a connected socket just to learn the local address.
 */
#include "platform/tcp.h"
#include "platform/udp.h"

#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>

namespace brendosta::platform {
namespace {

using namespace std::chrono_literals;

TEST(Tcp, DuplicatesShareTheConnectionAndWaitWithoutTaking) {
    auto listener = TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener);
    auto addresses = resolve_tcp_address("127.0.0.1:" + std::to_string(listener->port()));
    auto client = TcpStream::connect(addresses->front(), 2s);
    ASSERT_TRUE(client);
    auto server = listener->accept();
    ASSERT_TRUE(server);
    (void)server->set_receive_timeout(2s);
    auto reader = server->duplicate();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(client->send_all("abc"));
    auto ready = reader->wait_readable();
    ASSERT_TRUE(ready);
    // Three bytes are waiting, but the wait peeks at one and reports that.
    EXPECT_EQ(*ready, 1u);
    char buffer[8];
    auto n = server->receive(buffer, sizeof buffer);  // the peeked byte is still there
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(buffer, *n), "abc");
    // A shutdown through one handle ends the other's wait.
    std::thread waiting([&] { EXPECT_EQ(reader->wait_readable().value_or(99), 0u); });
    // Lets the thread settle into its wait. The shutdown acts on the connection that both handles
    // share, so the wait ends with 0, the end of the stream; an error would become 99 and fail the
    // check.
    std::this_thread::sleep_for(20ms);
    server->shutdown();
    waiting.join();
    // A send to a peer that has gone fails instead of raising SIGPIPE.
    client->close();
    std::this_thread::sleep_for(20ms);
    // A send may succeed by just filling the socket's buffer, so up to 50 blocks of 64 KiB are
    // tried until one fails.
    bool failed = false;
    for (int i = 0; i < 50 && !failed; ++i)
        failed = !reader->send_all(std::string(65536, 'x'));
    EXPECT_TRUE(failed);
}

TEST(Tcp, ListensOnAnAddressOfItsOwn) {
    SocketAddress any;
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&any.storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    // The length is that of the IPv6 structure inside, not of the larger storage around it.
    any.length = sizeof(sockaddr_in6);
    any.family = AF_INET6;
    auto listener = TcpListener::bind(any);
    if (!listener) GTEST_SKIP() << "no IPv6 loopback: " << listener.error().message;
    ASSERT_NE(listener->port(), 0);
    auto addresses = resolve_tcp_address("[::1]:" + std::to_string(listener->port()));
    ASSERT_TRUE(addresses && !addresses->empty());
    auto client = TcpStream::connect(addresses->front(), 2s);
    ASSERT_TRUE(client) << client.error().message;
    EXPECT_TRUE(listener->accept());
}

TEST(Udp, AConnectedSocketNamesTheLocalEndOfTheRoute) {
    auto target = resolve_tcp_address("127.0.0.1:9");  // nothing is sent: connecting only picks the route
    ASSERT_TRUE(target && !target->empty());
    auto udp = UdpSocket::connect(target->front());
    ASSERT_TRUE(udp) << udp.error().message;
    auto local = udp->local_address();
    ASSERT_TRUE(local);
    // The address is stored in network byte order and INADDR_LOOPBACK is in host order, hence
    // ntohl. The port is only compared with zero, which is the same in both orders.
    const auto* in = reinterpret_cast<const sockaddr_in*>(&local->storage);
    EXPECT_EQ(local->family, AF_INET);
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_NE(in->sin_port, 0);
}

}  // namespace
}  // namespace brendosta::platform
