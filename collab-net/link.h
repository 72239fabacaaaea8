#pragma once
// The live network: the application's side of the engine's live link. Every operation runs on the
// thread that owns the engine's session and returns at once; the network work runs on named threads
// that hand everything back through per-session event queues, which the engine drains once per frame.
// Dropping the network ends every session it still holds, in ascending id order, and joins its threads.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "collab-net/guest.h"
#include "collab-net/workers.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

inline constexpr std::size_t kSessionEventCapacity = 10'000;
inline constexpr std::string_view kEventsLogTarget = "brendosta_collab_net::inbox";

// One session's events on their way to the engine, and the latest presence of each peer.
class SessionEvents {
  public:
    SessionEvents(std::function<void()> wake, std::size_t capacity = kSessionEventCapacity);
    void push(engine::LiveEvent event);
    void set_presence(std::uint32_t client, engine::Presence presence);
    // The queued events in arrival order, then one presence per client in ascending client order.
    std::vector<engine::LiveEvent> drain();
    // The outbox of a guest connection that feeds this queue.
    GuestOutbox outbox(std::shared_ptr<SessionEvents> self);

  private:
    std::mutex lock_;
    std::deque<engine::LiveEvent> queue_;
    std::map<std::uint32_t, engine::Presence> presences_;
    std::function<void()> wake_;
    std::size_t capacity_;
};

class LiveNetwork final : public engine::LiveLink {
  public:
    explicit LiveNetwork(std::function<void()> wake, NetSettings settings = {});
    ~LiveNetwork() override;
    LiveNetwork(const LiveNetwork&) = delete;
    LiveNetwork& operator=(const LiveNetwork&) = delete;

    // Applied to every new guest configuration (tests shorten delays and time-outs with it).
    std::function<void(GuestConfig&)> configure_guest;
    // How join codes are looked up (tests answer without a server).
    CodeResolver resolve = resolve_code;

    bool can_host() override;
    tl::expected<engine::ConnectionInfo, std::string> host(std::uint64_t session,
                                                           engine::HostRequest request) override;
    engine::LinkResult join(std::uint64_t session, std::string target, std::string name,
                            std::optional<engine::ResumePoint> resume) override;
    engine::LinkResult publish(std::uint64_t session, engine::PublishRequest request) override;
    engine::LinkResult fetch_team_libraries(std::vector<engine::LibraryFetchItem> items) override;
    engine::ServerAnswer run_request(engine::ServerRequest request) override;
    bool start_request(std::uint64_t tag, engine::ServerRequest request) override;
    engine::LinkResult remove_person(std::uint64_t session, std::uint32_t client) override;
    void end_session(std::uint64_t session) override;
    void send_presence(std::uint64_t session, const engine::Presence& presence) override;
    void send_to_session(std::uint64_t session, collab::ClientMessage message) override;
    std::vector<engine::KeyedLiveEvent> poll_live_events() override;

    const NetSettings& settings() const { return settings_; }
    // Ends every session, in ascending id order; the first step of dropping the network.
    void shutdown_live_sessions();

  private:
    struct Joined {
        GuestSender commands;
        std::shared_ptr<SessionEvents> events;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    GuestConfig new_guest_config(const ServerAddress& server, std::string file, std::string token,
                                 std::optional<std::string> code, std::string name,
                                 std::optional<Resume> resume) const;
    // Starts a named thread; false with the system's text when it can't.
    tl::expected<void, std::string> start_worker(std::string_view name, std::function<void()> body);
    void reap_workers();
    void put_session(std::uint64_t id, Joined handle);
    static void stop_session_handle(Joined& handle);

    NetSettings settings_;
    std::function<void()> wake_;
    std::map<std::uint64_t, Joined> sessions_;
    std::shared_ptr<SessionEvents> own_;
    std::shared_ptr<std::atomic<bool>> fetching_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Worker> workers_;
};

// The engine's resume point on the wire.
Resume wire_resume(const engine::ResumePoint& r);

}  // namespace brendosta::collab_net
