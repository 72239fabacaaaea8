/*
 * Turns File menu requests into a host dialog, and the paths chosen there into engine commands. A
 * hook or a show function calls request_file_dialog, which keeps the dialog's handle and a
 * continuation in `app.pending_dialog`; poll_pending_dialog later takes that record out and runs
 * the continuation with the answer. Opening and importing end in run_chosen_file, while both save
 * routes first check whether the file changed on disk and then ask for a background save, whose
 * outcome the saving module reports.
 */
#include "ui/files/file_actions.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/unicode.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/file_access.h"
#include "engine/save_jobs.h"
#include "ui/files/background_saves.h"
#include "ui/files/file_dialog_results.h"
#include "ui/files/path_dialog.h"
#include "ui/files/save_messages.h"

namespace brendosta::ui {
namespace {

// A tab whose effective snapshot is null is called "Untitled", so Save as still has a name to
// suggest.
std::string document_name(const engine::DocumentTab& tab) {
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    return doc ? doc->name : std::string("Untitled");
}

// Each path runs as a command of its own, in the order given; one that fails does not stop those
// after it.
void run_chosen_paths(AppState& app, const std::vector<std::string>& paths, bool open) {
    for (const std::string& path : paths)
        run_chosen_file(app, ChosenPath{path}, open);
}

// The layer ids a command's parameters list under "ids".
std::vector<engine::NodeId> layer_ids(const json::Json& params) {
    std::vector<engine::NodeId> ids;
    const auto it = params.find("ids");
    if (it == params.end() || !it->is_array()) return ids;
    // Entries that are not unsigned numbers are dropped rather than refused: [3, "a", 7] gives 3
    // and 7.
    for (const json::Json& id : *it)
        if (id.is_number_unsigned()) ids.push_back(id.get<engine::NodeId>());
    return ids;
}

// Strict on purpose of the type: the number 1 or the text "true" counts as false, as does a
// missing key.
bool json_true(const json::Json& params, std::string_view key) {
    const auto it = params.find(key);
    return it != params.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::optional<std::string> file_extension(std::string_view path) {
    // Only the part after the last slash is searched, so a dot in a folder's name does not count:
    // "/a.b/c" has no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    // The last dot decides: in "archive.tar.gz" it is at index 11 and gives "gz". ".pelto" fails
    // on dot 0, and "a." fails because nothing follows its dot.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    const std::string_view ext = name.substr(dot + 1);
    if (!base::is_valid_utf8(ext)) return std::nullopt;
    return std::string(ext);
}

// The answer is 0 also for an id that no window lists, so it does not prove that the document is
// open.
std::uint64_t window_of_document(const AppState& app, std::uint64_t document) {
    for (const WindowRecord& w : app.windows)
        if (std::find(w.documents.begin(), w.documents.end(), document) != w.documents.end()) return w.id;
    return 0;
}

bool request_file_dialog(AppState& app, DialogKind kind, std::string_view title,
                         std::string_view default_name, const std::vector<std::string>& extensions, bool bind,
                         std::function<void(AppState&, std::vector<std::string>)> then) {
    // One dialog at a time: a second request is refused and its `then` never runs. The callers in
    // this file ignore the result, so the first dialog simply stays.
    if (app.pending_dialog) return false;
    PendingDialog record;
    // `bind` alone is not enough: when the active tab belongs to another window than the current
    // one, the record stays unbound.
    if (const engine::DocumentTab* tab = active_tab(app);
        tab && bind && window_of_document(app, tab->id) == app.current_window) {
        record.bound = true;
        record.document = tab->id;
    }
    const PlatformServices& p = app.platform;
    switch (kind) {
        case DialogKind::open_many:
            if (p.pick_files_dialog) record.handle = p.pick_files_dialog(title, extensions);
            // A host without a multiple choice, or one that gave no handle for it, is asked for a
            // single file instead; the continuation gets a list either way.
            if (!record.handle && p.pick_file_dialog) record.handle = p.pick_file_dialog(title, extensions);
            break;
        case DialogKind::open_one:
            if (p.pick_file_dialog) record.handle = p.pick_file_dialog(title, extensions);
            break;
        case DialogKind::save:
            if (p.save_file_dialog) record.handle = p.save_file_dialog(title, default_name, extensions);
            break;
        case DialogKind::folder:
            if (p.pick_folder_dialog) record.handle = p.pick_folder_dialog(title);
            break;
    }
    // Nothing has been stored yet, so a host that offers no such dialog does not block the next
    // request.
    if (!record.handle) return false;
    record.then = std::move(then);
    // Kept because the current window may be another one by the time poll_pending_dialog asks for
    // repaints.
    record.window = app.current_window;
    app.pending_dialog = std::move(record);
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
    return true;
}

void poll_pending_dialog(AppState& app) {
    if (!app.pending_dialog || !app.pending_dialog->handle) return;
    std::optional<std::vector<std::string>> answer = app.pending_dialog->handle->poll();
    if (!answer) {
        // Still open: look again shortly, without waiting for it. A dialog the interface draws answers
        // in a frame of its own, which asks for the next one itself.
        if (app.toolkit && !pending_in_app_dialog(app))
            app.toolkit->request_repaint_after(app.pending_dialog->window, 0.1);
        return;
    }
    // The record leaves the state before its continuation runs. A continuation that asks for
    // another dialog would otherwise be refused by request_file_dialog, and clearing afterwards
    // would drop the new dialog.
    PendingDialog done = std::move(*app.pending_dialog);
    app.pending_dialog.reset();
    // An empty list is a cancelled dialog. Stopping here is what lets the continuations call
    // `paths.front()` without a check of their own.
    if (answer->empty() || !done.then) return;
    done.then(app, std::move(*answer));
}

void install_file_dialog_hooks(AppState& app) {
    app.request_hooks["dialog.saveAs"] = [](AppState& a, const json::Json&) { show_save_as_dialog(a); };
    // The File menu's own entries and their shortcuts.
    app.request_hooks["file.open"] = [](AppState& a, const json::Json&) { show_open_dialog(a); };
    app.request_hooks["file.save"] = [](AppState& a, const json::Json&) { save_current_file(a); };
    app.request_hooks["file.saveAs"] = [](AppState& a, const json::Json&) { show_save_as_dialog(a); };
    // Parameters may be something other than an object, so is_object is tested before the iterator
    // is used. Only a boolean true under "place" selects placing; anything else is a plain import.
    app.request_hooks["file.import"] = [](AppState& a, const json::Json& p) {
        auto it = p.is_object() ? p.find("place") : p.end();
        show_import_dialog(a, p.is_object() && it != p.end() && it->is_boolean() && it->get<bool>());
    };
    app.request_hooks["file.placeImage"] = [](AppState& a, const json::Json&) {
        show_import_dialog(a, true);
    };
    // The menu's entries that ask for a file first: the parameters carry the dialog's title, suggested
    // name and extensions.
    const auto dialog_text = [](const json::Json& p, std::string_view key, std::string_view otherwise) {
        auto it = p.is_object() ? p.find(key) : p.end();
        return p.is_object() && it != p.end() && it->is_string() ? it->get<std::string>()
                                                                 : std::string(otherwise);
    };
    // The default list applies only when "extensions" is missing or not an array. An empty array
    // is kept as given and yields an empty list.
    const auto dialog_extensions = [](const json::Json& p, std::vector<std::string> otherwise) {
        auto it = p.is_object() ? p.find("extensions") : p.end();
        if (!p.is_object() || it == p.end() || !it->is_array()) return otherwise;
        std::vector<std::string> out;
        for (const json::Json& e : *it)
            if (e.is_string()) out.push_back(e.get<std::string>());
        return out;
    };
    // The hook outlives this function, so it captures the two helper lambdas by copy.
    app.request_hooks["file.exportFramesPdf"] = [=](AppState& a, const json::Json& p) {
        request_file_dialog(a, DialogKind::save, dialog_text(p, "title", "Export"),
                            dialog_text(p, "name", "Untitled.pdf"), dialog_extensions(p, {"pdf"}), true,
                            [](AppState& b, std::vector<std::string> paths) {
                                // The request's parameters served the dialog only; the command
                                // starts from an empty object and receives just the path.
                                on_frames_pdf_path(b, json::Json::object(), paths.front());
                            });
    };
    app.request_hooks["plugin.import"] = [=](AppState& a, const json::Json& p) {
        request_file_dialog(
            a, DialogKind::open_one, dialog_text(p, "title", "Import plugin from manifest"), {},
            dialog_extensions(p, {"json", std::string(engine::kManifestFileName)}), false,
            [](AppState& b, std::vector<std::string> paths) { on_plugin_manifest_file(b, paths.front()); });
    };
    // A panel describes both the dialog and the command to run afterwards. With command
    // "file.export", params {"format": "fig"} and the chosen path "/d/a.fig", on_export_path runs
    // the export with that format and that path.
    app.request_hooks["dialog.file"] = [](AppState& a, const json::Json& p) {
        if (!p.is_object()) return;
        auto text = [&](std::string_view key) {
            auto it = p.find(key);
            return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        std::vector<std::string> extensions;
        if (auto it = p.find("extensions"); it != p.end() && it->is_array())
            for (const json::Json& e : *it)
                if (e.is_string()) extensions.push_back(e.get<std::string>());
        const std::string kind = text("kind");
        // A missing or unknown kind falls back to choosing one existing file.
        const DialogKind dialog = kind == "save"     ? DialogKind::save
                                  : kind == "folder" ? DialogKind::folder
                                                     : DialogKind::open_one;
        std::string command = text("command");
        std::string path_key = text("pathKey");
        if (path_key.empty()) path_key = "path";
        json::Json params = json::Json::object();
        if (auto it = p.find("params"); it != p.end() && it->is_object()) params = *it;
        // The continuation runs in a later frame, when the request's JSON may be gone, so it holds
        // copies of the command, key and parameters.
        request_file_dialog(a, dialog, text("title"), text("suggestedName"), extensions, true,
                            [command, path_key, params](AppState& b, std::vector<std::string> paths) {
                                // Without a command the dialog still opens, but its answer is
                                // dropped.
                                if (command.empty()) return;
                                // An export says where the file went, as the menu's exports do.
                                if (path_key == "path" && command == "file.export")
                                    return on_export_path(b, params, paths.front());
                                if (path_key == "path" && command == "file.exportFramesPdf")
                                    return on_frames_pdf_path(b, params, paths.front());
                                // A folder export says how many files it wrote.
                                if (path_key == "dir" && command == "file.exportLayers")
                                    return on_export_layers_folder(
                                        b, layer_ids(params), json_true(params, "assets"), paths.front());
                                // The captured parameters are const inside the lambda, hence the
                                // copy. A value already under the path key is replaced by the
                                // chosen path.
                                json::Json with = params;
                                with[path_key] = paths.front();
                                run_ui_command(b, command, std::move(with));
                            });
    };
}

void show_open_dialog(AppState& app) {
    request_file_dialog(
        app, DialogKind::open_many, "Open", {}, kOpenExtensions, false,
        [](AppState& a, std::vector<std::string> paths) { run_chosen_paths(a, paths, true); });
}

// `place_image` changes only the title and the extensions offered; the chosen files run
// file.import in both cases.
void show_import_dialog(AppState& app, bool place_image) {
    request_file_dialog(
        app, DialogKind::open_many, place_image ? "Place image" : "Import", {},
        place_image ? kPlaceImageExtensions : kImportExtensions, true,
        [](AppState& a, std::vector<std::string> paths) { run_chosen_paths(a, paths, false); });
}

void show_save_as_dialog(AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const std::string default_name = document_name(*tab) + ".pelto";
    request_file_dialog(
        app, DialogKind::save, "Save as", default_name, kSaveAsExtensions, true,
        [](AppState& a, std::vector<std::string> paths) { on_save_as_path(a, paths.front()); });
}

const engine::DocumentTab* saved_tab_of_active(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (tab && tab->branch_of) {
        for (const engine::DocumentTab& t : app.session.tabs)
            if (t.id == tab->branch_of->tab) tab = &t;
    }
    return tab;
}

namespace {

// The tab's file changed on disk: the question opens and nothing is saved yet.
bool ask_if_changed_on_disk(AppState& app, const engine::DocumentTab& tab, const std::string& path) {
    // Returning true obliges the caller to stop: the prompt is set, and going on would write over
    // the file before the user has answered.
    if (engine::check_unchanged_on_disk(tab, path, path)) return false;
    app.changed_on_disk = ChangedOnDiskPrompt{tab.id, path};
    return true;
}

}  // namespace

void save_current_file(AppState& app) {
    const engine::DocumentTab* tab = saved_tab_of_active(app);
    // A document that never had a file needs a name first. With no tab at all, show_save_as_dialog
    // returns without opening anything.
    if (!tab || !tab->path) return show_save_as_dialog(app);
    // A document whose file is a .fig, in any letter case, is not written back in place; the user
    // picks the target again.
    if (auto ext = file_extension(*tab->path); ext && base::ascii_iequal(*ext, "fig"))
        return show_save_as_dialog(app);
    // A running or waiting save is enough only when nothing is unsaved. With newer changes another
    // save is requested, and dispatch_saves holds it until the earlier one has finished.
    if (save_in_flight(app, tab->id) && !engine::has_unsaved_changes(*tab)) return;
    if (ask_if_changed_on_disk(app, *tab, *tab->path)) return;
    run_ui_command(app, "file.save", json::Json{{"background", true}});
}

// "/d/a.svg" is refused, "/d/a.FIG" is accepted as written, and "/d/a" becomes "/d/a.pelto" if no
// such file exists.
void on_save_as_path(AppState& app, std::string path) {
    if (auto ext = file_extension(path)) {
        if (!base::ascii_iequal(*ext, "fig") && !base::ascii_iequal(*ext, "pelto"))
            return set_status(app, kUseNativeExtension);
    } else {
        // The dialog confirmed only the name without the extension.
        path += ".pelto";
        // Appending does not always give an extension: "/d/" becomes "/d/.pelto", whose only dot
        // is the first character of the name.
        if (!file_extension(path)) return set_status(app, kUseNativeExtension);
        if (engine::path_exists_checked(path)) return set_status(app, kNativeNameTaken);
    }
    if (const engine::DocumentTab* tab = saved_tab_of_active(app);
        tab && ask_if_changed_on_disk(app, *tab, path))
        return;
    auto answer = run_ui_command(app, "file.saveAs", json::Json{{"background", true}, {"path", path}});
    if (!answer) return;
    // The save is only queued at this point. save_result_status reports it once it has ended, so
    // announcing it here would be too early.
    if (answer->is_object() && answer->contains("pending")) return;
    // The command's own answer is preferred when it names a path; otherwise one is built from the
    // chosen path, which also marks a "fig" export.
    saved_status(app, answer->is_object() && answer->contains("path") && (*answer)["path"].is_string()
                          ? *answer
                          : save_path_result(path));
}

tl::expected<json::Json, std::string> chosen_file_params(const ChosenFile& chosen) {
    if (const auto* p = std::get_if<ChosenPath>(&chosen)) return json::Json{{"path", p->path}};
    // JSON strings hold text, so raw bytes travel as base64: "abc" is sent as "YWJj". The name
    // goes along because there is no path to take it from.
    if (const auto* b = std::get_if<ChosenBytes>(&chosen))
        return json::Json{{"data", base::base64_encode(b->bytes)}, {"name", b->name}};
    return tl::unexpected(std::get<ChosenError>(chosen).text);
}

// A choice that carries an error runs no command. The home screen is left only after a successful
// open; an import or a failed open keeps it as it was.
void run_chosen_file(AppState& app, const ChosenFile& chosen, bool open) {
    auto params = chosen_file_params(chosen);
    if (!params) return set_error_status(app, std::move(params.error()));
    auto answer = run_command_with_report(app, open ? "file.open" : "file.import", *params);
    if (open && answer) app.home_shown = false;
}

}  // namespace brendosta::ui
