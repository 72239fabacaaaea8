#pragma once
// The one bridge between the engine and the network side of live sessions, publishing, server requests
// and team-library downloads. The host application installs a `LiveLink`; every operation returns at
// once and the network work runs on threads of the link's own. What those threads learn comes back only
// as `LiveEvent`s that the engine takes once per frame (`poll_live_events`). Nothing here opens a socket.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "collab/messages.h"
#include "engine/live/library_reply.h"
#include "engine/live/presence_records.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using LinkSnapshot = std::shared_ptr<const model::Document>;

enum class LiveRole : std::uint8_t { host, guest };
using LinkAccess = collab::Access;

// One share link of a file: the link others open and the join code that stands for it.
struct SharedLink {
    std::string id{};
    std::string link{};
    std::optional<std::string> code{};
    bool operator==(const SharedLink&) const = default;
};
struct Shared {
    SharedLink edit{};
    std::optional<SharedLink> view{};
    bool operator==(const Shared&) const = default;
};

struct PageEntry {
    model::NodeId id = 0;
    std::string name{};
    bool operator==(const PageEntry&) const = default;
};

// What the host or server said about the session once this client was in.
struct ConnectionInfo {
    std::string name{};   // own display name
    std::string color{};  // "#RRGGBB"
    std::string file_name{};
    std::vector<PageEntry> pages{};
    std::string invite_link{};  // carries the session's secret token
    std::string url{};          // the address others join with
    std::string address{};      // a short text naming the host or server
    std::uint32_t client_id = 0;
    LiveRole role = LiveRole::guest;
    bool network = false;  // not a loopback address
    LinkAccess access = LinkAccess::edit;
    bool operator==(const ConnectionInfo&) const = default;
};

// What a relay server says about itself.
using collab::HostInfo;

struct BindTarget {
    enum class Kind : std::uint8_t { local, lan, address };
    Kind kind = Kind::local;
    std::string address{};  // an IPv4 or IPv6 address for Kind::address
    bool operator==(const BindTarget&) const = default;
};

struct HostRequest {
    std::string display_name{};
    LinkSnapshot document{};
    std::optional<std::uint16_t> port{};
    BindTarget bind{};
    bool shared = false;  // started by `collab.share`: a join code is handed out
};

struct PublishRequest {
    std::string server{};  // trimmed, its `?key=…` query kept
    std::optional<std::string> key{};
    std::string file_name{};
    std::string display_name{};
    LinkSnapshot document{};
    bool share = false;  // ask for join codes once the upload is done
};

// Where a rejoin of a recovered online file picks up.
using ResumePoint = collab::Resume;

// ---- Relay-server requests and their answers.

// The management actions name their file themselves; a request's file and owner open the connection.
// An answer of a kind the request doesn't expect comes back as a `Failed` quoting it.
namespace manage = collab::manage;
namespace reply = collab::manage_reply;
using collab::LinkInfo;
using collab::ManageAction;
using collab::ManageReply;
using collab::OwnedFile;

struct DirectoryRequest {
    std::string server{};
    collab::DirectoryRequest request{};
    bool operator==(const DirectoryRequest&) const = default;
};
// A file kept on a server so that it can hold a library: the packed document, uploaded with the key
// (none: the one in the address).
struct KeepFile {
    std::optional<std::string> key{};
    std::string name{};
    std::string archive{};
    bool operator==(const KeepFile&) const = default;
};
// What a server said to keeping a file: its links, or the reason it refused.
struct KeptFile {
    std::string file, edit, view;
    bool operator==(const KeptFile&) const = default;
};
struct KeepRefused {
    std::string reason;
    bool operator==(const KeepRefused&) const = default;
};
using KeepReply = std::variant<KeptFile, KeepRefused>;
// A team-library request under `address`, or keeping a file there first.
struct LibraryRequest {
    using Ask = std::variant<collab::LibraryRequest, KeepFile>;
    std::string address{};
    Ask request{};
    bool operator==(const LibraryRequest&) const = default;
};
struct LibraryFetchItem {
    std::string address{};
    std::optional<std::uint64_t> version{};  // of the package the cache holds
    LibraryUsage usage{};                    // how the active document uses the library
    bool operator==(const LibraryFetchItem&) const = default;
};
struct ShareRequest {
    std::string server{};
    std::string file{};
    std::string owner{};  // empty when none is known
    std::vector<std::string> revoke{};
    bool share = false;  // make new links and codes; false only revokes
    bool operator==(const ShareRequest&) const = default;
};
struct ManageRequest {
    std::string server{};
    std::string file{};
    std::string owner{};
    std::optional<ManageAction> action{};
    bool operator==(const ManageRequest&) const = default;
};
using ServerRequest =
    std::variant<DirectoryRequest, LibraryRequest, LibraryFetchItem, ShareRequest, ManageRequest>;

