#pragma once
// One connection of the hub, from the accepted socket to its end: the health check answered without an
// upgrade, the WebSocket upgrade, the client's address (through a trusted proxy), the per-address limit,
// the writer thread, the opening message and its hand-over to the hub thread, and then the read loop
// with its message and signal rates. Every wait is bounded by the socket's time-outs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "collab-net/client_address.h"
#include "collab-net/hub_channel.h"
#include "collab-net/hub_queue.h"
#include "collab-net/net_stream.h"
#include "collab-net/ws_frames.h"
#include "platform/tcp.h"

namespace brendosta::collab_net {

inline constexpr std::size_t kHealthPeekBytes = 2048;
inline constexpr std::size_t kHealthRequestBytes = 16383;
inline constexpr std::string_view kHealthAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nCache-Control: no-store\r\n"
    "Connection: close\r\n\r\nok\n";
inline constexpr std::string_view kServerBusy = "the server is busy: try again in a moment";

// What the first bytes of a connection say: a health check, anything else, or not enough yet.
enum class Sniff : std::uint8_t { health, other, more };
Sniff sniff_health_check(std::string_view peeked, bool last_look);

// The address keys a client is counted under, broadest last (IPv4 /32; IPv6 /64, /56, /48).
struct AddressKey {
    GroupKey key;
    std::uint32_t weight = 1;
};
std::vector<AddressKey> address_keys(const platform::IpAddress& ip);
// How many connections one key allows; 0 per address: no limit.
std::uint64_t address_key_limit(const AddressKey& key, std::uint64_t per_address,
                                std::uint64_t max_connections);

// The byte counters of one client address: what waits in its writers and what is being read from it.
struct AddressCounters {
    Counter queued = new_counter();
    Counter reading = new_counter();
};

struct HubShared;
// Counts a new connection among those handshaking, shutting down the oldest one of its address (or of
// all) when their slots are full; `socket` is a handle of its own.
void admit_handshake(HubShared& shared, const HubLimits& limits, std::uint64_t id, platform::IpAddress ip,
                     platform::TcpStream socket);
// Takes it off that list (the connection upgraded, or ended).
void end_handshake(HubShared& shared, std::uint64_t id);

// What the accept thread, the connection threads and the hub share; held by reference count, so that
// nothing is freed under a thread that still runs.
struct Handshake {
    std::uint64_t id = 0;
    platform::IpAddress ip;
    platform::TcpStream socket;  // its own handle, shut down to make room
};
struct HubShared {
    std::atomic<std::uint64_t> active{0};    // connection threads
    std::atomic<std::uint64_t> sessions{0};  // of them, past the opening message
    std::mutex handshakes_lock;
    std::vector<Handshake> handshakes;  // oldest first
    Counter total_queued = new_counter();
    Counter total_reading = new_counter();
    std::shared_ptr<std::atomic<std::int64_t>> pending = std::make_shared<std::atomic<std::int64_t>>(0);
    std::shared_ptr<AddressTable> addresses = std::make_shared<AddressTable>();
    std::mutex counters_lock;
    std::unordered_map<GroupKey, std::shared_ptr<AddressCounters>, GroupKeyHash> counters;
    std::shared_ptr<ConnTable> reading_table = std::make_shared<ConnTable>();
    std::function<HubTime()> clock = [] { return HubClock::now(); };
    LogSink log;
};

// The result of reading one client message.
struct ReadMessage {
    ClientMessage message;
    std::uint64_t size = 0;
};
struct ReadEnd {};
struct ReadRefusal {
    std::string text;
};
using ReadOutcome = std::variant<ReadMessage, ReadEnd, ReadRefusal>;
ReadOutcome read_client_message(WsConnection& ws, std::uint64_t limit);
// "message too large: …" for a limit in bytes.
std::string too_large_text(std::uint64_t limit);

// The read loop's two token buckets.
struct TokenBucket {
    double capacity = 0;
    double rate = 0;  // per second
    double tokens = 0;
    HubTime last;
    void refill(HubTime now);
};
struct ReadRates {
    TokenBucket messages;
    TokenBucket signals;
    ReadRates(const HubLimits& limits, HubTime now);
};
enum class Admit : std::uint8_t { pass, too_many, drop_signal };
Admit admit_message(ReadRates& rates, bool signal, HubTime now);

// The writer thread's body: frames out in order; a close instruction, or the queue closing, ends it.
void connection_writer(WsConnection& ws, const std::shared_ptr<WriterQueue>& queue,
                       platform::TcpStream socket);

// The connection thread's body; closes the socket and lowers the active count before it returns.
// Gives the session loop its new-connection event: the outgoing handle (a further share of each part),
// the opening message and its size, and the socket duplicate the loop shuts down to drop the connection.
// False when the duplicate failed (the connection then closes without a reason) or the loop has ended.
bool hand_over_connection(platform::OsResult<platform::TcpStream> duplicate, const ConnectionLink& link,
                          std::uint64_t id, ClientMessage opening, std::uint64_t size,
                          const HubSender& events);

void hub_serve_connection(platform::TcpStream socket, std::uint64_t id, HubSender events, HubLimits limits,
                          std::shared_ptr<HubShared> shared);

}  // namespace brendosta::collab_net
