#pragma once
// What the live link hands back, applied to the session once per frame: status moves of live sessions,
// welcomes, people coming and going, their presence and signals, the shared document, the host ending a
// session, published files, share links, what a server says about itself, report outcomes and answers
// of server requests. Everything that came from a peer or a server is cleaned and bounded here before
// it is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/live/live_link.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxQueuedServerMessages = 100'000;

// Takes every event of the link and applies it; false (and nothing done) when there is no link or no
// event arrived.
bool poll_live_link(Session& s);
void apply_live_event(Session& s, std::uint64_t session, LiveEvent event);

// Ends one session with a failure: logged, the link told, the entry reset in place (it stays listed
// with its reason), the reason made the notice.
void fail_live_session(Session& s, std::uint64_t id, std::string_view text);

// The display name of a peer as it is kept: the first 64 printable characters, trimmed.
std::string clean_peer_name(std::string_view name);
// Operator name to 120 characters, terms to 500 and only a web address without white space.
HostInfo clean_host_info(HostInfo info);
// Each join code in its canonical nine-symbol form; one that is not is dropped.
Shared normalize_share_codes(Shared shared);
// The record cleaned, or none when it cannot be kept.
std::optional<OnlineFile> validate_online_file(OnlineFile record);

inline constexpr std::string_view kLibraryServerLogTarget = "brendosta_engine::library_server";

// The address with the value of its "token=" parameter shown as "…".
std::string redact_token(std::string_view address);
// A team-library download kept in the cache; a failure never replaces a library fetched before (it is
// logged, and the cached one comes back).
EngineResult<SharedLibrary> store_library_result(Session& s, std::string_view address,
                                                 const LibraryFetchResult& result);

// " {name}" of the file a background session is about; empty for the active tab's session.
std::string place_label(const Session& s, const LiveEntry& entry);

// The same follow-up pass as after events, without events (used by `collab.cursor`).
void refresh_live_sessions(Session& s);

}  // namespace brendosta::engine
