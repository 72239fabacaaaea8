#pragma once
// The hub between the wire and the change model: a guest's wire message as the session takes it, the
// session's answers in their wire form, and presences in the three shapes they travel in (wire, the
// change model's, the engine's).

#include <optional>

#include "collab-net/wire.h"
#include "collab/messages.h"
#include "engine/live/presence_records.h"

namespace brendosta::collab_net {

collab::Presence session_presence(const Presence& p);
engine::Presence engine_presence(const Presence& p);
Presence wire_presence(const engine::Presence& p);

// The session's form of a member's message. Openings and relay requests become a request, which the
// session answers as out of place on a member connection.
collab::ClientMessage session_message(const ClientMessage& m);

// The wire form of one session answer. The change model's presence keeps no page, so a presence answer
// carries `sent`, the presence the hub handed over, when there is one. Kinds the session never sends
// (the relay replies) give none.
std::optional<ServerMessage> wire_message(const collab::ServerMessage& m, const Presence* sent = nullptr);
// The change model's form of a welcome, changes or reject for the host's own tab or a guest's document
// side; none for other kinds.
std::optional<collab::ServerMessage> session_answer(ServerMessage m);
// The wire form of what the engine sends in a session, as a guest or as the person hosting; none for
// what never travels that way (a hello, which a connection builds itself, and requests other than a
// report, which have exchanges of their own).
std::optional<ClientMessage> wire_client_message(const collab::ClientMessage& m);

}  // namespace brendosta::collab_net
