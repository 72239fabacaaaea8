#pragma once
// The "peers" and "sessions" lists of the live-session status report: one entry per person in the live
// session of the active document, and one per live-session entry the engine keeps. Every lookup that
// finds nothing writes null.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/live/live_entry.h"
#include "engine/live/presence_records.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

struct Session;

struct Person {
    std::uint32_t client_id = 0;
    std::string name;
    std::string color;
};

using LiveState = LiveConnection;
inline constexpr const auto& kLiveStateNames = kLiveConnectionNames;

struct LiveLinkDescription {
    bool hosting = false;
    std::string file_name;
    std::string invite_link;
};

struct LiveSessionEntry {
    std::uint64_t session = 0;
    std::optional<std::uint64_t> tab;
    LiveState state = LiveState::off;
    std::string reason;  // when failed
    std::optional<LiveLinkDescription> link;
    std::uint64_t peers = 0;
};

// {"cursor": [page, x, y] | null, "editing_text": {"caret", "node", "selection"} | null, "selection":
// [ids], "viewport": [page, x, y, width, height] | null}; null for none. The caret is the end of the
// edited range; a non-empty range is the selection.
json::Json presence_to_json(const Presence* presence);
// An element of the session's page list: {"id", "name"}.
json::Json page_entry_to_value(NodeId id, std::string_view name);
// "host" or "guest".
std::string_view live_role_name(LiveRole role);

// People in ascending client-id order; `document` is the session's document (none when no document is
// open), where edited text layers are looked up by id.
json::Json live_peer_entries(const std::map<std::uint32_t, Person>& people,
                             const std::map<std::uint32_t, Presence>& presence,
                             const std::map<std::uint32_t, std::string>& chat,
                             const model::Document* document);

// Entries in ascending key order. An invite link keeps its token only where the command exists to show
// it (`with_link_tokens`); elsewhere the "token" and "key" parameters are dropped from it.
json::Json live_session_entries(const Session& session,
                                const std::map<std::uint64_t, LiveSessionEntry>& entries,
                                bool with_link_tokens);

// The link with its "token" and "key" query parameters removed.
std::string link_without_secrets(std::string_view link);

// {open, operator, terms, idleDays (two decimals; null when files are kept), maxFileMb, expires}.
json::Json host_info_json(const HostInfo& info);
// The status report of one live session (`entry_id` none for the session-wide local state): its id,
// status with reason and attempt, role, own client id, access and whether the bound tab may be edited,
// the published file, the join code and sharing, following and spotlight, the bound tab's text editing,
// the people, and every session of the table. What only the network side knows (its link, names,
// addresses, pages, host information) is reported as null.
json::Json live_session_descriptor(const Session& session, const LiveEntry& entry,
                                   std::optional<std::uint64_t> entry_id);

}  // namespace brendosta::engine
