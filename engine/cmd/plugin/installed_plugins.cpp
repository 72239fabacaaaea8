/*
 * Keeps the session's list of plug-ins and gets at the module bytes behind each entry. Manifest
 * and module reads go through a size-capped reader, and real paths are compared so that a link or
 * ".." can't lead out of the plug-in's folder. An entry either names its manifest by path, and its
 * module is then read from disk at a run, or has no path and depends on the bytes kept in
 * `plugin_modules` under its id. Adding an entry keeps that cache, the open panels and the changed
 * flag in step with the list.
 */
#include "engine/cmd/plugin/installed_plugins.h"

#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "engine/file_access.h"
#include "platform/files.h"

namespace brendosta::engine {
namespace {

// Whether `path` lies inside `folder`, both canonical, compared component by component.
bool lies_inside(const std::string& path, const std::string& folder) {
    // Whole components are compared, so "/a/bc" is not inside "/a/b": "bc" and "b" differ,
    // although the text of one begins with the other. A folder counts as lying inside itself,
    // which callers that mind must test for.
    const std::filesystem::path p(path);
    const std::filesystem::path f(folder);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace

EngineResult<const plugin::InstalledPlugin*> find_installed_plugin(const Session& s, std::string_view command,
                                                                   std::string_view id) {
    // The pointer leads into `s.plugins` itself, so it must not be kept across a call that adds to
    // or removes from that vector.
    for (const auto& p : s.plugins)
        if (p.manifest.id == id) return &p;
    return invalid_params(command, fmt::format("no plugin `{}` is installed", id));
}

EngineResult<std::string> read_plugin_file(std::string_view path, std::uint64_t cap) {
    // The reader's size error is recognised by its exact text: the message below must keep the
    // wording of read_file_limited, or callers get the count in bytes. A cap of 262144 is told as
    // 256 KB.
    auto bytes = read_file_limited(path, cap);
    if (bytes) return bytes;
    // The general reader counts bytes; plug-in files are told in KB.
    if (bytes.error().text() == fmt::format("{}: not a file of at most {} bytes", path, cap))
        return fail(Message{fmt::format("{}: not a file of at most {} KB", path, cap / 1024)});
    return bytes;
}

EngineResult<void> check_inside_plugin_folder(std::string_view file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name has an empty parent path; "." makes it resolve against the current folder.
    if (folder.empty()) folder = ".";
    auto real_folder = platform::canonical_path(folder.string());
    auto real_file = platform::canonical_path(std::string(file));
    // A file that isn't there is left to the reader, which says so.
    if (!real_folder || !real_file) return {};
    // The second test is needed because lies_inside accepts the folder itself, and a link back to
    // the folder is no manifest file.
    if (!lies_inside(*real_file, *real_folder) || *real_file == *real_folder)
        return fail(
            Message{fmt::format("{}: it leads outside the plugin's folder, to {}", file, *real_file)});
    return {};
}

EngineResult<std::string> read_plugin_module_file(std::string_view manifest_path,
                                                  const plugin::Manifest& manifest) {
    std::filesystem::path folder = std::filesystem::path(manifest_path).parent_path();
    if (folder.empty()) folder = ".";
    // `main` is a file of the plug-in's own folder: a link or "..", leading out of it, is refused.
    const std::string module = (folder / manifest.main).string();
    // Joining an absolute `main` drops the folder altogether, so this comparison covers that case
    // as well as links and "..". When either path can't be resolved, the read below reports the
    // trouble.
    auto real_folder = platform::canonical_path(folder.string());
    auto real_module = platform::canonical_path(module);
    if (real_folder && real_module && !lies_inside(*real_module, *real_folder))
        return fail(
            Message{fmt::format("{}: it leads outside the plugin's folder, to {}", module, *real_module)});
    return read_plugin_file(module, kMaxModuleFileBytes);
}

PluginModuleBytes share_module(std::string bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

EngineResult<PluginModuleBytes> load_plugin_bytes(const Session& s, const plugin::InstalledPlugin& entry) {
    // The cache comes first, which is why install_plugin must erase the id's old bytes when the
    // new entry has a path.
    if (auto it = s.plugin_modules.find(entry.manifest.id); it != s.plugin_modules.end()) return it->second;
    if (!entry.path)
        return fail(Message{
            fmt::format("{} was imported without a manifest file: import it again", entry.manifest.name)});
    bool set_aside = false;
    if (entry.source && s.plugins_folder) {
        auto path = platform::canonical_path(*entry.path);
        auto folder = platform::canonical_path(*s.plugins_folder);
        set_aside = path && folder && lies_inside(*path, *folder);
    }
    // A plug-in the directory installed lies in the program's own folder, which no automation root names.
    SharedAccessGuard kept;
    // The guard is taken away for this one read and must be back before any return, so the error
    // is looked at only after it is restored.
    if (set_aside) kept = swap_access_guard(nullptr);
    auto bytes = read_plugin_module_file(*entry.path, entry.manifest);
    if (set_aside) install_access_guard(std::move(kept));
    if (!bytes) return fail(bytes.error());
    return share_module(std::move(*bytes));
}

void close_plugin_panels(Session& s, std::string_view id) {
    std::erase_if(s.plugin_panels, [&](const OpenPanel& p) { return p.manifest.id == id; });
}

bool install_plugin(Session& s, plugin::InstalledPlugin entry, PluginModuleBytes module) {
    // Copied, because `entry` is moved into the list before the function is done with the id.
    const std::string id = entry.manifest.id;
    if (!entry.path)
        s.plugin_modules[id] = std::move(module);
    else
        s.plugin_modules.erase(id);
    close_plugin_panels(s, id);
    s.plugins_changed = true;
    // Replacing in place keeps the plug-in's position in the list; a new id goes to the end.
    for (auto& p : s.plugins)
        if (p.manifest.id == id) {
            p = std::move(entry);
            return true;
        }
    s.plugins.push_back(std::move(entry));
    return false;
}

json::Json installed_plugin_json(const Session& s, const plugin::InstalledPlugin& entry) {
    json::Json out = plugin::manifest_to_json(entry.manifest);
    // The assignments below need an object to add members to.
    if (!out.is_object()) out = json::Json{{"id", entry.manifest.id}};
    out["path"] = entry.path ? json::Json(*entry.path) : json::Json();
    out["source"] = entry.source ? json::Json(*entry.source) : json::Json();
    // A path is enough to count as loaded; whether the file still exists is not looked at here.
    out["loaded"] = entry.path.has_value() || s.plugin_modules.contains(entry.manifest.id);
    return out;
}

json::Json plugin_list_json(const Session& s) {
    json::Json list = json::Json::array();
    for (const auto& p : s.plugins)
        list.push_back(installed_plugin_json(s, p));
    json::Json last;
    if (s.last_plugin_run)
        last = json::Json{{"command", s.last_plugin_run->command}, {"id", s.last_plugin_run->plugin}};
    return json::Json{{"last", std::move(last)}, {"plugins", std::move(list)}};
}

}  // namespace brendosta::engine
