#pragma once
// Plug-in bundles and the folders on disk: a plug-in folder packed into a bundle for publishing, an
// accepted bundle unpacked into the program's plug-ins folder, and that folder removed again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "engine/errors.h"
#include "engine/session.h"
#include "plugin/bundle.h"
#include "plugin/manifest.h"

namespace brendosta::engine {

inline constexpr std::uint64_t kMaxAssetFileBytes = 32u << 20;

// The manifest (as read, not written anew), the module it names and the files of its `assets` folder.
EngineResult<plugin::PluginBundle> pack_plugin_folder(std::string_view path);

// Writes the bundle into `{plugins folder}/{first 32 digits of the id's SHA-256}`: a `.partial` folder
// first, then the installed folder moved aside to `.old`, the new one renamed into place and `.old`
// removed, so that a crash or a failed rename leaves one complete version installed. The manifest's `main`
// becomes module.wasm. Answers the installed manifest file, or none without a plug-ins folder.
tl::expected<std::optional<std::string>, std::string> install_bundle_files(
    const Session& s, plugin::Manifest& manifest, const plugin::PluginBundle& bundle);
// The folder of a plug-in installed from a directory, when it lies right inside the plug-ins folder;
// a failure is only logged.
void remove_directory_install(const Session& s, const plugin::InstalledPlugin& entry);

// Tests make a rename fail: given (from, to), an error text fails it.
using RenameSeam = std::function<std::optional<std::string>(const std::string&, const std::string&)>;
void set_install_rename_seam(RenameSeam seam);

}  // namespace brendosta::engine
