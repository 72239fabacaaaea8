#pragma once
// The relay server's management and sharing exchanges that the collab commands run, their answers
// checked, and the owner token this computer recorded for an online file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/live/live_link.h"
#include "engine/session.h"

namespace brendosta::engine {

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
