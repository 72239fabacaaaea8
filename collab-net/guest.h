#pragma once
// The guest connection: the link a joined live session keeps to its host or relay server. It runs on
// its own thread ("live-guest") with a reader beside it ("live-guest-read"); the engine talks to it only
// through its command channel and learns what happened only through its outbox. A connection that drops
// after the host welcomed it reconnects with a growing delay and resumes the session where it left off.
// The clock is the caller's, so pings, presence pacing and reconnect delays can be driven in tests.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "collab-net/address.h"
#include "collab-net/net_stream.h"
#include "collab-net/relay.h"
#include "collab-net/wire.h"
#include "collab-net/ws_frames.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

inline constexpr std::string_view kJoinLogTarget = "brendosta_collab_net::join";
inline constexpr std::size_t kMaxGuestPeers = engine::kMaxLivePeers;

// What a guest connection starts with (the join and publish threads call it their guest settings).
struct GuestConfig {
    std::optional<Resume> initial_resume;  // a recovered online file joined again
    ServerAddress server;
    std::string file;
    std::string token;
    std::string display_name;
    std::optional<std::string> code;           // resolved into file and token before connecting
    std::optional<std::uint64_t> stated_size;  // the invite's `size`: the welcome it may be
    NetSettings settings;
    std::chrono::milliseconds connect_timeout = kConnectTimeout;
    std::chrono::milliseconds reconnect_base{500};
    std::chrono::milliseconds reconnect_cap{10'000};
    std::uint32_t reconnect_attempts = 12;
    bool operator==(const GuestConfig&) const = default;
};

// How one connection ended.
struct EndReason {
    enum class Kind : std::uint8_t { lost, denied, ended_by_host, fatal, left };
    Kind kind = Kind::lost;
    std::string text;
    bool operator==(const EndReason&) const = default;
};

namespace guest {
struct UpdatePresence {
    Presence presence;
};
struct Send {
    ClientMessage message;
};
struct Leave {};
struct Welcomed {
    std::uint32_t connection = 0;
};
struct ReaderEnded {
    std::uint32_t connection = 0;
    EndReason reason;
};
}  // namespace guest
using GuestCommand =
    std::variant<guest::UpdatePresence, guest::Send, guest::Leave, guest::Welcomed, guest::ReaderEnded>;

// The time of the guest's threads. The real one waits on the channel's condition; a test's one moves
// only when told to.
using GuestTime = std::chrono::steady_clock::time_point;
class GuestClock {
  public:
    virtual ~GuestClock() = default;
    virtual GuestTime now() = 0;
    // Waits for a notification, at most until `deadline` (a fake clock returns early and is asked again).
    virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      GuestTime deadline) = 0;
};
GuestClock& real_guest_clock();

struct GuestChannelState {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<GuestCommand> queue;
    std::size_t senders = 0;
    bool receiver_gone = false;
};

// The sending end; the channel closes when the last sender is gone.
class GuestSender {
  public:
    GuestSender() = default;
    explicit GuestSender(std::shared_ptr<GuestChannelState> state);
    GuestSender(const GuestSender& other) : GuestSender(other.state_) {}
    GuestSender(GuestSender&& other) noexcept : state_(std::move(other.state_)) {}
    GuestSender& operator=(GuestSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~GuestSender();
    // False once the receiver is gone.
    bool send(GuestCommand command) const;

  private:
    std::shared_ptr<GuestChannelState> state_;
};

class GuestReceiver {
  public:
    struct TimedOut {};
    struct Closed {};
    using Received = std::variant<GuestCommand, TimedOut, Closed>;

    GuestReceiver();
    ~GuestReceiver();
    GuestReceiver(GuestReceiver&&) noexcept = default;
    GuestSender sender() const { return GuestSender(state_); }
    Received receive(GuestClock& clock, GuestTime deadline);
    // Without waiting: what is queued now, and whether every sender is gone.
    std::vector<GuestCommand> take_queued(bool& closed);
    // Back at the front of the queue, in their order.
    void put_back(std::vector<GuestCommand> commands);

  private:
    std::shared_ptr<GuestChannelState> state_;
};

// Where the guest's threads hand what they learn: events for the engine, peers' presences (only the
// latest per client counts), and the welcomes, changes and rejects for the document side.
struct GuestOutbox {
    std::function<void(engine::LiveEvent)> push;
    std::function<void(std::uint32_t, const Presence&)> presence;
    std::function<void(ServerMessage)> changes;
};

// The resume point both threads share for the whole life of a guest connection.
struct SharedResume {
    std::mutex lock;
    std::optional<Resume> point;
    std::optional<Resume> get() {
        std::lock_guard<std::mutex> g(lock);
        return point;
    }
};

// What one reader knows of its connection.
struct ReaderState {
    std::vector<Peer> peers;
    std::optional<engine::ConnectionInfo> own;
    std::uint32_t own_id = 0;
};

// One decoded message of the host: none to go on, else why reading ends.
std::optional<EndReason> guest_on_message(ServerMessage message, const GuestConfig& config,
                                          GuestOutbox& outbox, ReaderState& state, SharedResume& resume,
                                          const GuestSender& commands, std::uint32_t connection);
EndReason close_frame_reason(std::uint16_t code, std::string_view reason);
// What a guest reads until it has joined: four times the size its invite stated (at least
// `kMinWelcomeLimit`), never past the settings' limit; the settings' limit without a stated size.
inline constexpr std::uint64_t kMinWelcomeLimit = std::uint64_t{16} << 20;
std::uint64_t welcome_limit(const GuestConfig& config);
std::string join_size_limit_text(std::uint64_t limit);
// Reads until the connection ends, then tells the writer why.
void guest_reader(WsConnection& ws, std::uint32_t connection, const GuestConfig& config, GuestOutbox& outbox,
                  GuestSender commands, SharedResume& resume);

ClientMessage build_join_message(const GuestConfig& config, const std::optional<Resume>& resume);
std::chrono::milliseconds reconnect_delay(std::uint32_t attempt, std::chrono::milliseconds base,
                                          std::chrono::milliseconds cap);

// What follows the end of a connection: an event that ends the guest, a reconnect after a delay, or
// nothing. A reconnect counts the attempt and reports it.
struct EndDecision {
    std::optional<engine::LiveEvent> event;
    std::optional<std::chrono::milliseconds> reconnect;
};
EndDecision end_decision(const EndReason& reason, bool ever_welcomed, std::uint32_t& attempts,
                         const GuestConfig& config, GuestOutbox& outbox);

// The body of the "live-guest" thread once file and token are known; returns when the session is over.
// `announced`: the thread reported connecting already (while it resolved a join code).
void guest_connect(const GuestConfig& config, GuestOutbox& outbox, GuestReceiver& commands,
                   GuestClock& clock = real_guest_clock(), bool announced = false);

}  // namespace brendosta::collab_net
