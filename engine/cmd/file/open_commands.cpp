/*
 * Opens files as tabs, from a path, from base64 data, from the recent list or from a recovery
 * copy. `file_open` first looks for a tab that already shows the path, and otherwise parses the
 * file and hands the result to `tab_from_open_result`, which also restores saved versions and
 * branches. `file_open_recent` maintains the list in `s.recent_files` and passes the chosen path
 * to `file_open`. Recovery uses the same tab builder but marks its tab as unsaved.
 */
#include "engine/cmd/file/open_commands.h"

#include <cmath>

#include <fmt/format.h>

#include "base/base64.h"
#include "engine/cmd/file/images_by_hash.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/params/variables_param.h"
#include "engine/save_jobs.h"
#include "engine/session.h"
#include "engine/tab_state.h"
#include "format/native_archive.h"
#include "json/value.h"
#include "platform/files.h"

namespace brendosta::engine {
namespace {

// Equal texts, or texts of existing entries whose canonical paths are equal.
bool same_file(std::string_view a, std::string_view b) {
    if (a == b) return true;
    auto ca = platform::canonical_path(std::string(a));
    if (!ca) return false;
    auto cb = platform::canonical_path(std::string(b));
    return cb && *ca == *cb;
}

// Images of a recovery copy kept beside it, by hash.
class FolderImages final : public format::ImageSource {
  public:
    // Held as an optional because that is what `image_by_hash_name` takes; here it is always
    // filled.
    explicit FolderImages(std::string folder) : folder_(std::move(folder)) {}
    std::optional<model::ImageBytes> fetch(std::string_view hash) override {
        auto bytes = image_by_hash_name(folder_, hash);
        if (!bytes) return std::nullopt;
        return model::ImageBytes(bytes->begin(), bytes->end());
    }

  private:
    std::optional<std::string> folder_;
};

// Exact texts are tried over all tabs first, so a literal match wins over an earlier tab with
// another spelling, and the file system is consulted only when no text matches.
std::optional<std::size_t> open_tab_with_path(const Session& s, std::string_view path) {
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].path && *s.tabs[i].path == path) return i;
    // A second spelling of an open file ("a/../x.pelto") must not open a second tab saving over the first.
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].path && same_file(*s.tabs[i].path, path)) return i;
    return std::nullopt;
}

void set_open_notice(Session& s, std::string_view path, const std::vector<std::string>& notes) {
    // With nothing to report, a notice that is already set stays as it is.
    if (notes.empty()) return;
    const std::string stem = file_stem_or_untitled(path);
    // A single note is shown in full; for three notes on "logo.pelto" the text gives the count 3
    // and quotes the first one.
    if (notes.size() == 1)
        s.notice = fmt::format("{}: {}", stem, notes.front());
    else
        s.notice = fmt::format("{}: {} problems were repaired or left out while opening it, e.g. {}", stem,
                               notes.size(), notes.front());
}

