/*
 * Resolves an online file in two directions: from a file id given to a command to an index in the
 * recorded list, and from a tab to the file its live session shows. Both compare addresses with
 * same_server, so differences of spelling do not split one server in two. Neither changes the
 * session.
 */
#include "engine/live/online_file_lookup.h"

#include "engine/live/live.h"
#include "engine/live/online_files.h"
#include "engine/session.h"

namespace brendosta::engine {

EngineResult<std::size_t> online_file_index(std::span<const OnlineFile> files, std::string_view command,
                                            std::string_view file, std::optional<std::string_view> server) {
    auto matches = [&](const OnlineFile& f) {
        return f.file == file && (!server || same_server(f.server, *server));
    };
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!matches(files[i])) continue;
        // The scan goes on after the first hit, since a second one makes the id ambiguous and
        // returning the first would pick a server silently.
        if (found)
            return invalid_params(command, "files on several servers have that id: say which with `server`");
        found = i;
    }
    if (!found)
        return invalid_params(
            command, "no online file with that id is recorded on this computer (`collab.files` lists them)");
    return *found;
}

std::optional<TabOnlineFile> online_file_of_tab(const Session& session, std::uint64_t tab) {
    std::optional<std::uint64_t> id = live_session_for_tab(session.live, tab);
    if (!id) return std::nullopt;
    auto it = session.live.entries.find(*id);
    if (it == session.live.entries.end()) return std::nullopt;
    const LiveEntry& entry = it->second;
    const bool joined = entry.state == LiveConnection::live || entry.state == LiveConnection::reconnecting ||
                        entry.state == LiveConnection::failed;
    if (entry.shared_tab != tab || !joined || !entry.identity) return std::nullopt;
    auto server_and_file = session_server_and_file(entry);
    if (!server_and_file) return std::nullopt;
    const auto& [server, file] = *server_and_file;
    for (const OnlineFile& record : session.prefs.online_files) {
        // The session's own spelling of the address is returned, trimmed, not the record's, which
        // may differ in case or default port.
        if (record.file == file && same_server(record.server, server))
            return TabOnlineFile{std::string(trim_server_address(server)), file, *entry.identity};
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
