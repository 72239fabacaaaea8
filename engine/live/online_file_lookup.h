#pragma once
// Finding online files: by the id a command names, and by the tab that is live-connected to one (which
// a recovery copy records so that the document can be linked to its file again).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/live/live_entry.h"

namespace brendosta::engine {

struct Session;

// The record with that file id (on that server when one is given): "no online file with that id is
// recorded on this computer (`collab.files` lists them)" when none is, "files on several servers have that
// id: say which with `server`" when more than one is; both the command's InvalidParams.
EngineResult<std::size_t> online_file_index(std::span<const OnlineFile> files, std::string_view command,
                                            std::string_view file, std::optional<std::string_view> server);

struct TabOnlineFile {
    std::string server;  // trimmed, without its query
    std::string file;
    SessionIdentity identity;
    bool operator==(const TabOnlineFile&) const = default;
};
// The online file of the tab's live session: its entry shows this tab, is live, reconnecting or failed,
// knows its session, and shows a file recorded in the preferences.
std::optional<TabOnlineFile> online_file_of_tab(const Session& session, std::uint64_t tab);

}  // namespace brendosta::engine
