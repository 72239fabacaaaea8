#pragma once
// The messages of a live session as the host and the guests exchange them, in memory: what a client
// sends after connecting (the hello first, then batches, presence, seen sequences, pings, signals) and
// what the server answers. Their wire form belongs to the connection layer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "collab/change_ops.h"
#include "geom/geom.h"

namespace brendosta::collab {

inline constexpr std::uint32_t kProtocolVersion = 2;
inline constexpr std::string_view kClientVersion = "1.6.14";

struct Peer {
    std::uint32_t client_id = 0;
    std::string name;
    std::string color;
    bool operator==(const Peer&) const = default;
};

// What the server has done with one client's batches; outlives the client's connection.
struct Processed {
    std::uint64_t last_batch = 0;
    std::vector<std::uint64_t> refused;  // the newest kRefusedKept ids, oldest first
    bool operator==(const Processed&) const = default;
};
inline constexpr std::size_t kRefusedKept = 1024;

struct Signal {
    std::string kind;
    std::string text;
    bool operator==(const Signal&) const = default;
};

struct TextEditing {
    NodeId node = 0;
    std::uint64_t caret = 0;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selection;
    bool operator==(const TextEditing&) const = default;
};
// Where a participant is and what it looks at; relayed as it is, never interpreted by the host.
struct Presence {
    std::optional<geom::Point> cursor;
    std::vector<NodeId> selection;
    std::optional<geom::Rect> viewport;
    std::optional<TextEditing> editing_text;
    bool operator==(const Presence&) const = default;
};
// A session's people and what they show, by client id.
using Person = Peer;
using PresenceTable = std::map<std::uint32_t, Presence>;
using ChatTable = std::map<std::uint32_t, std::string>;

struct SnapshotCatchUp {
    ChangeBatch ops;  // build the whole document from nothing
};
struct DeltaCatchUp {
    std::vector<Accepted> batches;  // after the client's last seen sequence, oldest first
};
using CatchUp = std::variant<SnapshotCatchUp, DeltaCatchUp>;

// ---- Server to client.
namespace server {

struct Welcome {
    std::uint64_t session = 0;
    std::uint32_t client_id = 0;
    std::uint64_t seq = 0;
    CatchUp catch_up;
    Processed processed;
    std::vector<Peer> peers;
    bool access = false;  // view only
};
struct Changes {
    Accepted accepted;
};
struct Reject {
    std::uint64_t batch_id = 0;
    std::string reason;
    ChangeBatch fixes;
};
struct PresenceOf {
    std::uint32_t client_id = 0;
    Presence presence;
};
struct PeerJoined {
    Peer peer;
};
struct PeerLeft {
    std::uint32_t client_id = 0;
};
struct Refused {
    std::string reason;
};
struct Pong {};
// Answers of management, library, plug-in directory and hosting connections; a session connection
// never receives them. Their bodies are the connection layer's to define.
struct Admin {
    Json body;
};
struct Library {
    Json body;
};
struct SignalFrom {
    std::uint32_t client_id = 0;  // the sender
    Signal signal;
};
struct Plugins {
    Json body;
};
struct Hosting {
    Json body;
};
struct Reported {
    Json body;
};
struct Resolved {
    Json body;
};

}  // namespace server

using ServerMessage =
    std::variant<server::Welcome, server::Changes, server::Reject, server::PresenceOf, server::PeerJoined,
                 server::PeerLeft, server::Refused, server::Pong, server::Admin, server::Library,
                 server::SignalFrom, server::Plugins, server::Hosting, server::Reported, server::Resolved>;

// ---- Client to server.
namespace client {

struct Resume {
    std::uint64_t session = 0;
    std::uint64_t last_seq = 0;
    std::uint32_t client_id = 0;
};
struct Hello {
    std::string token;
    std::string file;
    std::string name;
    std::string color;
    std::optional<Resume> resume;
    std::string features;  // the client's version and feature words, separated by white space
    std::uint32_t protocol = kProtocolVersion;
};
struct Batch {
    ChangeBatch changes;
    std::uint64_t batch_id = 0;
    std::uint64_t base_seq = 0;
};
struct PresenceUpdate {
    Presence presence;
};
struct Seen {
    std::uint64_t seq = 0;
};
struct Ping {};
struct SignalSend {
    Signal signal;
};
// One of the requests of management, library and plug-in directory connections.
struct Request {
    std::string kind;
    Json body;
};

}  // namespace client

using ClientMessage = std::variant<client::Hello, client::Batch, client::PresenceUpdate, client::Seen,
                                   client::Ping, client::SignalSend, client::Request>;

// ---- Routing of what the host answers.
struct ToClient {
    std::uint32_t client_id = 0;
    bool operator==(const ToClient&) const = default;
};
struct ToEveryone {
    bool operator==(const ToEveryone&) const = default;
};
struct ToAllExcept {
    std::uint32_t client_id = 0;
    bool operator==(const ToAllExcept&) const = default;
};
using Target = std::variant<ToClient, ToEveryone, ToAllExcept>;

struct OutgoingMessage {
    Target target;
    ServerMessage message;
};

// Whether the feature text holds the word: split at Unicode white space, exact and case-sensitive.
bool has_feature_word(std::string_view features, std::string_view word);
// The client description a guest sends: its version, then the words "signals" and "hosting".
std::string client_features();

}  // namespace brendosta::collab
