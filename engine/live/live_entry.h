#pragma once
// One live session as the session keeps it, and the online-file records of the preferences. The network
// side fills these from its queues; the engine's bookkeeping reads and updates them on the thread that
// owns the session.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collab/guest_state.h"
#include "engine/live/live_link.h"
#include "engine/live/presence_records.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using Snapshot = std::shared_ptr<const model::Document>;

// Every member of these records has an initializer, so callers name only the fields they set.

enum class OnlineFileState : std::uint8_t { unknown, online, gone };

// A file the user published or opened from a server, as the preferences keep it.
struct OnlineFile {
    std::string server{};  // as recorded: may hold a scheme, a path and a query with a server key
    std::string file{};
    std::string name{};
    std::string owner{};  // the owner token: never logged, never in a report
    std::string edit{};   // the file's own edit link
    std::string view{};   // its own view link, may be empty
    std::uint64_t created = 0;
    std::uint64_t opened = 0;
    std::optional<std::uint64_t> expires{};
    std::optional<Shared> shared{};
    OnlineFileState state = OnlineFileState::unknown;
};
inline constexpr std::size_t kMaxOnlineFiles = 200;

// Why a server could not report on its files: offline (with the reason) or older than the request.
struct ServerOffline {
    std::string reason;
};
struct ServerUnsupported {};
using ServerProblem = std::variant<ServerOffline, ServerUnsupported>;

enum class LiveConnection : std::uint8_t { off, connecting, live, reconnecting, failed };
inline constexpr std::array<std::string_view, 5> kLiveConnectionNames = {"off", "connecting", "live",
                                                                         "reconnecting", "failed"};
// "connecting", "live" or "reconnecting": the session is under way.
inline bool connection_active(LiveConnection c) {
    return c == LiveConnection::connecting || c == LiveConnection::live || c == LiveConnection::reconnecting;
}

// A guest's change batches go out at most this many messages a second, in bursts of at most the
// second number: under the host's message rate (100 a second) with room for presence and pings. What
// waits goes out merged into the next message.
inline constexpr double kGuestSendRate = 40.0;
inline constexpr double kGuestSendBurst = 20.0;

// Present when this app joined the session as a guest.
struct GuestConnection {
    bool view_only = false;  // the link used to join allows viewing only
    collab::GuestChangeState collab{};
    std::deque<collab::ServerMessage> received{};  // not yet applied, oldest first
    std::vector<std::string> noted{};              // texts noted while applying them
    double send_tokens = kGuestSendBurst;          // messages it may send now
    std::chrono::steady_clock::time_point send_refilled{};
};

struct SessionDescription {
    std::string server{};
    std::string file{};
    std::string name{};
    std::optional<std::string> code{};
    std::optional<std::string> view_code{};
    LiveRole role = LiveRole::host;
};

enum class ShareVia : std::uint8_t { online, local };
struct FileSharing {
    std::string server{};  // the server it is shared through; empty on the local network
    ShareVia via = ShareVia::online;
    std::optional<Shared> shared{};
    LinkAccess access = LinkAccess::edit;  // which code is handed out as `code`
};
struct PublishedFile {
    std::string server{};  // where it was published
    std::string file{};
    std::optional<FileSharing> sharing{};
    std::string name{};
    std::string edit{};
    std::string view{};
    std::optional<std::string> owner{};  // only when published without the server key
    std::optional<std::uint64_t> expires{};
};
// The upload of the open file to a server, while it runs.
struct Publishing {
    Snapshot document{};
    bool share = false;
    std::string command{};
};

// Which run of which session this client took part in.
struct SessionIdentity {
    std::uint64_t session = 0;
    std::uint64_t run = 0;
    std::uint32_t client = 0;
    bool operator==(const SessionIdentity&) const = default;
};

// A joined copy whose connection the host ended, or that could not get back to the host: what joining it
// again needs. Its tab is a local copy meanwhile.
struct CutSession {
    std::uint64_t tab = 0;
    GuestConnection guest{};  // the change state as it was, with what never reached the host
    std::string link{};       // the invite it was joined with
    ConnectionInfo connection{};
    std::optional<SessionIdentity> identity{};
};

struct LiveEntry {
    std::optional<std::uint64_t> owner_tab{};  // the tab the entry belongs to in the interface
    std::optional<std::uint64_t> shared_tab{};
    std::optional<GuestConnection> guest{};
    LiveConnection state = LiveConnection::off;
    std::uint32_t attempt = 0;  // while reconnecting
    std::string reason{};       // when failed
    std::optional<SessionDescription> description{};
    std::optional<PublishedFile> published{};
    std::optional<SessionIdentity> identity{};
    Snapshot last_synced{};  // what the session has
    // Presence, following and spotlight.
    bool host_supports_signals = false;             // the host understands cursor chat and spotlight
    std::map<std::uint32_t, Participant> people{};  // by client id
    std::optional<std::uint32_t> followed{};
    std::optional<std::uint32_t> spotlighting{};  // another participant whose spotlight is on
    std::optional<AppliedView> applied_view{};
    std::optional<geom::Point> local_pointer{};  // in document units, set by the interface
    std::optional<Presence> presence_sent{};
    bool spotlight = false;
    // What the link reported once connected, and the server's account of itself.
    std::optional<ConnectionInfo> connection{};
    std::optional<HostInfo> hosting{};
    std::optional<Publishing> publishing{};
    // Sharing of a session that has no published file (yet): a local share, or an online share whose
    // upload is still under way. A published file keeps its sharing in `published`.
    std::optional<FileSharing> share{};
    std::string server{};  // the server the session goes through; empty when hosted or joined directly
    std::string chat{};    // own cursor-chat text
    std::map<std::uint32_t, std::string> peer_chats{};
    std::map<std::uint32_t, std::string> peer_colors{};
    std::uint32_t hold = 0;           // raised while a command batch runs: local changes wait
    std::optional<CutSession> cut{};  // failed after the host cut this joined copy
};

// The sharing of the session's file, wherever it is kept.
inline const FileSharing* entry_sharing(const LiveEntry& e) {
    if (e.published && e.published->sharing) return &*e.published->sharing;
    return e.share ? &*e.share : nullptr;
}

}  // namespace brendosta::engine