CommandResult file_open(Session& s, const json::Json& params) {
    auto variables = variables_param("file.open", params);
    if (!variables) return fail(variables.error());
    // Points into `variables`, which lives to the end of the function, past both places that read
    // the file.
    const json::Json* given_variables = *variables ? &**variables : nullptr;
    std::optional<std::string> path = text_param(params, "path");
    std::optional<OpenResult> opened;
    std::string name;
    if (!path) {
        auto data = text_param(params, "data");
        if (!data) return invalid_params("file.open", "`path` must be a string");
        auto given = text_param(params, "name");
        if (!given) return invalid_params("file.open", "`name` must be a string");
        auto bytes = base::base64_decode(*data);
        if (!bytes) return invalid_params("file.open", "`data` is not valid base64");
        OpenInputs inputs;
        inputs.variables = given_variables;
        auto read = open_bytes(*bytes, *given, inputs);
        if (!read) return fail(read.error());
        opened = std::move(*read);
        name = *given;
    } else {
        // An open file is only brought to the front: it is not read again, so unsaved edits stay,
        // and any `variables` passed are not applied.
        if (auto open = open_tab_with_path(s, *path)) {
            s.active = *open;
            remember_recent_file(s, *path);
            return json::Json::object({{"index", json::json_uint(*open)}});
        }
        auto read = open_path(*path, given_variables);
        if (!read) return fail(read.error());
        opened = std::move(*read);
        name = *path;
    }
    // The tab keeps the path only for a native .json or .pelto file. An imported one, such as a
    // .fig, opens without a path, so a later save does not write native data over the source. Data
    // passed without a path never gets one.
    std::optional<std::string> kept;
    if (path) {
        const std::string ext = name_extension(*path);
        if (!opened->imported && (ext == "json" || ext == "pelto")) kept = *path;
    }
    // The key, notes and summary are taken out here because `opened` is moved from when the tab is
    // built.
    const std::string notes_key(open_notes_key(*opened, name));
    json::Json notes = json::Json::array();
    for (const std::string& n : opened->notes)
        notes.push_back(n);
    json::Json summary = document_summary(opened->document);
    const std::vector<std::string> note_texts = opened->notes;
    auto tab = tab_from_open_result(std::move(*opened), kept);
    if (!tab) return fail(tab.error());
    // Reached only once the tab has been built, so a file that fails to open is not added to the
    // recent list.
    if (path) {
        remember_recent_file(s, *path);
        // The session notice is for files that keep their path; the notes of the others are
        // reported only in the answer.
        if (kept) set_open_notice(s, *path, note_texts);
    }
    json::Json out = json::Json::object({{"index", json::json_uint(append_active_tab(s, std::move(*tab)))}});
    out["summary"] = std::move(summary);
    out[notes_key] = std::move(notes);
    return out;
}

// Forgetting comes first, so `clear` or `remove` also affects the lookup by index and the list
// answered in the same call. A `path` takes precedence over `index`; with neither, the remaining
// list is returned.
CommandResult file_open_recent(Session& s, const json::Json& params) {
    // Entries the caller may not read are treated as absent: they are not listed, not counted by
    // `index` and not erased by `clear` or `remove`.
    auto readable = [](const std::string& p) { return check_path_access(p, AccessMode::read).has_value(); };
    if (const json::Json* clear = param_value(params, "clear");
        clear && clear->is_boolean() && clear->get<bool>())
        std::erase_if(s.recent_files, readable);
    if (auto remove = text_param(params, "remove"))
        std::erase_if(s.recent_files, [&](const std::string& p) { return p == *remove && readable(p); });
    std::optional<std::string> path = text_param(params, "path");
    if (!path) {
        const json::Json* index = param_value(params, "index");
        std::optional<double> n = index && !index->is_null() ? value_as_number(*index) : std::nullopt;
        if (n) {
            // Negative indexes mean the first entry and fractions are rounded down. With readable
            // entries a, b, c and an index of 1.7, a is passed at `seen` 0 and b is taken at 1. An
            // index past the last readable entry leaves `path` empty and is refused below.
            const double want = *n < 0 ? 0 : *n;
            double seen = 0;
            for (const std::string& p : s.recent_files) {
                if (!readable(p)) continue;
                if (seen == std::floor(want)) {
                    path = p;
                    break;
                }
                seen += 1;
            }
            if (!path) return invalid_params("file.openRecent", "no such recent file");
        }
    }
    if (path) {
        // A path given directly has not been through `readable`, so access is checked before its
        // existence is looked up or the list is changed.
        if (auto checked = check_path_access(*path, AccessMode::read); !checked) return fail(checked.error());
        if (!metadata_checked(*path)) {
            std::erase(s.recent_files, *path);
            return invalid_params("file.openRecent", fmt::format("{} no longer exists", *path));
        }
        // Only the path is passed on, so the normal opening rules apply, including the switch to a
        // tab that already shows the file.
        json::Json open_params = json::Json::object();
        open_params["path"] = *path;
        return file_open(s, open_params);
    }
    json::Json files = json::Json::array();
    for (const std::string& p : s.recent_files) {
        if (!readable(p)) continue;
        // "/work/a.pelto" is shown as "a.pelto". A path ending in '/' has no last part, and ".."
        // says nothing useful, so both fall back to the full path.
        const std::size_t slash = p.rfind('/');
        std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
        if (file.empty() || file == "..") file = p;
        json::Json e = json::Json::object();
        e["path"] = p;
        e["name"] = display_path(file);
        e["exists"] = metadata_checked(p).has_value();
        files.push_back(std::move(e));
    }
    return json::Json{{"files", std::move(files)}};
}

}  // namespace

