#pragma once
// The host's side of a live session: who may join and how a joiner is brought up to date, what every
// later client message does and who is told, the history kept for clients that come back, and what
// happens when a client leaves. Every decision is a list of messages for the caller to route; nothing
// here touches a socket, blocks or locks.

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "collab/change_history.h"
#include "collab/change_ops.h"
#include "collab/messages.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

struct HostLimits {
    std::uint64_t first_word = 67'108'864;  // read by the connection layer, kept here with the rest
    std::uint64_t max_batch_changes = 500'000;
    std::uint64_t max_layers = 5'000'000;
    std::uint64_t max_clients = 256;
    std::uint64_t max_name_chars = 64;
    std::uint64_t history_max_batches = 10'000;
    std::uint64_t history_max_changes = 1'000'000;
    // Kept for clients that come back; one that needs a dropped batch gets the whole document instead.
    std::uint64_t history_max_bytes = std::uint64_t{64} << 20;
};

struct HostHistory {
    std::deque<Accepted> batches;  // oldest first
    std::uint64_t changes = 0;
    std::uint64_t bytes = 0;  // saturating
};

struct JoinedEvent {
    std::uint32_t client_id = 0;
};
struct AcceptedEvent {
    Accepted accepted;
};
struct RefusedEvent {
    std::uint32_t client_id = 0;
    std::uint64_t batch_id = 0;
};
using HostEvent = std::variant<JoinedEvent, AcceptedEvent, RefusedEvent>;

struct Spotlight {
    bool active = false;
    std::uint32_t presenter = 0;
};

inline constexpr std::size_t kMaxClientRecords = 65'536;

struct HostSession {
    KeyedDocument document;
    std::uint64_t seq = 0;
    std::uint64_t session_id = 0;
    HostLimits limits;
    std::string token;
    HostHistory history;
    std::map<std::uint32_t, Processed> clients;  // every client that joined; outlives connections
    std::map<std::uint32_t, Peer> connected;
    std::map<std::uint32_t, Presence> presence;
    std::map<std::uint32_t, std::uint64_t> seen;
    std::set<std::uint32_t> view_only;
    std::set<std::uint32_t> signal_clients;
    Spotlight spotlight;
    std::uint64_t next_client_id = 1;  // past the largest u32: no id left
    std::set<NodeId> deleted_nodes;
    EntryKeySet deleted_entries;
    std::optional<std::vector<HostEvent>> events;
};

// Keys every layer and takes the next client id past every id the document carries.
HostSession start_hosting(model::Document doc, std::uint64_t session_id, std::string token,
                          HostLimits limits = {});

struct HelloAccepted {
    std::uint32_t client_id = 0;
    std::vector<OutgoingMessage> messages;
};
// A refused hello gives the reason; the caller sends it and closes the connection.
tl::expected<HelloAccepted, std::string> check_protocol_version(HostSession& session,
                                                                const client::Join& hello, bool view_only);
// Every message of a connection after its hello; never fails.
std::vector<OutgoingMessage> check_incoming_batch(HostSession& session, std::uint32_t client_id,
                                                  const ClientMessage& message);
std::vector<OutgoingMessage> remove_client(HostSession& session, std::uint32_t client_id);

void append_history(HostSession& session, Accepted accepted);
std::uint64_t estimate_value_bytes(const Json& value);
std::uint64_t estimate_batch_bytes(const ChangeBatch& changes);
std::vector<Accepted> batches_after(const HostHistory& history, std::uint64_t seq);
std::vector<OutgoingMessage> fan_out_signal(const HostSession& session, std::uint32_t sender,
                                            const Signal& signal);
void prune_client_records(HostSession& session);
void record_processed(Processed& record, std::uint64_t batch_id, bool refused);
std::optional<Signal> check_signal(const Signal& signal);
// Compares every byte of equal-length texts, so the time taken says nothing about where they differ.
bool tokens_equal(std::string_view presented, std::string_view expected);

}  // namespace brendosta::collab
