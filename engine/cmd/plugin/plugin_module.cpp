/*
 * Carries out the plug-in commands, each by a function that takes the session and JSON parameters
 * and gives back JSON or an error. An import gathers manifest, path and module bytes from disk or
 * from the parameters into one value, checks the module and only then stores it. Runs and panel
 * events are passed on to the run code, while listing, closing and removing work on the session
 * directly. The installed plug-ins, their settings, modules, open panels and the last run all live
 * in the session and are matched by plug-in id, so removing a plug-in has to clear each of them.
 */
#include "engine/cmd/plugin/plugin_module.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/unicode.h"
#include "engine/cmd/plugin/bundle_files.h"
#include "engine/cmd/plugin/directory_commands.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"
#include "json/print.h"
#include "plugin/sandbox.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

// These ids go into the error answers and must match the ids in the table of plugin_commands.
constexpr std::string_view kImport = "plugin.import";
constexpr std::string_view kRemove = "plugin.remove";
constexpr std::string_view kRun = "plugin.run";
constexpr std::string_view kRunLast = "plugins.runLast";
constexpr std::string_view kClose = "plugin.close";

// Uses the error_code form, so a path that can't be made absolute comes back as it was given
// instead of throwing.
std::string absolute_text(std::string_view text) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(std::filesystem::path(text), ec);
    return ec ? std::string(text) : abs.string();
}

CommandResult plugin_list(Session& s, const json::Json&) {
    return plugin_list_json(s);
}

CommandResult plugins_manage(Session& s, const json::Json&) {
    emit_ui_event(s, "dialog.plugins");
    return plugin_list_json(s);
}

// What both ways of importing end in. `path` is empty when the manifest came in the parameters,
// and `module` holds the decoded bytes, not base64.
struct Imported {
    plugin::Manifest manifest;
    std::optional<std::string> path;
    std::string module;
};

EngineResult<Imported> import_from_path(std::string_view given) {
    std::string path = absolute_text(base::trim_white_space(given));
    // A folder stands for the manifest in it: `/p/blur` becomes `/p/blur/` plus kManifestFileName.
    // If the metadata can't be had, the path is taken as the manifest itself and the steps below
    // report the error.
    if (auto info = metadata_checked(path); info && info->is_folder)
        path = (std::filesystem::path(path) / kManifestFileName).string();
    // Comes after the folder step, so that the path checked is the very one read next.
    if (auto inside = check_inside_plugin_folder(path); !inside) return fail(inside.error());
    auto text = read_plugin_file(path, kMaxManifestFileBytes);
    if (!text) return fail(text.error());
    if (!base::is_valid_utf8(*text)) return invalid_params(kImport, "the manifest isn't UTF-8 text");
    auto manifest = plugin::validate_manifest(*text);
    if (!manifest) return invalid_params(kImport, manifest.error());
    // Needs the validated manifest, and the path with its own bytes: the form made for showing
    // below may no longer name the file.
    auto module = read_plugin_module_file(path, *manifest);
    if (!module) return fail(module.error());
    // Bytes that are no text are replaced, so the entry can be saved and shown.
    std::string shown = base::encode_utf8(base::decode_utf8(path));
    return Imported{std::move(*manifest), std::move(shown), std::move(*module)};
}

EngineResult<Imported> import_from_value(const json::Json& manifest_value, const json::Json& params) {
    // A string is parsed as JSON text; any other value is checked as the manifest itself.
    auto manifest = manifest_value.is_string()
                        ? plugin::validate_manifest(manifest_value.get_ref<const std::string&>())
                        : plugin::validate_manifest_value(manifest_value);
    if (!manifest) return invalid_params(kImport, manifest.error());
    auto wasm = text_param(params, "wasm");
    if (!wasm) return invalid_params(kImport, "pass the module as `wasm` (base64) with `manifest`");
    // Checked before decoding, so an oversized text never costs the decoded copy. Four characters
    // give at most three bytes, and white space around the text counts toward the limit.
    if (wasm->size() > kMaxModuleBase64Chars) return invalid_params(kImport, "the module is too large");
    auto bytes = base::base64_decode_explained(base::trim_white_space(*wasm));
    if (!bytes) return invalid_params(kImport, "`wasm`: not valid base64 text: " + bytes.error());
    return Imported{std::move(*manifest), std::nullopt, std::move(*bytes)};
}

CommandResult plugin_import(Session& s, const json::Json& params) {
    auto path = text_param(params, "path");
    const json::Json* manifest = param_value(params, "manifest");
    // `path` wins when both forms are given, and `manifest` and `wasm` are then ignored.
    EngineResult<Imported> imported = path ? import_from_path(*path)
                                      : manifest
                                          ? import_from_value(*manifest, params)
                                          : invalid_params(kImport,
                                                           "pass `path` (a brendosta-plugin.json or its "
                                                           "folder), or `manifest` and `wasm`");
    if (!imported) return fail(imported.error());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(imported->module.data());
    // Nothing in the session has changed up to here, so a module that fails this check leaves an
    // installed plug-in with the same id as it was.
    if (auto ok =
            plugin::check_plugin_module(std::span(bytes, imported->module.size()), plugin::PluginLimits{});
        !ok)
        return fail(Message{fmt::format("{}: {}", imported->manifest.name, ok.error().message())});
    plugin::InstalledPlugin entry{std::move(imported->manifest), std::move(imported->path), std::nullopt};
    // Made before `entry` is moved into the session. The module is handed over only by the
    // install, so `loaded` is set by hand afterwards.
    json::Json out = installed_plugin_json(s, entry);
    const bool replaced = install_plugin(s, std::move(entry), share_module(std::move(imported->module)));
    out["replaced"] = replaced;
    out["loaded"] = true;
    return out;
}

