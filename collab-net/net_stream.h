#pragma once
// One half of a live-session connection, and the host's accounting of the bytes its connections have
// sent but not yet finished into a message. A connection is split into a reading and a writing half that
// share one writer (a lock and a socket handle) and, on a secure connection, one TLS session. On the host
// each reading half carries a `ReadAccount`: a read that takes an address group over its limit fails,
// and one that takes the whole host over its limit disconnects the connections holding the most
// unfinished bytes, one by one, until the host is back under it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "collab-net/hub_log.h"
#include "collab-net/tls.h"
#include "platform/ip_address.h"
#include "platform/tcp.h"

namespace brendosta::collab_net {

using Counter = std::shared_ptr<std::atomic<std::uint64_t>>;
using Flag = std::shared_ptr<std::atomic<bool>>;

inline constexpr std::uint64_t kNoReadLimit = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::string_view kBusyText = "the server is busy reading from others: try again in a moment";

// The live network's settings, built once at start-up and copied into every hub and guest connection:
// time-outs, message limits and the flow limits of a hub. The byte budgets that could otherwise hold
// gigabytes (64 connections of 64 MiB messages) have finite defaults.
struct NetSettings {
    std::chrono::milliseconds read_timeout{
        10'000};  // a new socket's receive time-out, and the deadline of its whole head and opening
    std::chrono::milliseconds session_read_timeout{45'000};  // after a hello or management opening
    std::chrono::milliseconds ping_interval{15'000};         // a guest pings after this much silence
    std::chrono::milliseconds write_timeout{10'000};
    std::chrono::milliseconds request_read_timeout{45'000};  // after any other opening
    std::uint64_t max_connections = 64;  // sessions past the upgrade and the opening message
    // Connections still in the head or the opening: apart from the sessions, so that strangers who never
    // finish keep no one out; when full, the oldest (of the address, or of all) makes room.
    std::uint64_t max_handshakes = 64;
    std::uint64_t max_handshakes_per_address = 8;
    std::uint64_t max_message_bytes = 64u << 20;          // what the host takes after a connection's first
    std::uint64_t max_opening_message_bytes = 64u << 10;  // a connection's first message
    std::uint64_t max_join_message_bytes = std::uint64_t{1} << 30;  // what a guest takes until it has joined
    double message_rate = 100.0;                                    // messages per second a connection earns
    double message_burst = 400.0;
    std::uint64_t writer_queue_length = 1024;       // at least 4 are used
    std::uint64_t max_connections_per_address = 0;  // 0: no limit
    std::uint64_t max_queued_bytes_per_connection = std::uint64_t{160} << 20;
    std::uint64_t max_queued_bytes_per_address = std::uint64_t{512} << 20;
    std::uint64_t max_queued_bytes_total = std::uint64_t{1} << 30;
    std::uint64_t group_read_limit = std::uint64_t{128} << 20;   // bytes being read from one address group
    std::uint64_t total_read_limit = std::uint64_t{256} << 20;   // bytes being read from everyone
    std::uint64_t max_pending_bytes = std::uint64_t{256} << 20;  // handed to the hub thread, not yet taken
    std::uint64_t max_browse_message_bytes = 64u << 10;  // after a plug-in directory opening without a key
    std::uint64_t reserved_session_connections = 0;      // kept free for hellos and management openings
    std::optional<platform::IpAddress> trusted_proxy;    // believed on X-Forwarded-For
    bool operator==(const NetSettings&) const = default;
};
using HubLimits = NetSettings;

// What one connection holds for others that may need to shed it.
struct ConnEntry {
    Counter pending;
    Counter group;
    Flag shed;
    platform::TcpStream socket;  // its own handle, closed with the entry
};

struct ConnTable {
    std::mutex lock;
    std::unordered_map<std::uint64_t, ConnEntry> entries;
    LogSink log;  // where the shed lines go: the host's log
};

// The accounting of one host-side reading half; gives its bytes back when dropped.
class ReadAccount {
  public:
    ReadAccount() = default;
    ReadAccount(ReadAccount&& other) noexcept { *this = std::move(other); }
    ReadAccount& operator=(ReadAccount&& other) noexcept;
    ~ReadAccount() { release(); }

    std::uint64_t id() const { return id_; }
    std::uint64_t pending() const { return pending_ ? pending_->load() : 0; }
    bool shed() const { return shed_ && shed_->load(); }
    // After a complete message: its bytes are no longer unfinished.
    void message_done();

  private:
    friend ReadAccount register_read_account(std::uint64_t, const platform::TcpStream&,
                                             std::shared_ptr<ConnTable>, Counter, Counter, std::uint64_t,
                                             std::uint64_t);
    friend IoResult<std::size_t> account_read(ReadAccount&, std::size_t);
    void release();

    Counter pending_;
    Flag shed_;
    Counter group_;
    Counter total_;
    std::shared_ptr<ConnTable> table_;
    std::uint64_t id_ = 0;
    std::uint64_t group_limit_ = kNoReadLimit;
    std::uint64_t total_limit_ = kNoReadLimit;
};

inline Counter new_counter() {
    return std::make_shared<std::atomic<std::uint64_t>>(0);
}

// Called for the reading half of an accepted connection once its group is chosen. A socket that can't
// be duplicated leaves the connection counted but never shed by another.
ReadAccount register_read_account(std::uint64_t id, const platform::TcpStream& socket,
                                  std::shared_ptr<ConnTable> table, Counter group, Counter total,
                                  std::uint64_t group_limit, std::uint64_t total_limit);
// Counts `n` freshly read bytes: the count, or the busy error (which may first shed others).
IoResult<std::size_t> account_read(ReadAccount& account, std::size_t n);

struct NetStream {
    platform::TcpStream socket;  // this half's own handle
    std::shared_ptr<SharedWriter> writer;
    std::shared_ptr<TlsSession> tls;
    std::optional<ReadAccount> account;
};

// The reading and the writing half of one connection (with its TLS session, if any).
tl::expected<std::pair<NetStream, NetStream>, platform::OsError> split_connection(
    platform::TcpStream socket, std::shared_ptr<TlsSession> tls);

IoResult<std::size_t> net_read_shed(NetStream& stream, char* buffer, std::size_t size);
// Every byte or a failure; the writer lock keeps one write's bytes together.
IoResult<std::size_t> net_write(NetStream& stream, std::string_view bytes);
// The same for bytes in two parts, sent as if joined.
IoResult<std::size_t> net_write(NetStream& stream, std::string_view first, std::string_view second);

}  // namespace brendosta::collab_net
