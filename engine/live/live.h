#pragma once
// What the session keeps for tabs shared in live sessions: which entry belongs to a tab, whether the tab
// may be edited, installing documents that came from the session, applying received batches, putting
// back changes recovered after a crash, the sharing information of published files, and ending entries
// whose tab was closed. The network side only fills queues and takes what the host hook hands it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/live/online_files.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::string_view kViewOnlyReason =
    "View only: the link you joined with lets you see this file, not change it";
inline constexpr std::string_view kPublishingReason =
    "The file is being published: you can edit it again once it is on the server";
inline constexpr std::string_view kLiveFileClosedNotice =
    "The live session's file was closed, so you left the session";
inline constexpr std::string_view kRecoveredChangesLabel = "Recovered changes";
inline constexpr std::string_view kLiveLogTarget = "brendosta_engine::live";
inline constexpr std::string_view kLiveUnavailableReason =
    "live sessions aren't available here (the desktop app and the MCP server host and join them; the web "
    "build joins)";
inline constexpr std::string_view kOnlineSharingOff =
    "online sharing is off: choose a server in Preferences (or share on the local network)";

// The refusal where no live link is installed.
tl::unexpected<EngineError> live_unavailable(std::string_view command);

// Host or guest once connected (the connection record, else the session description).
std::optional<LiveRole> entry_role(const LiveEntry& e);
// Among the entries owned by the tab (or by no tab), one with a shared tab first, then the larger id.
std::optional<std::uint64_t> live_session_for_tab(const LiveTable& table, std::optional<std::uint64_t> tab);
// The current tab's entry, else the session-wide local state.
const LiveEntry& collab_state(const Session& s);
const LiveEntry& collab_state_for_tab(const Session& s, std::uint64_t tab);
// The user name trimmed; "You" (never set) is sent as an empty name, any other keeps 64 printable
// characters.
std::string live_display_name(const Session& s);

// The open file's session, if any.
std::optional<std::uint64_t> active_session_id(const Session& s);
LiveEntry* active_session(Session& s);
// The tab's session was joined from here (a guest connection).
bool tab_is_joined(const Session& s);
std::optional<std::size_t> entry_tab_index(const Session& s, const LiveEntry& entry);

// The first entry, in entry-id order, whose shared tab is this one.
const LiveEntry* live_entry_for_tab(const Session& s, std::uint64_t tab_id);
// A session bound to the tab keeps its document in sync (it has a guest state).
bool tab_syncs_live(const Session& s, std::uint64_t tab_id);
std::optional<std::uint64_t> live_entry_id_for_tab(const Session& s, std::uint64_t tab_id);

// Why the tab may not be edited now because of its live session, or none.
std::optional<std::string_view> edit_block_reason(const Session& s);
std::optional<std::string_view> edit_block_reason_for_tab(const Session& s, std::uint64_t tab_id);
inline std::optional<std::string_view> edit_block_reason(const Session& s, std::uint64_t tab_id) {
    return edit_block_reason_for_tab(s, tab_id);
}

// Installs a snapshot from the live session; never an undo step.
void replace_tab_document(Session& s, std::uint64_t tab, Snapshot snapshot);

// (server, file id) of a published file: the server it is shared through when shared online, else the
// one it was published to.
std::optional<std::pair<std::string, std::string>> session_server_and_file(const LiveEntry& entry);
// The first active entry (connecting, live, reconnecting) showing the file; with its id.
std::optional<std::pair<std::uint64_t, const LiveEntry*>> session_for_online_file(const Session& s,
                                                                                  const OnlineFile& record);
void update_sessions_for_file(Session& s, std::string_view server, std::string_view file,
                              const std::optional<Shared>& shared);

// New sharing information for the file of the shown tab's live session (without a shown tab, the entry
// bound to no tab): every session on the same server and file takes it; a session on no server drops it.
void refresh_shared_sessions(Session& s, const std::optional<Shared>& shared);

// While one lives, the guest's change state sends as many messages as the connection's tokens allow (and
// merges what waits); what it sent is taken from them at its end. Outside of one the state sends
// nothing: what waits goes out with the next paced send.
class PacedSends {
  public:
    explicit PacedSends(GuestConnection& guest);
    ~PacedSends();
    PacedSends(const PacedSends&) = delete;
    PacedSends& operator=(const PacedSends&) = delete;

  private:
    GuestConnection& guest_;
    std::size_t given_ = 0;
};
// Sends what the guest's entry holds back, as its tokens allow.
void send_held_batches(Session& s, std::uint64_t entry_id);
// Seconds until a held batch may go out, when one waits for tokens.
std::optional<double> held_batches_wait(const Session& s);

// The entry of the tab's cut session: none when it has none, or when another session shares the tab.
std::optional<std::uint64_t> cut_session_for_tab(const Session& s, std::uint64_t tab_id);
// Joins the cut session again as the same person: what never reached the host and what was made in the
// tab meanwhile go out once it is back. The new entry's id.
EngineResult<std::uint64_t> rejoin_cut_session(Session& s, std::string_view command, std::uint64_t entry_id);

// Fails the entry: logs the message, tells the host hook the entry ended, and leaves it "failed".
void live_log(Session& s, std::uint64_t entry_id, std::string_view message);
// Sends the tab's change since the last synchronised snapshot as one batch (a guest's entry only).
void live_state_for_tab(Session& s, std::uint64_t tab_id, std::optional<std::string_view> label);

void apply_remote_batches(Session& s, std::uint64_t entry_id);
void apply_recovered_changes(Session& s);
void reconcile_live_sessions(Session& s);

// The status report of `collab_state`.
json::Json collab_status(const Session& s);

}  // namespace brendosta::engine
