#include "collab-net/net_stream.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;

// Both ends of a loopback connection, each with a bounded receive.
struct Link {
    platform::TcpStream client;
    platform::TcpStream server;
};

Link link(platform::TcpListener& listener) {
    auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(listener.port()));
    Link l;
    l.client = std::move(*platform::TcpStream::connect(addresses->front(), 2s));
    l.server = std::move(*listener.accept());
    (void)l.client.set_receive_timeout(2s);
    (void)l.server.set_receive_timeout(2s);
    return l;
}

class Shedding : public ::testing::Test {
  protected:
    void SetUp() override { listener_ = std::move(*platform::TcpListener::bind_loopback(0)); }

    // A host-side reading half with an account in one group of the host.
    NetStream accounted(std::uint64_t id, std::uint64_t group_limit, std::uint64_t total_limit) {
        links_.push_back(link(listener_));
        auto halves = split_connection(std::move(links_.back().server), nullptr);
        NetStream reading = std::move(halves->first);
        reading.account =
            register_read_account(id, reading.socket, table_, group_, total_, group_limit, total_limit);
        return reading;
    }

    platform::TcpListener listener_;
    std::vector<Link> links_;
    std::shared_ptr<ConnTable> table_ = std::make_shared<ConnTable>();
    Counter group_ = new_counter();
    Counter total_ = new_counter();
};

TEST_F(Shedding, DefaultLimitsNeverRefuseAndMessagesGiveTheirBytesBack) {
    NetStream r = accounted(1, kNoReadLimit, kNoReadLimit);
    const std::string bytes(100'000, 'x');
    ASSERT_TRUE(links_[0].client.send_all(bytes));
    std::string buffer(8192, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        auto n = net_read_shed(r, buffer.data(), buffer.size());
        ASSERT_TRUE(n) << n.error().text;
        got += *n;
    }
    EXPECT_EQ(r.account->pending(), bytes.size());
    EXPECT_EQ(total_->load(), bytes.size());
    r.account->message_done();
    EXPECT_EQ(group_->load(), 0u);
    EXPECT_EQ(total_->load(), 0u);
    ASSERT_TRUE(account_read(*r.account, kNoReadLimit));  // sums saturate instead of wrapping
    ASSERT_TRUE(account_read(*r.account, 5));
}

TEST_F(Shedding, TheLargestIsShedOneByOneUntilTheTotalFits) {
    std::vector<std::string> lines;
    table_->log = [&](base::LogLevel level, std::string_view target, std::string_view line) {
        EXPECT_EQ(level, base::LogLevel::Info);
        EXPECT_EQ(target, "brendosta_collab_net::net");
        lines.emplace_back(line);
    };
    // a and b read under no total limit; c's limit is 3.
    NetStream a = accounted(1, kNoReadLimit, kNoReadLimit);
    NetStream b = accounted(2, kNoReadLimit, kNoReadLimit);
    NetStream c = accounted(3, kNoReadLimit, 3);
    ASSERT_TRUE(account_read(*a.account, 6));
    ASSERT_TRUE(account_read(*b.account, 5));

    // c's read takes the total to 12 of 3: a goes (6 left), then b (1 left), and the read succeeds.
    auto n = account_read(*c.account, 1);
    ASSERT_TRUE(n) << n.error().text;
    EXPECT_TRUE(a.account->shed());
    EXPECT_TRUE(b.account->shed());
    EXPECT_FALSE(c.account->shed());
    EXPECT_EQ(total_->load(), 1u);
    EXPECT_EQ(group_->load(), 1u);
    // One line for each connection shed, in the order they went.
    EXPECT_EQ(lines, (std::vector<std::string>{"event=shed conn=1 reason=reading_bytes",
                                               "event=shed conn=2 reason=reading_bytes"}));
    // A shed connection's reader wakes to the end of its stream, which reads as busy, as does any later read.
    char byte = 0;
    auto shed_read = net_read_shed(a, &byte, 1);
    ASSERT_FALSE(shed_read);
    EXPECT_EQ(shed_read.error().text, kBusyText);
    EXPECT_EQ(shed_read.error().kind, IoError::Kind::other);
}

TEST_F(Shedding, TheLargestHolderIsRefusedRatherThanShedding) {
    NetStream a = accounted(1, kNoReadLimit, 10);
    NetStream b = accounted(2, kNoReadLimit, 10);
    ASSERT_TRUE(account_read(*a.account, 4));
    bool logged = false;
    table_->log = [&](base::LogLevel, std::string_view, std::string_view) { logged = true; };
    auto n = account_read(*b.account, 8);  // 12 of 10, and b holds the most
    ASSERT_FALSE(n);
    EXPECT_FALSE(logged);
    EXPECT_EQ(n.error().text, kBusyText);
    EXPECT_FALSE(a.account->shed());
    EXPECT_FALSE(b.account->shed());

    // When every other holds nothing, the read that crosses the limit fails too.
    a.account->message_done();
    b.account->message_done();
    EXPECT_FALSE(account_read(*a.account, 11));
    EXPECT_FALSE(b.account->shed());
}

TEST_F(Shedding, AGroupOverItsLimitFailsAndKeepsItsCountUntilReleased) {
    std::optional<NetStream> a = accounted(1, 10, kNoReadLimit);
    EXPECT_TRUE(account_read(*a->account, 10));
    EXPECT_FALSE(account_read(*a->account, 1));
    EXPECT_EQ(group_->load(), 11u);
    EXPECT_EQ(table_->entries.size(), 1u);
    a.reset();
    EXPECT_EQ(group_->load(), 0u);
    EXPECT_EQ(total_->load(), 0u);
    EXPECT_TRUE(table_->entries.empty());
}

TEST(NetStream, HalvesWriteWholeMessagesAndReadWithoutTheWriterLock) {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    Link l = link(listener);
    auto halves = split_connection(std::move(l.server), nullptr);
    ASSERT_TRUE(halves);
    NetStream& reading = halves->first;
    NetStream& writing = halves->second;
    // A reader waiting for data holds no lock the writer needs.
    std::string got;
    std::thread reader([&] {
        char buffer[16];
        auto n = net_read_shed(reading, buffer, sizeof buffer);
        if (n) got.assign(buffer, *n);
    });
    std::this_thread::sleep_for(20ms);
    const std::string big(1 << 20, 'w');
    std::thread sink([&] {
        std::string buffer(65536, '\0');
        std::size_t total = 0;
        while (total < big.size()) {
            auto n = l.client.receive(buffer.data(), buffer.size());
            if (!n || *n == 0) break;
            total += *n;
        }
        (void)l.client.send_all("ok");
    });
    auto sent = net_write(writing, big);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, big.size());
    sink.join();
    reader.join();
    EXPECT_EQ(got, "ok");
    EXPECT_EQ(*net_write(writing, ""), 0u);
}

}  // namespace
}  // namespace brendosta::collab_net
