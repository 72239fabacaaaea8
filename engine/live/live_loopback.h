#pragma once
// Live sessions between sessions of one process: a hub that hosts sessions with the change model's host
// and hands each engine session a `LiveLink` endpoint of its own. What one endpoint sends is handled at
// once and reaches the others as events at their next poll. Invite links carry the session's token as a
// real host's do; there is no relay server, so publishing and server requests are refused.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collab/host_session.h"
#include "engine/live/live_link.h"

namespace brendosta::engine {

class LoopbackHub;

class LoopbackEndpoint final : public LiveLink {
  public:
    LoopbackEndpoint(std::shared_ptr<LoopbackHub> hub, std::uint32_t number)
        : hub_(std::move(hub)), number_(number) {}
    // Its sessions end with it: hosted ones for everyone, joined ones are left.
    ~LoopbackEndpoint() override;
    LoopbackEndpoint(const LoopbackEndpoint&) = delete;
    LoopbackEndpoint& operator=(const LoopbackEndpoint&) = delete;

    bool can_host() override { return true; }
    tl::expected<ConnectionInfo, std::string> host(std::uint64_t session, HostRequest request) override;
    LinkResult join(std::uint64_t session, std::string target, std::string name,
                    std::optional<ResumePoint> resume) override;
    LinkResult publish(std::uint64_t session, PublishRequest request) override;
    LinkResult fetch_team_libraries(std::vector<LibraryFetchItem> items) override;
    ServerAnswer run_request(ServerRequest request) override;
    bool start_request(std::uint64_t tag, ServerRequest request) override;
    LinkResult remove_person(std::uint64_t session, std::uint32_t client) override;
    void end_session(std::uint64_t session) override;
    void send_presence(std::uint64_t session, const Presence& presence) override;
    void send_to_session(std::uint64_t session, collab::ClientMessage message) override;
    std::vector<KeyedLiveEvent> poll_live_events() override;

    std::uint32_t number() const { return number_; }
    void deliver(std::uint64_t session, LiveEvent event) { inbox_.push_back({session, std::move(event)}); }

  private:
    std::shared_ptr<LoopbackHub> hub_;
    std::uint32_t number_;
    std::deque<KeyedLiveEvent> inbox_;
};

class LoopbackHub : public std::enable_shared_from_this<LoopbackHub> {
  public:
    // One endpoint per engine session.
    std::shared_ptr<LoopbackEndpoint> endpoint();

  private:
    friend class LoopbackEndpoint;
    struct Member {
        LoopbackEndpoint* endpoint = nullptr;
        std::uint64_t session = 0;  // the engine's id on that endpoint
        std::string name;
    };
    struct Hosted {
        collab::HostSession host;
        std::string file;
        std::string name;  // the file's name
        LoopbackEndpoint* owner = nullptr;
        std::uint64_t owner_session = 0;
        std::uint32_t owner_client = 0;
        std::map<std::uint32_t, Member> members;  // by client id
    };

    std::uint64_t hosted_of(const LoopbackEndpoint* ep, std::uint64_t session, std::uint32_t* client);
    tl::expected<std::uint32_t, std::string> admit(std::uint64_t hosted, LoopbackEndpoint* ep,
                                                   std::uint64_t session, std::string name);
    void route(std::uint64_t hosted, const std::vector<collab::OutgoingMessage>& out);
    void deliver_to(Hosted& h, std::uint32_t client, const collab::ServerMessage& m);
    void leave(std::uint64_t hosted, std::uint32_t client);
    void stop(std::uint64_t hosted, const std::string& reason);
    void forget(const LoopbackEndpoint* ep);

    std::map<std::uint64_t, Hosted> hosted_;  // by hosted-session number
    std::uint64_t next_hosted_ = 1;
    std::uint32_t next_endpoint_ = 1;
};

}  // namespace brendosta::engine
