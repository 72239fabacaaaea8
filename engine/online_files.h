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

#include "json/value.h"

namespace brendosta::engine {

struct Session;

enum class OnlineFileState : std::uint8_t { unknown, online, gone };

struct ViewLink {
    std::optional<std::string> code;
};
struct FileSharing {
    std::optional<std::string> edit_code;
    std::optional<ViewLink> view_link;
};

// The online-file record kept with the preferences, as far as the list reads it.
struct OnlineFile {
    std::string server;  // as recorded: may hold a scheme, a path and a query with a server key
    std::string file;
    std::string name;
    std::uint64_t created = 0;
    std::uint64_t opened = 0;
    std::optional<std::uint64_t> expires;
    std::optional<FileSharing> sharing;
    OnlineFileState state = OnlineFileState::unknown;
};

// A live-session entry that shows an online file.
struct OnlineSessionRef {
    std::uint64_t id = 0;
    std::string server;
    std::string file;
    std::optional<std::uint64_t> document;  // the tab id it is bound to
};

struct ServerOffline {
    std::string reason;
};
struct ServerUnsupported {};
using ServerProblem = std::variant<ServerOffline, ServerUnsupported>;

// The address before its first "?", after its first "://", without trailing "/".
std::string_view server_label(std::string_view server);
// The address without its query (where a server key travels).
std::string_view server_without_query(std::string_view server);
// Same label, host letters compared without case.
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
