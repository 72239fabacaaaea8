#pragma once
// The session's installed plug-ins: finding one, fetching its module (from the cache, or from its files
// at every run), reading plug-in files under a size cap, adding or replacing an entry, and the entry as
// commands report it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "plugin/manifest.h"

namespace brendosta::engine {

inline constexpr std::uint64_t kMaxManifestFileBytes = 262144;
inline constexpr std::uint64_t kMaxModuleFileBytes = 16777216;
inline constexpr std::size_t kMaxModuleBase64Chars = 22369624;
inline constexpr std::string_view kManifestFileName = "brendosta-plugin.json";

EngineResult<const plugin::InstalledPlugin*> find_installed_plugin(const Session& s, std::string_view command,
                                                                   std::string_view id);
// "{path}: not a file of at most {} KB" for a folder, a link or more bytes than the cap, also when the
// file grows while it is read.
EngineResult<std::string> read_plugin_file(std::string_view path, std::uint64_t cap);
// A manifest file whose real path lies outside the folder it was found in (a link) is refused.
EngineResult<void> check_inside_plugin_folder(std::string_view file);
// The module named by the manifest's `main`, beside the manifest file and inside its folder.
EngineResult<std::string> read_plugin_module_file(std::string_view manifest_path,
                                                  const plugin::Manifest& manifest);
EngineResult<PluginModuleBytes> load_plugin_bytes(const Session& s, const plugin::InstalledPlugin& entry);
// Whether an entry with the id was replaced (in place).
bool install_plugin(Session& s, plugin::InstalledPlugin entry, PluginModuleBytes module);
json::Json installed_plugin_json(const Session& s, const plugin::InstalledPlugin& entry);
json::Json plugin_list_json(const Session& s);

PluginModuleBytes share_module(std::string bytes);
// Every open panel of the plug-in closed.
void close_plugin_panels(Session& s, std::string_view id);

}  // namespace brendosta::engine