struct DirectoryAnswer {
    tl::expected<collab::DirectoryReply, std::string> reply;
};
struct LibraryAnswer {
    tl::expected<std::variant<LibraryReply, KeepReply>, std::string> reply;
};
// What a team-library download gave: the package bytes, "unchanged" (the cached version is current),
// "no library" (the file has none on its server yet), another answer (described), or an error text.
struct LibraryFetchResult {
    enum class Kind : std::uint8_t { bytes, unchanged, no_library, other, error };
    Kind kind = Kind::error;
    std::string bytes{};
    std::string text{};  // the description of another answer, or the error text
};
struct LibraryFetchAnswer {
    LibraryFetchResult result;
};
struct ShareAnswer {
    tl::expected<std::optional<Shared>, std::string> shared;
};
struct ManageAnswer {
    struct Ok {
        HostInfo host{};
        std::optional<ManageReply> reply{};
        std::string link{};  // the invite link of a `Link` reply's new link
    };
    tl::expected<Ok, std::string> outcome;
};
// One answer per request kind, in the order of `ServerRequest`.
using ServerAnswer =
    std::variant<DirectoryAnswer, LibraryAnswer, LibraryFetchAnswer, ShareAnswer, ManageAnswer>;

// ---- Events the link hands back.

// A published file as the server reported it once the upload was done.
struct PublishedRecord {
    std::string server{};
    std::string file{};
    std::string name{};
    std::string edit{};
    std::string view{};
    std::optional<std::string> owner{};  // only when published without the server key
    std::optional<std::uint64_t> expires{};
};

namespace event {
enum class Status : std::uint8_t { off, connecting, live, reconnecting, failed };
struct StatusChanged {
    Status status = Status::off;
    std::uint32_t attempt = 0;  // reconnecting
    std::string reason{};       // failed
};
// The welcome: who this client is and who is there already.
struct Connected {
    ConnectionInfo info{};
    std::vector<collab::Peer> peers{};
};
struct PeerAdded {
    collab::Peer peer{};
};
struct PeerRemoved {
    std::uint32_t client = 0;
};
struct PresenceChanged {
    std::uint32_t client = 0;
    Presence presence{};
};
struct SignalReceived {
    std::uint32_t client = 0;
    collab::Signal signal{};
};
// A welcome, changes or a reject for the document side.
struct ServerChanges {
    collab::ServerMessage message;
};
struct HostEnded {
    std::string reason{};
};
struct Published {
    PublishedRecord record{};
};
struct SharedLinks {
    tl::expected<Shared, std::string> shared;
};
struct HostInfoReceived {
    HostInfo info{};
};
struct ReportAnswered {
    std::optional<std::string> error{};
};
struct LibraryFetched {
    std::string address{};
    LibraryFetchResult result{};
};
struct RequestFinished {
    std::uint64_t request = 0;
    ServerAnswer answer;
};
}  // namespace event

using LiveEvent =
    std::variant<event::StatusChanged, event::Connected, event::PeerAdded, event::PeerRemoved,
                 event::PresenceChanged, event::SignalReceived, event::ServerChanges, event::HostEnded,
                 event::Published, event::SharedLinks, event::HostInfoReceived, event::ReportAnswered,
                 event::LibraryFetched, event::RequestFinished>;

// One event with the session id it concerns (0 for events of the link itself).
struct KeyedLiveEvent {
    std::uint64_t session = 0;
    LiveEvent event;
};

using LinkResult = tl::expected<void, std::string>;

// The network side, slot by slot. Operations run on the thread that owns the session and never call
// back into it; errors are plain lower-case texts.
class LiveLink {
  public:
    virtual ~LiveLink() = default;

    virtual bool can_host() = 0;
    virtual tl::expected<ConnectionInfo, std::string> host(std::uint64_t session, HostRequest request) = 0;
    LinkResult join_without_resume(std::uint64_t session, std::string target, std::string name) {
        return join(session, std::move(target), std::move(name), std::nullopt);
    }
    virtual LinkResult join(std::uint64_t session, std::string target, std::string name,
                            std::optional<ResumePoint> resume) = 0;
    virtual LinkResult publish(std::uint64_t session, PublishRequest request) = 0;
    // Starts the background download; each result comes back as a `LibraryFetched` event.
    virtual LinkResult fetch_team_libraries(std::vector<LibraryFetchItem> items) = 0;
    // Runs the request at once and waits (hosts without a frame loop).
    virtual ServerAnswer run_request(ServerRequest request) = 0;
    // Starts the request on a thread of the link's; true when started. The answer comes back as a
    // `RequestFinished` event with the same tag.
    virtual bool start_request(std::uint64_t tag, ServerRequest request) = 0;
    virtual LinkResult remove_person(std::uint64_t session, std::uint32_t client) = 0;
    virtual void end_session(std::uint64_t session) = 0;
    virtual void send_presence(std::uint64_t session, const Presence& presence) = 0;
    virtual void send_to_session(std::uint64_t session, collab::ClientMessage message) = 0;
    virtual std::vector<KeyedLiveEvent> poll_live_events() = 0;
};

// Bounds on what the engine keeps of events: the link's data comes from peers and servers.
inline constexpr std::size_t kMaxEventsPerPoll = 100'000;
inline constexpr std::size_t kMaxLivePeers = 4096;
inline constexpr std::size_t kMaxLivePages = 10'000;
inline constexpr std::size_t kMaxDisplayNameChars = 64;
inline constexpr std::size_t kMaxOnlineNameChars = 256;
inline constexpr std::size_t kMaxLinkBytes = 4096;
inline constexpr std::size_t kMaxReasonChars = 500;

}  // namespace brendosta::engine
