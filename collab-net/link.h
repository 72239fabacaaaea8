#pragma once
// The live network: the application's side of the engine's live link. Every operation runs on the
// thread that owns the engine's session and returns at once; the network work runs on named threads
// that hand everything back through per-session event queues, which the engine drains once per frame.
// A session is hosted (this application's hub serves the file) or joined (a guest connection to another
// host or a relay server). Dropping the network ends every session it still holds, in ascending id order,
// and joins its threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "collab-net/guest.h"
#include "collab-net/hub_options.h"
#include "collab-net/hub_server.h"
#include "collab-net/inbox.h"
#include "collab-net/join.h"
#include "collab-net/workers.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

// The outbox of a guest connection that feeds a session's inbox.
GuestOutbox guest_outbox(std::shared_ptr<Inbox> inbox);

// One poll: the network's own inbox with id 0, then each session's in the order given (ascending id),
// every inbox left empty.
std::vector<engine::KeyedLiveEvent> take_live_events(
    Inbox& own, const std::vector<std::pair<std::uint64_t, Inbox*>>& sessions);

class LiveNetwork final : public engine::LiveLink {
  public:
    explicit LiveNetwork(LiveOptions options);
    // With the options' defaults.
    explicit LiveNetwork(Waker wake);
    ~LiveNetwork() override;
    LiveNetwork(const LiveNetwork&) = delete;
    LiveNetwork& operator=(const LiveNetwork&) = delete;

    // How join codes are looked up (tests answer without a server).
    CodeResolver resolve = resolve_code;
    // False where no frame loop takes the answers (the console, the MCP server): `start_request`
    // declines, so the engine runs each server request at once on its own thread.
    bool background_requests = true;
    // The machine's local-network address for sharing on the local network (tests pick their own).
    std::function<std::optional<platform::IpAddress>()> lan_address = [] { return local_network_address(); };
    // Where `host` listens when no port is asked for; taken, it gives way to one the system picks (tests
    // set one they hold).
    std::uint16_t default_port = kDefaultHostPort;
    // Where the hubs write their lines; the process log when empty.
    LogSink hub_log;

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

    const LiveOptions& options() const { return options_; }
    // Ends every session, in ascending id order; the first step of dropping the network.
    void shutdown_live_sessions();

  private:
    struct Joined {
        GuestSender commands;
    };
    struct Hosted {
        std::unique_ptr<Hub> hub;
        std::uint32_t host_client = 0;
    };
    struct SessionHandle {
        std::variant<Joined, Hosted> kind;
        std::shared_ptr<Inbox> inbox;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Starts a named thread; false with the system's text when it can't.
    tl::expected<void, std::string> start_worker(std::string_view name, std::function<void()> body);
    void reap_workers();
    void put_session(std::uint64_t id, SessionHandle handle);
    static void stop_session_handle(SessionHandle& handle);

    LiveOptions options_;
    std::map<std::uint64_t, SessionHandle> sessions_;
    std::vector<std::pair<std::uint64_t, Inbox*>> polled_;
    std::vector<Worker> workers_;
};

}  // namespace brendosta::collab_net
