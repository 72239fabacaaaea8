#pragma once
// The library commands that talk to a relay server: publishing the next library version there, and
// asking which files use a team library.

#include <string_view>
#include <vector>

#include "collab/messages.h"
#include "engine/live/library_reply.h"
#include "engine/registry.h"

namespace brendosta::engine {

// One team-library exchange with the server under `address`; a refusal inside the answer is the error.
EngineResult<LibraryReply> library_server_request(Session& s, std::string_view address,
                                                  collab::LibraryRequest request);

std::vector<CommandRecord> library_server_commands();

}  // namespace brendosta::engine
