#pragma once
// What a joined session's messages are on the engine's side: the host's welcomes, changes and rejects
// for the document side, and the engine's messages on the wire (presences convert as the hub's do,
// collab-net/hub_messages.h).

#include <optional>

#include "collab-net/wire.h"
#include "collab/messages.h"
#include "engine/live/presence_records.h"

namespace brendosta::collab_net {

// A welcome, changes or reject as the document side takes it; none for other messages.
std::optional<collab::ServerMessage> document_message(const ServerMessage& m);
// The wire form of what the engine sends in a session; none for what a guest never sends (a hello,
// which the connection builds itself, and requests other than a report, which have exchanges of their
// own).
std::optional<ClientMessage> wire_client_message(const collab::ClientMessage& m);

}  // namespace brendosta::collab_net
