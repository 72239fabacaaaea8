#pragma once
// The bodies of the live network's threads and the runners of the engine's relay requests. Each runner
// opens, uses and closes its own connections and gives its request kind's answer, a failure included as
// the answer's text; each thread body hands what it learns to an outbox and nothing else.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collab-net/guest.h"
#include "collab-net/manage.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

inline constexpr std::string_view kLinkLogTarget = "brendosta_collab_net::link";
inline constexpr std::string_view kMissingKey =
    "the server address needs the server's key (ws://host:port/?key=…; `brendosta-server key` prints it)";

// One runner per request kind, on the caller's thread.
engine::DirectoryAnswer run_publish_request(const engine::DirectoryRequest& request,
                                            const NetSettings& settings);
engine::LibraryAnswer run_library_request(const engine::LibraryRequest& request, const NetSettings& settings);
engine::LibraryFetchResult fetch_library(const engine::LibraryFetchItem& item, const NetSettings& settings);
engine::ShareAnswer run_manage_request(const engine::ShareRequest& request, const NetSettings& settings);
engine::ManageAnswer run_server_request(const engine::ManageRequest& request, const NetSettings& settings);
// The kind's runner.
engine::ServerAnswer run_request(const engine::ServerRequest& request, const NetSettings& settings);
// The kind's answer carrying only a failure.
engine::ServerAnswer failed_answer(const engine::ServerRequest& request, std::string text);

using CodeResolver = std::function<Exchange<ResolvedFile>(const ServerAddress&, std::string_view,
                                                          const NetSettings&, std::chrono::milliseconds)>;
// The body of "live-guest": a join code is resolved at the server first, then the connection runs.
void join_worker(GuestConfig config, GuestOutbox& outbox, GuestReceiver& commands,
                 GuestClock& clock = real_guest_clock(), const CodeResolver& resolve = resolve_code);

// What the publishing thread is handed.
struct PublishJob {
    ServerAddress server;
    std::string server_text;  // as the user gave it
    std::optional<std::string> key;
    std::string file_name;
    std::shared_ptr<const model::Document> document;
    bool share = false;
    GuestConfig guest;  // file and token come from the upload
};
// The body of "live-publish": uploads, reports the new file (and its links when asked), then stays as
// the file's guest connection, unless the engine left meanwhile.
void publish_worker(PublishJob job, GuestOutbox& outbox, GuestReceiver& commands,
                    GuestClock& clock = real_guest_clock());

// The body of "library-fetch": one result per item, in order; the flag is cleared at the end.
void library_worker(const std::vector<engine::LibraryFetchItem>& items, const NetSettings& settings,
                    const std::function<void(engine::LiveEvent)>& push, std::atomic<bool>& running);

// A join code's answer is taken only when it names a file.
bool resolved_file_ok(const ResolvedFile& r);

}  // namespace brendosta::collab_net
