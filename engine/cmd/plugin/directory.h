#pragma once
// The local half of a plug-in directory on a server: what an entry's install status is, the checks a
// download passes before it is installed and its registration, and the bundle a publish uploads. The
// exchange with the server itself is the server link's.

#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/plugins/plugin_entry.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// The address trimmed and cut before its `?`, so that a label never carries the server's key.
std::string directory_server_label(std::string_view address);
// The version of the installed plug-in with that id.
std::optional<std::string> installed_plugin_version(const Session& s, std::string_view id);
// The entry's JSON with `installed` (the installed version or null) and `update` (the entry is newer).
json::Json directory_entry_status(const PluginEntry& entry, const Session& s);

struct DirectoryDownload {
    std::string requested_id;
    std::optional<std::string> requested_version;
    std::optional<std::string> shown_sha256;  // the `sha256` parameter
    std::string server;                       // as the command resolved it
};
// A download checked against what was asked and shown, then unpacked and installed:
// {installed, name, version, permissions, sha256, path, source, replaced}. Nothing is registered when a
// check fails ("{id} wasn't installed: {reason}").
CommandResult install_directory_download(Session& s, const DirectoryDownload& asked, const PluginEntry& entry,
                                         std::string_view bundle);

// The bundle `plugin.directory.publish` uploads: packed from `path`, else from the installed `plugin`,
// checked, at most 32 MiB.
EngineResult<std::string> directory_publish_bundle(const Session& s, const json::Json& params);

}  // namespace brendosta::engine
