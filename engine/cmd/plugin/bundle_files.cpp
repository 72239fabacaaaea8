/*
 * Turns a plug-in folder into an in-memory bundle, and a bundle back into an installed folder.
 * Packing finds the manifest, validates it, then reads the module it names and the assets in name
 * order, with the thread's access guard still in force. Installing sets that guard aside, builds
 * the new version beside the old one and swaps them by renaming, so the steps of the swap must
 * keep their order. Removal deletes a folder only when it was installed from a directory and sits
 * directly in the plug-ins folder.
 */
#include "engine/cmd/plugin/bundle_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/log.h"
#include "base/unicode.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/file_access.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kPublish = "plugin.directory.publish";

// The seam is one function-local static shared by the whole program; while it is empty, renames go
// straight to the file system.
RenameSeam& rename_seam() {
    static RenameSeam seam;
    return seam;
}

// A returned text means failure and an empty optional means success, so `if (auto e =
// rename_folder(...))` is the error branch.
std::optional<std::string> rename_folder(const fs::path& from, const fs::path& to) {
    if (rename_seam())
        if (auto e = rename_seam()(from.string(), to.string())) return e;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

// Component by component, both made canonical where they exist.
bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    // A path that can't be resolved counts as a different folder, which makes the caller delete
    // nothing.
    if (ea || eb) return false;
    auto ia = ca.begin(), ib = cb.begin();
    for (; ia != ca.end() && ib != cb.end(); ++ia, ++ib) {
        if (ia->empty() && ib->empty()) continue;
        if (*ia != *ib) return false;
    }
    // A trailing slash adds an empty last component, so `/a/b` and `/a/b/` match, while `/a/b` and
    // `/a/b/c` don't because `c` is left over.
    auto rest_empty = [](fs::path::iterator i, fs::path::iterator end) {
        for (; i != end; ++i)
            if (!i->empty()) return false;
        return true;
    };
    return rest_empty(ia, ca.end()) && rest_empty(ib, cb.end());
}

// The program's own folder: no automation root names it, so the thread's guard is set aside for it.
class GuardAside {
  public:
    // The previous guard is held here and put back by the destructor, whichever return ends the
    // scope. Copying is deleted because each copy would try to restore it.
    GuardAside() : kept_(swap_access_guard(nullptr)) {}
    ~GuardAside() { install_access_guard(std::move(kept_)); }
    GuardAside(const GuardAside&) = delete;
    GuardAside& operator=(const GuardAside&) = delete;

  private:
    SharedAccessGuard kept_;
};

}  // namespace

void set_install_rename_seam(RenameSeam seam) {
    rename_seam() = std::move(seam);
}

EngineResult<plugin::PluginBundle> pack_plugin_folder(std::string_view given) {
    std::string path(base::trim_white_space(given));
    std::error_code ec;
    // Made absolute so that parent_path below has a folder to give: a bare file name has an empty
    // parent. If this fails, the path stays as given.
    if (auto abs = fs::absolute(fs::path(path), ec); !ec) path = abs.string();
    if (auto info = metadata_checked(path); info && info->is_folder)
        path = (fs::path(path) / kManifestFileName).string();
    // The check comes before the first read of the manifest; each asset gets the same check before
    // it is read.
    if (auto inside = check_inside_plugin_folder(path); !inside) return fail(inside.error());
    auto text = read_plugin_file(path, kMaxManifestFileBytes);
    if (!text) return fail(text.error());
    if (!base::is_valid_utf8(*text)) return invalid_params(kPublish, "the manifest isn't UTF-8 text");
    auto manifest = plugin::validate_manifest(*text);
    if (!manifest) return invalid_params(kPublish, manifest.error());
    auto module = read_plugin_module_file(path, *manifest);
    if (!module) return fail(module.error());

    plugin::PluginBundle bundle{std::move(*text), std::move(*module), {}};
    const fs::path assets = fs::path(path).parent_path() / "assets";
    auto entries = read_dir_checked(assets.string());
    // A missing or unreadable assets folder isn't an error: the bundle simply has no assets.
    if (!entries) return bundle;
    std::vector<std::string> files;
    for (const auto& e : *entries) {
        // Subfolders and other entries that aren't files are skipped, and they don't count towards
        // the limit.
        auto info = metadata_checked(e);
        if (info && info->is_file) files.push_back(e);
    }
    if (files.size() > plugin::kMaxBundleAssets)
        return invalid_params(kPublish, fmt::format("a plugin's assets folder holds at most {} files",
                                                    plugin::kMaxBundleAssets));
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(fs::path(f).filename().string());
    // Indices are sorted instead of names, so `files` and `names` stay matched: names {b, a} give
    // the order {1, 0}. The bundle's asset order then doesn't depend on how the directory was
    // listed.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t i : order) {
        if (auto ok = plugin::check_asset_name(names[i]); !ok) return invalid_params(kPublish, ok.error());
        if (auto inside = check_inside_plugin_folder(files[i]); !inside) return fail(inside.error());
        auto data = read_plugin_file(files[i], kMaxAssetFileBytes);
        if (!data) return fail(data.error());
        bundle.assets.push_back(plugin::BundleAsset{names[i], std::move(*data)});
    }
    return bundle;
}