// Page nodes are counted by kind because a page can exist without being listed in `doc.pages`, as
// a library components page may. With 10 nodes, two listed pages and one unlisted, the answer is 2
// pages and 7 layers.
json::Json document_summary(const model::Document& doc) {
    std::size_t pages = 0;
    for (const auto& [id, node] : doc.nodes)
        if (model::is_kind<model::Page>(node.kind)) ++pages;
    json::Json out = json::Json::object();
    out["name"] = doc.name;
    out["pages"] = json::json_uint(doc.pages.size());
    out["layers"] = json::json_uint(doc.nodes.size() - pages);
    out["images"] = json::json_uint(doc.images.size());
    return out;
}

// Versions and branches are decoded first, so a failure in either returns before a tab is made.
// Both are then attached to the finished tab.
EngineResult<DocumentTab> tab_from_open_result(OpenResult result, std::optional<std::string> path) {
    auto versions = saved_versions_from_archive(result.versions);
    if (!versions) return tl::unexpected(versions.error());
    auto branches = branch_records_from_archive(result.branches);
    if (!branches) return tl::unexpected(branches.error());
    // Remembered now because `path` is moved into the tab on the next line.
    const bool from_file = path.has_value();
    DocumentTab tab = new_tab_from_document(std::move(result.document), std::move(path), result.tree_checked);
    // The stamp belongs to the moment the file was read; a tab without a path has no file to
    // compare with, so it gets none here.
    if (from_file) tab.on_disk = result.read_stamp;
    tab = tab_with_versions(std::move(tab), std::move(*versions));
    return tab_with_branches(std::move(tab), std::move(*branches));
}

// Reads the copy as a native document, whatever its name, and takes images from the given folder
// by hash. `path` is where the copy lies and never becomes the tab's path; only `origin` does.
EngineResult<DocumentTab> open_recovery_copy(std::string_view path, std::optional<std::string_view> images,
                                             std::optional<std::string> origin) {
    auto bytes = read_file_checked(path);
    if (!bytes) return tl::unexpected(bytes.error());
    if (images) {
        // The folder is read around the guard's file operations: it must be readable to the caller too.
        if (auto checked = check_path_access(*images, AccessMode::read); !checked)
            return tl::unexpected(checked.error());
    }
    // Must outlive the read below, which gets a plain pointer to it, or null when no folder was
    // given.
    std::optional<FolderImages> source;
    if (images) source.emplace(std::string(*images));
    auto loaded = format::read_native_document(*bytes, source ? &*source : nullptr);
    if (!loaded) return fail(Message{format::load_error_text(loaded.error())});
    OpenResult result;
    result.document = std::move(loaded->document);
    result.versions = std::move(loaded->versions);
    result.branches = std::move(loaded->branches);
    // The copy of a saved file keeps that file's path: Save writes the recovered changes back there.
    auto tab = tab_from_open_result(std::move(result), std::move(origin));
    if (!tab) return tl::unexpected(tab.error());
    // The copy was not read from that file: a save may write over the file as it is now.
    if (tab->path) tab->on_disk = disk_state(*tab->path);
    // The recovered content has not been saved to the original file, so the tab must count as
    // changed even though it was just opened.
    mark_tab_unsaved(*tab);
    return std::move(*tab);
}

std::vector<CommandRecord> open_commands() {
    return {
        {"file.open", "Open",
         "{path | data (base64) + name (tells the format; opens as a new unsaved document), variables? "
         "(REST: "
         "the local variables JSON as an object, JSON text or a path; default `<name>.variables.json` or "
         "`variables.json` next to the file)} (.pelto, .json: Pelto or REST API file JSON, .fig (best "
         "effort), "
         ".svg, .png, .jpg …); REST and .fig imports return `warnings`; a file opened anew returns `summary` "
         "{name, pages, layers, images} (one that was already open just returns its `index`)",
         file_open, false},
        {"file.openRecent", "Open recent",
         "{path? | index? (into the list), clear? (forget them all), remove? (a path: forget that one)}  "
         "opens a "
         "recent file; a file that no longer exists is dropped from the list. Returns the list, newest "
         "first: "
         "{files: [{path, name, exists}]} (opening returns what `file.open` does)",
         file_open_recent, false},
    };
}

}  // namespace brendosta::engine
