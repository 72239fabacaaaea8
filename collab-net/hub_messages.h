#pragma once
// The hub between the wire and the engine: which messages reach a tab's document side, which the engine
// may send on a session's connection, and presences in the engine's shape.

#include <optional>

#include "collab-net/wire.h"
#include "engine/live/presence_records.h"

namespace brendosta::collab_net {

engine::Presence engine_presence(const Presence& p);
Presence wire_presence(const engine::Presence& p);

// A welcome, changes or reject, for the host's own tab or a guest's document side; none for other kinds.
std::optional<ServerMessage> session_answer(ServerMessage m);
// Whether the engine's message travels on a session's connection: not an opening, which a connection
// builds itself, nor a relay service's request, which has an exchange of its own.
bool travels_in_session(const ClientMessage& m);

}  // namespace brendosta::collab_net