// An empty optional inside a success means there is no plug-ins folder, so nothing was written and
// `manifest` is unchanged. Otherwise `manifest.main` is rewritten in place, and the caller sees
// that change too.
tl::expected<std::optional<std::string>, std::string> install_bundle_files(
    const Session& s, plugin::Manifest& manifest, const plugin::PluginBundle& bundle) {
    if (!s.plugins_folder) return std::nullopt;
    GuardAside aside;
    const fs::path folder(*s.plugins_folder);
    // Hashing gives a name of fixed length made of hex digits only, whatever characters the id
    // holds; 32 digits are 128 bits of the hash.
    const fs::path target = folder / plugin::sha256_lower_hex(manifest.id).substr(0, 32);
    const fs::path partial = fs::path(target.string() + ".partial");
    const fs::path old = fs::path(target.string() + ".old");
    // Cleans up only the partial folder, with an error code of its own; the installed version and
    // `.old` are left alone.
    auto failed = [&](std::string reason) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return tl::unexpected(fmt::format("couldn't write it to {}: {}", folder.string(), reason));
    };
    std::error_code ec;
    // What an interrupted install left: a version moved aside goes back when none is in place.
    if (fs::exists(old, ec)) {
        if (!fs::exists(target, ec))
            rename_folder(old, target);
        else
            fs::remove_all(old, ec);
    }
    // Files left by an earlier attempt would otherwise end up in the new version.
    fs::remove_all(partial, ec);
    // Set before the manifest is written below, since it must name the file the module is stored
    // under.
    manifest.main = "module.wasm";
    fs::create_directories(partial, ec);
    if (ec) return failed(ec.message());

    auto write = [&](const fs::path& p, std::string_view bytes) -> std::optional<std::string> {
        auto w = write_file_checked(p.string(), bytes);
        if (!w) return w.error().text();
        return std::nullopt;
    };
    if (auto e = write(partial / "module.wasm", bundle.module)) return failed(*e);
    if (!bundle.assets.empty()) {
        fs::create_directory(partial / "assets", ec);
        if (ec) return failed(ec.message());
        for (const auto& a : bundle.assets)
            if (auto e = write(partial / "assets" / a.name, a.data)) return failed(*e);
    }
    if (auto e = write(partial / kManifestFileName, plugin::write_manifest_pretty(manifest)))
        return failed(*e);

    const bool had = fs::exists(target, ec);
    // The installed folder has to move out of the way first, because a rename onto a folder with
    // files in it fails. If the second rename fails, the old version is moved back.
    if (had)
        if (auto e = rename_folder(target, old)) return failed(*e);
    if (auto e = rename_folder(partial, target)) {
        if (had) rename_folder(old, target);
        return failed(*e);
    }
    // A failure here is ignored: the new version is in place, and the next install of this id
    // tries to clear the leftover.
    if (had) fs::remove_all(old, ec);
    return (target / kManifestFileName).string();
}

void remove_directory_install(const Session& s, const plugin::InstalledPlugin& entry) {
    if (!entry.path || !entry.source || !s.plugins_folder) return;
    const fs::path folder = fs::path(*entry.path).parent_path();
    // The path is {plug-ins folder}/{plug-in folder}/{manifest}, so two parent steps must arrive
    // at the plug-ins folder. A plug-in kept elsewhere on disk is left untouched.
    if (!same_folder(folder.parent_path(), fs::path(*s.plugins_folder))) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec && base::log_enabled("brendosta_engine::plugin_directory", base::LogLevel::Warn))
        base::log("brendosta_engine::plugin_directory", base::LogLevel::Warn,
                  fmt::format("plugins: couldn't delete {}: {}", folder.string(), ec.message()));
}

}  // namespace brendosta::engine