CommandResult plugin_remove(Session& s, const json::Json& params) {
    auto id = text_param(params, "id");
    if (!id) return invalid_params(kRemove, "`id` required");
    auto entry = find_installed_plugin(s, kRemove, *id);
    if (!entry) return fail(entry.error());
    // Has to come before the erase, after which `entry` must no longer be used.
    remove_directory_install(s, **entry);
    std::erase_if(s.plugins, [&](const plugin::InstalledPlugin& p) { return p.manifest.id == *id; });
    if (auto it = s.plugin_settings.find(*id); it != s.plugin_settings.end()) s.plugin_settings.erase(it);
    s.plugins_changed = true;
    s.plugin_modules.erase(*id);
    close_plugin_panels(s, *id);
    // Otherwise plugins.runLast would try an id that is gone; now it answers that no plug-in has
    // run yet.
    if (s.last_plugin_run && s.last_plugin_run->plugin == *id) s.last_plugin_run.reset();
    return json::Json{{"removed", *id}};
}

CommandResult plugin_run(Session& s, const json::Json& params) {
    // Only the editor answers a client before its run ends; here every run has ended by its answer.
    if (const json::Json* run = param_value(params, "run"))
        return unavailable(kRun, fmt::format("no plug-in run `{}` is going on: here a run ends before it is "
                                             "answered",
                                             run->is_string() ? run->get_ref<const std::string&>()
                                                              : json::json_to_compact_text(*run)));
    auto id = text_param(params, "id");
    if (!id) return invalid_params(kRun, "`id` required (see plugin.list)");
    auto command = text_param(params, "command");
    // An empty command counts as none, which runs the first command of the manifest.
    if (command && command->empty()) command.reset();
    const json::Json* given = param_value(params, "params");
    const json::Json* fuel = param_value(params, "fuel");
    // Without `fuel` the run gets the default budget. A number is raised to kMinPluginFuel if
    // lower and can't go beyond the default.
    return run_installed_plugin(s, *id, std::move(command), given ? *given : json::Json(),
                                fuel ? value_as_number(*fuel) : std::nullopt);
}

CommandResult plugins_run_last(Session& s, const json::Json&) {
    if (!s.last_plugin_run) return unavailable(kRunLast, "no plugin has run yet");
    // A copy, since preparing the run assigns s.last_plugin_run anew while these arguments are
    // still in use. The parameters are those resolved last time; a lowered fuel budget isn't
    // repeated.
    const LastPluginRun last = *s.last_plugin_run;
    return run_installed_plugin(s, last.plugin, last.command, last.params, std::nullopt);
}

CommandResult plugin_event_command(Session& s, const json::Json& params) {
    return plugin_event(s, params);
}

CommandResult plugin_ui(Session& s, const json::Json& params) {
    auto id = text_param(params, "id");
    // A newly shown panel is put at the end of the list, so the last one is the one opened last;
    // events update a panel in place. With no panel open the answer is null, not an error.
    if (!id) return s.plugin_panels.empty() ? json::Json() : panel_json(s.plugin_panels.back());
    for (const auto& p : s.plugin_panels)
        if (p.manifest.id == *id) return panel_json(p);
    return json::Json();
}

CommandResult plugin_close(Session& s, const json::Json& params) {
    auto id = text_param(params, "id");
    if (!id) return invalid_params(kClose, "`id` required");
    // Looked up before closing, since afterwards nothing tells whether there was a panel. Closing
    // a plug-in without one succeeds with `closed` false.
    const bool open = std::any_of(s.plugin_panels.begin(), s.plugin_panels.end(),
                                  [&](const OpenPanel& p) { return p.manifest.id == *id; });
    close_plugin_panels(s, *id);
    return json::Json{{"closed", open}};
}

}  // namespace

std::vector<CommandRecord> plugin_commands() {
    std::vector<CommandRecord> rows = {
        {"plugin.list", "List plugins",
         "{} → {plugins: [{id, name, version, main, permissions, commands, path, loaded}], last}",
         plugin_list, false},
        {"plugin.import", "Import plugin from manifest…",
         "{path (brendosta-plugin.json or its folder) | manifest (object or JSON text), wasm (base64)} "
         "replaces "
         "a plugin with the same id",
         plugin_import, false},
        {"plugin.remove", "Remove plugin", "{id}", plugin_remove, false},
        {"plugin.run", "Run plugin",
         "{id, command? (default: the first), params? (the command's parameters), fuel? (lower instruction "
         "budget), run? (in the editor: the id of a run said to be still running, to wait for its end)} one "
         "undo step → {output, logs, calls, fuel, panel}",
         plugin_run, false},
        {"plugin.ui", "Plugin panel",
         "{id?} → plugin id's open panel (without id: the one opened last) {plugin, command, title, "
         "controls, "
         "values}, or null",
         plugin_ui, false},
        {"plugin.event", "Use plugin panel control",
         "{id, control, value? (a field's new value)} presses a button or sets a field in the plugin's open "
         "panel; the plugin is called back as one undo step → like plugin.run",
         plugin_event_command, false},
        {"plugin.close", "Close plugin panel", "{id} → {closed}", plugin_close, false},
        {"plugins.runLast", "Run last plugin", "{}", plugins_run_last, false},
        {"plugins.manage", "Manage plugins…",
         "{}  opens the plugins window; returns the list like `plugin.list`", plugins_manage, false},
    };
    // The directory commands follow the fixed rows, in their own order.
    for (const auto& r : directory_commands())
        rows.push_back(r);
    return rows;
}

}  // namespace brendosta::engine
