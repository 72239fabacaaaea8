#pragma once
// What the collab commands share: the refusal where no live link is installed, the display name sent to
// others, the open file's session, adding a session in place of the ones of the same tab, and running one
// relay-server request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/live/live_link.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::string_view kLiveUnavailableReason =
    "live sessions aren't available here (the desktop app and the MCP server host and join them; the web "
    "build joins)";
inline constexpr std::string_view kOnlineSharingOff =
    "online sharing is off: choose a server in Preferences (or share on the local network)";

tl::unexpected<EngineError> live_unavailable(std::string_view command);

// A JSON number that is a whole number from 0 to `max` (a whole float counts), else none.
std::optional<std::uint64_t> whole_number_up_to(const json::Json& v, std::uint64_t max);

// The user name trimmed; "You" (never set) is sent as an empty name, any other keeps 64 printable
// characters.
std::string live_display_name(const Session& s);

// The open file's session, if any.
std::optional<std::uint64_t> active_session_id(const Session& s);
LiveEntry* active_session(Session& s);

// Ends (through the link) and removes every session started from the same tab, then adds this one.
void add_live_session(Session& s, std::uint64_t id, LiveEntry entry);

// One relay request, at once. Without a link: "publishing to a server needs the desktop app or the MCP
// server".
EngineResult<ServerAnswer> dispatch_server_request(Session& s, ServerRequest request);

// Runs a management exchange and checks its answer: an error text or a `Failed` reply is the error, an
// answer of another kind is "{command}: the server answered something else"; the host information comes
// back cleaned.
EngineResult<ManageAnswer::Ok> manage_request(Session& s, std::string_view command, std::string server,
                                              std::string file, std::string owner,
                                              std::optional<ManageAction> action);
// A sharing exchange: the new links, or none when none were made.
EngineResult<std::optional<Shared>> share_request(Session& s, ShareRequest request);
// The share request of the file the active tab is live in on a server, or none.
std::optional<ShareRequest> tab_share_request(const Session& s, std::vector<std::string> revoke, bool share);

// The owner token recorded for (server, file), if any non-empty one.
std::optional<std::string> recorded_owner(const Session& s, std::string_view server, std::string_view file);

}  // namespace brendosta::engine
