/*
 * Decides whether a downloaded plug-in may be installed, and builds the bundle that a publish
 * sends. A download passes through identity, size, hash and manifest checks in turn; only then are
 * its files written, and only after that is it registered in the session. Publishing starts from a
 * folder or an installed plug-in and applies the same bundle check before turning it into bytes.
 * Listing compares the directory's entries with the session's installed plug-ins.
 */
#include "engine/cmd/plugin/directory.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/cmd/plugin/bundle_files.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/params/params.h"
#include "engine/plugins/plugin_checks.h"
#include "plugin/bundle.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kPublish = "plugin.directory.publish";

}  // namespace

// Without a `?`, find gives npos and substr keeps the whole text; `host/?key=k` becomes `host/`.
std::string directory_server_label(std::string_view address) {
    std::string_view t = base::trim_white_space(address);
    return std::string(t.substr(0, t.find('?')));
}

std::optional<std::string> installed_plugin_version(const Session& s, std::string_view id) {
    for (const auto& p : s.plugins)
        if (p.manifest.id == id) return p.manifest.version;
    return std::nullopt;
}

json::Json directory_entry_status(const PluginEntry& entry, const Session& s) {
    json::Json out = plugin_entry_to_value(entry);
    auto installed = installed_plugin_version(s, entry.id);
    out["installed"] = installed ? json::Json(*installed) : json::Json();
    // The `&&` stops before the dereference when nothing is installed, so `update` is then false.
    // It is also false when the entry's version is equal or older.
    out["update"] = installed && plugin::compare_plugin_versions(entry.version, *installed) ==
                                     std::strong_ordering::greater;
    return out;
}

CommandResult install_directory_download(Session& s, const DirectoryDownload& asked, const PluginEntry& entry,
                                         std::string_view bundle) {
    // Every refusal names the id that was asked for, not the one the server sent.
    auto refuse = [&](std::string_view reason) {
        return fail(plugin_not_installed_error(asked.requested_id, reason));
    };
    // Without a requested version, whichever version the server chose is accepted.
    const bool same_version = !asked.requested_version ||
                              plugin::compare_plugin_versions(entry.version, *asked.requested_version) ==
                                  std::strong_ordering::equal;
    if (entry.id != asked.requested_id || !same_version)
        return refuse("the server sent another plugin than the one asked for");
    // Checked before hashing, so an oversized download costs no further work.
    if (bundle.size() > plugin::kMaxBundleBytes) return refuse("the download is too large");
    const std::string sha = plugin::sha256_lower_hex(bundle);
    // This hash arrived with the reply and shows that the bytes match their entry. The one checked
    // next comes from the caller and ties them to what was shown earlier.
    if (sha != entry.sha256) return refuse("the download doesn't match the SHA-256 the directory lists");
    // Before the bundle is read: the user confirmed the one that was shown.
    if (asked.shown_sha256 && sha256_differs(sha, *asked.shown_sha256))
        return refuse("the download isn't the version that was shown (its SHA-256 differs)");
    auto read = plugin::read_plugin_bundle(bundle, plugin::kMaxBundleBytes);
    if (!read) return refuse(read.error());
    auto manifest = plugin::check_plugin_bundle(*read);
    if (!manifest) return refuse(manifest.error());
    // The plug-in is registered under its manifest's id and version, so those must agree with the
    // entry that was checked above.
    if (manifest->id != entry.id || manifest->version != entry.version)
        return refuse("its manifest doesn't match the directory's entry");
    auto path = install_bundle_files(s, *manifest, *read);
    if (!path) return refuse(path.error());
    const std::string label = directory_server_label(asked.server);
    // Built before the registration below, which moves the manifest away. `path` is null when
    // there is no plug-ins folder.
    json::Json out{{"installed", manifest->id},
                   {"name", manifest->name},
                   {"version", manifest->version},
                   {"permissions", plugin::permissions_to_json(manifest->permissions)},
                   {"sha256", sha},
                   {"path", *path ? json::Json(**path) : json::Json()},
                   {"source", label}};
    // Registered only once the files are in place, so a failed write leaves the session's plug-in
    // list as it was.
    const bool replaced = install_plugin(s, plugin::InstalledPlugin{std::move(*manifest), *path, label},
                                         share_module(read->module));
    out["replaced"] = replaced;
    return out;
}

EngineResult<std::string> directory_publish_bundle(const Session& s, const json::Json& params) {
    // Starts as an empty bundle only so that each branch can assign its result; the branch that
    // finds neither parameter returns.
    EngineResult<plugin::PluginBundle> bundle = plugin::PluginBundle{};
    if (auto path = text_param(params, "path")) {
        bundle = pack_plugin_folder(*path);
    } else if (auto id = text_param(params, "plugin")) {
        auto entry = find_installed_plugin(s, kPublish, *id);
        if (!entry) return fail(entry.error());
        if ((*entry)->path) {
            // Packed again from disk, so the assets folder is included and edits made since the
            // install are picked up.
            bundle = pack_plugin_folder(*(*entry)->path);
        } else {
            // With no folder to read, the bundle is made from the session's module and a newly
            // written manifest, and carries no assets.
            auto bytes = load_plugin_bytes(s, **entry);
            if (!bytes) return fail(bytes.error());
            bundle = plugin::PluginBundle{plugin::write_manifest_text((*entry)->manifest),
                                          std::string((*bytes)->begin(), (*bytes)->end()),
                                          {}};
        }
    } else {
        return invalid_params(
            kPublish,
            "pass `path` (a plugin folder or its brendosta-plugin.json) or `plugin` (an installed "
            "plugin's id)");
    }
    if (!bundle) return fail(bundle.error());
    if (auto ok = plugin::check_plugin_bundle(*bundle); !ok) return invalid_params(kPublish, ok.error());
    std::string bytes = plugin::write_plugin_bundle(*bundle);
    // The limit applies to the finished bundle, not to its separate parts; shifting by 20 turns
    // bytes into MiB, so 33554432 reads as 32.
    if (bytes.size() > plugin::kMaxBundleBytes)
        return invalid_params(kPublish,
                              fmt::format("the plugin is larger than {} MiB", plugin::kMaxBundleBytes >> 20));
    return bytes;
}

}  // namespace brendosta::engine
