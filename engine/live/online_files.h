#pragma once
// Entries of the online-files list (`collab.files`): one per online file recorded on this computer and
// one per server that could not report on its files. Entries never carry the owner token, the share
// links received, or a server key from the recorded address.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/live/live_entry.h"
#include "json/value.h"

namespace brendosta::engine {

struct Session;

// A live-session entry that shows an online file.
struct OnlineSessionRef {
    std::uint64_t id = 0;
    std::string server;
    std::string file;
    std::optional<std::uint64_t> document;  // the tab id it is bound to
};

// The address before its first "?", after its first "://", without trailing "/".
std::string_view server_label(std::string_view server);
// The address without its query (where a server key travels).
std::string_view server_without_query(std::string_view server);
// The comparable form of an address: before the first "?", trimmed of white space, ASCII letters in
// lower case, no trailing "/", and the scheme's default port (":443" after "wss://", ":80" otherwise)
// dropped from the end of the host. The scheme stays: ws and wss addresses differ.
std::string normalize_server_address(std::string_view address);
// The text before the first "?", trimmed of white space.
std::string_view trim_server_address(std::string_view address);
bool same_server(std::string_view a, std::string_view b);
// "unknown", "online" or "gone".
json::Json file_state_value(OnlineFileState state);

// The first entry, in table order, on the record's server with the record's file id.
const OnlineSessionRef* session_for_online_file(std::span<const OnlineSessionRef> live,
                                                const OnlineFile& record);

json::Json online_file_entry(const Session& session, std::span<const OnlineSessionRef> live,
                             const OnlineFile& record);
json::Json server_problem_entry(std::string_view server, const ServerProblem& problem);
// One entry per pair, in byte order of the addresses.
json::Json server_problem_entries(const std::map<std::string, ServerProblem, std::less<>>& problems);

}  // namespace brendosta::engine
