#pragma once
// The hub: the server inside the editor while the user shares one open file. One thread owns its state
// (`HubState`); connections, the accept side and the person hosting reach it only through `HubEvent`s,
// and it reaches connections only through their writer queues, so it never waits on a client. A step
// serves one event and then flushes what the step queued; the clock is handed in, so the whole state
// machine runs in tests without sockets or threads.
//
// The hub does not judge what guests send: it hands their messages to the file's session of the change
// model and sends on what that answers. Openings that only a relay server can serve are refused with a
// text that says so.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "collab-net/hub_log.h"
#include "collab-net/hub_queue.h"
#include "collab-net/inbox.h"
#include "collab-net/throttle.h"
#include "collab-net/wire.h"
#include "collab/host_session.h"
#include "model/document.h"

namespace brendosta::collab_net {

inline constexpr std::string_view kHostColor = "#0D99FF";
inline constexpr std::array<std::string_view, 8> kPeerColors = {"#0D99FF", "#9747FF", "#14AE5C", "#F24822",
                                                                "#D9730D", "#E83E8C", "#00A3A3", "#665CE0"};
inline constexpr std::size_t kMaxNameChars = 64;
inline constexpr std::size_t kMaxPresenceSelection = 10'000;
inline constexpr std::size_t kMaxRemovedAddresses = 256;
inline constexpr std::string_view kHostEnded = "The host ended the session";
inline constexpr std::string_view kRemovedClose = "You were removed from this session. Your copy stays open";

struct MemberRole {
    std::string file;
    std::uint32_t client = 0;
};
struct LibraryRole {
    Access access = Access::edit;
};
struct DirectoryRole {};
using ConnectionRole = std::variant<MemberRole, LibraryRole, DirectoryRole>;

struct HubConnection {
    ConnectionRole role;
    ConnectionLink link;
};

struct HubConnection;
// A member as a broadcast visits it: found once per change of the connections, not per frame. A link's
// counters and limits are fixed once it is registered.
struct FanOutMember {
    std::uint32_t client = 0;
    std::uint64_t connection = 0;
    HubConnection* record = nullptr;
    WriterQueue* queue = nullptr;  // none: its writer can't take the log's frames
};

struct HubFile {
    std::string id;
    collab::HostSession session;
    std::map<std::uint32_t, std::uint64_t> members;  // client id to connection id; never the host
    // Frames for everyone, read by each member's writer.
    std::shared_ptr<BroadcastLog> log = std::make_shared<BroadcastLog>();
    std::vector<FanOutMember> fan_out;  // the members in client-id order, as of `fan_out_generation`
    std::uint64_t fan_out_generation = UINT64_MAX;
    // When every member counts against one hub-wide counter: it, and the lowest of the members' own and
    // address limits, below which no member needs looking at closer.
    Counter fan_out_total;
    std::uint64_t fan_out_limit = 0;
    bool fan_out_ready = false;  // every member's writer reads the log
    // The fewest places any member's queue had free at the last full look, less the broadcasts since;
    // the hub's frames for one connection queued since `spare_at` are taken off too.
    std::uint64_t spare = 0;
    std::uint64_t spare_at = 0;
    std::size_t forget_at = 256;  // remembered entry sizes before the hub forgets those all have passed
    ThrottleMap throttles;
    std::map<std::uint32_t, Presence> latest;
    std::uint32_t host_client = 0;
    std::shared_ptr<Inbox> host;  // the person hosting's delivery
    std::uint32_t guest_counter = 0;
};

using Addressee = collab::Target;
struct OutgoingItem {
    std::string file;
    Addressee to;
    ServerMessage message;
};

namespace hub_event {
// A connection's opening, read and vetted by its reader.
struct Connected {
    std::uint64_t id = 0;
    ConnectionLink link;
    ClientMessage message;
    std::uint64_t size = 0;
};
struct Message {
    std::uint64_t id = 0;
    ClientMessage message;
    std::uint64_t size = 0;
};
struct Closed {
    std::uint64_t id = 0;
};
struct HostPresence {
    Presence presence;
};
struct HostMessage {
    ClientMessage message;
};
struct RemovePerson {
    std::uint32_t client = 0;
};
struct Stop {};
}  // namespace hub_event
using HubEvent =
    std::variant<hub_event::Connected, hub_event::Message, hub_event::Closed, hub_event::HostPresence,
                 hub_event::HostMessage, hub_event::RemovePerson, hub_event::Stop>;

// An address as a set can order it (the family, then the bytes of the canonical form).
using AddressKeyBytes = std::pair<bool, std::array<std::uint8_t, 16>>;

struct HubState {
    std::string session_id;
    std::string token;
    std::optional<std::pair<std::string, std::uint32_t>> host;  // the host's file and client id
    std::vector<OutgoingItem> outbox;
    std::shared_ptr<std::atomic<std::int64_t>> pending = std::make_shared<std::atomic<std::int64_t>>(0);
    std::unordered_map<std::string, HubFile> files;
    std::unordered_map<std::uint64_t, HubConnection> connections;
    std::unordered_map<std::string, std::set<AddressKeyBytes>> removed_addresses;
    LogSink log;
    std::uint64_t generation = 0;      // raised whenever a connection or a member comes, goes or is cut off
    std::uint64_t private_frames = 0;  // frames queued for one connection alone
};

// What sharing starts from.
struct HubSetup {
    model::Document document;
    std::string session_id;
    std::string token;
    std::string host_name;
    std::uint64_t epoch = 0;  // a fresh random number per session
    collab::HostLimits session_limits;
    std::shared_ptr<Inbox> host_inbox;
    LogSink log;
};
struct HostIdentity {
    std::uint32_t client = 0;
    std::string name;
    std::string color;
    std::optional<std::uint64_t> welcome_bytes;  // the encoded welcome of the file as it started
};
// The hub's state with the person hosting already in its file, or the text of why the host couldn't join.
tl::expected<std::pair<HubState, HostIdentity>, std::string> new_hub_state(HubSetup setup);

// Serves one event and flushes; false for `Stop`, after which nothing more is served.
bool hub_step(HubState& state, HubEvent event, HubTime now);
// Passes on the presences due by now, then flushes.
void hub_send_due_presences(HubState& state, HubTime now);
// When the loop must wake for a held presence; none while nothing is held.
std::optional<HubTime> hub_deadline(const HubState& state, HubTime now);
// The end: a last flush, then every connection is told "The host ended the session" (1001), or shut down
// when its writer is gone; the state is emptied.
void hub_finish(HubState& state);

// ---- Selections over a file's peers (ascending client id) and over the connections (the table's order).

std::vector<std::uint32_t> all_client_ids(const std::map<std::uint32_t, collab::Peer>& peers);
std::vector<std::uint32_t> client_ids_except(const std::map<std::uint32_t, collab::Peer>& peers,
                                             std::uint32_t client);
std::vector<std::string> client_colours(const std::map<std::uint32_t, collab::Peer>& peers);
// Connections whose client address is `ip` (IPv4 and IPv6 never match each other).
std::vector<std::uint64_t> connections_from_address(
    const std::unordered_map<std::uint64_t, HubConnection>& table, const platform::IpAddress& ip);
// The members' connections of one file.
std::vector<std::uint64_t> connections_of_file(const std::unordered_map<std::uint64_t, HubConnection>& table,
                                               std::string_view file);

// ---- Pieces of the step, named for their tests.

// The hub's secret: this session's id and, compared in constant time, its token.
tl::expected<Access, std::string> check_session_token(const HubState& state, std::string_view session,
                                                      std::string_view token);
// A display name as the hub keeps it: trimmed, control characters left out, at most 64 characters.
std::string clean_peer_name(std::string_view name);
// The first colour of the table that no peer uses; when all are, the one the peer count points at.
std::string choose_peer_color(const std::vector<std::string>& used);
// The limits a presence is held to before it is kept or sent.
Presence limit_presence(Presence p);

void handle_member_message(HubState& state, const std::string& file, std::uint32_t client,
                           const ClientMessage& m, HubTime now);
void handle_presence(HubState& state, const std::string& file, std::uint32_t client, Presence p, HubTime now);
tl::expected<void, std::string> remove_person(HubState& state, const std::string& file, std::uint32_t client);
void remove_connection(HubState& state, std::uint64_t id);
void drop_slow_connections(HubState& state, std::vector<std::uint64_t> ids);
void flush_outbox(HubState& state);
void send_to_connection(HubState& state, std::uint64_t id, const ServerMessage& m);
// Whether the frame was queued (or the connection is unknown); false: the caller drops this connection.
bool queue_frame(HubState& state, std::uint64_t id, const FrameRef& frame, SendBatch& batch,
                 std::vector<std::uint64_t>& drop);

}  // namespace brendosta::collab_net
