#pragma once
// An in-process `LiveLink` that talks to nobody: it records every operation the engine asks for, answers
// with what its owner set, and hands back the events its owner queued. Tests, fuzz targets and
// benchmarks drive the engine's live-session side through it.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/live/live_link.h"

namespace brendosta::engine {

class FakeLiveLink final : public LiveLink {
  public:
    struct Join {
        std::uint64_t session = 0;
        std::string target;
        std::string name;
        std::optional<ResumePoint> resume;
    };

    // Answers.
    bool hosting = true;
    tl::expected<ConnectionInfo, std::string> host_answer = ConnectionInfo{.role = LiveRole::host};
    LinkResult join_answer{};
    LinkResult publish_answer{};
    LinkResult fetch_answer{};
    LinkResult remove_answer{};
    bool start_requests = false;  // false: every request runs at once
    // The answer of a request; none set gives an answer of its kind carrying an error text.
    std::function<ServerAnswer(const ServerRequest&)> answer;

    // What the engine asked for, in order.
    std::vector<std::pair<std::uint64_t, HostRequest>> hosted;
    std::vector<Join> joined;
    std::vector<std::pair<std::uint64_t, PublishRequest>> published;
    std::vector<std::vector<LibraryFetchItem>> fetched;
    std::vector<ServerRequest> ran;
    std::vector<std::pair<std::uint64_t, ServerRequest>> started;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> removed;
    std::vector<std::uint64_t> ended;
    std::vector<std::pair<std::uint64_t, Presence>> presences;
    std::vector<std::pair<std::uint64_t, collab::ClientMessage>> sent;

    // Called after the record is made, for tests that route what is sent.
    std::function<void(std::uint64_t, const collab::ClientMessage&)> on_send;
    std::function<void(std::uint64_t)> on_ended;
    std::function<void(std::uint64_t, const Presence&)> on_presence;

    std::deque<KeyedLiveEvent> events;
    void push(std::uint64_t session, LiveEvent event) { events.push_back({session, std::move(event)}); }

    bool can_host() override { return hosting; }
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
};

// An answer of the request's kind that carries `error`.
ServerAnswer error_answer(const ServerRequest& request, std::string error);

}  // namespace brendosta::engine
