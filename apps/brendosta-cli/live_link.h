// The console's live link: the network of the live sessions and servers, for scripts, the MCP server and
// plug-in publishing.
#pragma once

#include "engine/session.h"

namespace brendosta::cli {

// Gives the session a live link whose server requests run at once: no frame loop takes answers later
// here. Hosted sessions and joined ones get their events at the next command.
void install_live_link(engine::Session& session);

}  // namespace brendosta::cli
