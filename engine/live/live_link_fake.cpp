/*
 * Plays the engine's live link from memory. A call that is carried out is appended, with its
 * arguments, to the record kept for its kind, and the preset answer is returned. Events travel the
 * other way, from the queue the owner fills to the next poll. Hooks run after the record is made,
 * so a hook can already find the call it is told about.
 */
#include "engine/live/live_link_fake.h"

namespace brendosta::engine {

// The cases follow the order of the alternatives in ServerRequest, so reordering that variant
// changes which answer comes back. A library fetch has no unexpected side to fill and carries the
// text inside a result of kind error; index 4 and up share the manage answer.
ServerAnswer error_answer(const ServerRequest& request, std::string error) {
    auto e = tl::unexpected(std::move(error));
    switch (request.index()) {
        case 0:
            return DirectoryAnswer{e};
        case 1:
            return LibraryAnswer{e};
        case 2:
            return LibraryFetchAnswer{LibraryFetchResult{LibraryFetchResult::Kind::error, {}, e.value()}};
        case 3:
            return ShareAnswer{e};
        default:
            return ManageAnswer{e};
    }
}

tl::expected<ConnectionInfo, std::string> FakeLiveLink::host(std::uint64_t session, HostRequest request) {
    hosted.emplace_back(session, std::move(request));
    return host_answer;
}

LinkResult FakeLiveLink::join(std::uint64_t session, std::string target, std::string name,
                              std::optional<ResumePoint> resume) {
    joined.push_back(Join{session, std::move(target), std::move(name), resume});
    return join_answer;
}

LinkResult FakeLiveLink::publish(std::uint64_t session, PublishRequest request) {
    published.emplace_back(session, std::move(request));
    return publish_answer;
}

LinkResult FakeLiveLink::fetch_team_libraries(std::vector<LibraryFetchItem> items) {
    fetched.push_back(std::move(items));
    return fetch_answer;
}

ServerAnswer FakeLiveLink::run_request(ServerRequest request) {
    // Copied rather than moved, because the request is still needed to build the answer.
    ran.push_back(request);
    if (answer) return answer(request);
    return error_answer(request, "no server here");
}

bool FakeLiveLink::start_request(std::uint64_t tag, ServerRequest request) {
    // A declined request is not recorded in `started`.
    if (!start_requests) return false;
    started.emplace_back(tag, std::move(request));
    return true;
}

LinkResult FakeLiveLink::remove_person(std::uint64_t session, std::uint32_t client) {
    removed.emplace_back(session, client);
    return remove_answer;
}

void FakeLiveLink::end_session(std::uint64_t session) {
    ended.push_back(session);
    // Whatever the session's threads had queued is gone with it.
    std::erase_if(events, [&](const KeyedLiveEvent& e) { return e.session == session; });
    // Runs after the purge, so events the hook queues for this session survive it.
    if (on_ended) on_ended(session);
}

void FakeLiveLink::send_presence(std::uint64_t session, const Presence& presence) {
    presences.emplace_back(session, presence);
    if (on_presence) on_presence(session, presence);
}

void FakeLiveLink::send_to_session(std::uint64_t session, collab::ClientMessage message) {
    sent.emplace_back(session, message);
    if (on_send) on_send(session, sent.back().second);
}

std::vector<KeyedLiveEvent> FakeLiveLink::poll_live_events() {
    std::vector<KeyedLiveEvent> out(std::make_move_iterator(events.begin()),
                                    std::make_move_iterator(events.end()));
    // The elements were moved from but still sit in the queue; clearing makes each event come out
    // once.
    events.clear();
    return out;
}

}  // namespace brendosta::engine
