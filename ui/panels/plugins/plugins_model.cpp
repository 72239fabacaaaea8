/*
 * Holds the window-free logic of the plug-ins window, the command forms and the plug-in panels: it
 * turns state into texts and choices, and reports from the drawing back into commands. Browsing
 * fills app.plugins.listing when the answer arrives; choosing an entry stores only its id, which
 * install_candidate_entry resolves against that listing before confirm_plugin_install sends the
 * request. A command with parameters first opens app.plugins.form, which plugin_form_target checks
 * against the installed plug-ins and act_plugin_form then keeps, closes or runs. Plug-in runs and
 * events go through run_plugin_ui_command, which decides whether their output reaches the status.
 */
#include "ui/panels/plugins/plugins_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/cmd/plugin/directory.h"
#include "engine/cmd/plugin/directory_commands.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "plugin/bundle.h"
#include "plugin/param_values.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_dialog_results.h"
#include "ui/state/async_commands.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

constexpr std::string_view kDot = " \u00b7 ";

// The separator goes in only once some text is there, so an empty first part leaves no leading
// dot, while an empty part further on would leave two separators in a row. Callers therefore add
// optional parts only when they have text.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += kDot;
        out += p;
    }
    return out;
}

// An empty command name stands for the manifest's first command. The result points into the
// manifest and is good only as long as that manifest stays where it is.
const plugin::PluginCommand* find_command(const plugin::Manifest& m, std::string_view command) {
    if (command.empty()) return m.commands.empty() ? nullptr : &m.commands.front();
    for (const plugin::PluginCommand& c : m.commands)
        if (c.id == command) return &c;
    return nullptr;
}

// When a plug-in has more than one open panel, the earliest in the session's order stands for it.
const engine::OpenPanel* first_panel(const AppState& app, std::string_view plugin) {
    for (const engine::OpenPanel& p : app.session.plugin_panels)
        if (p.manifest.id == plugin) return &p;
    return nullptr;
}

// Gives a borrowed pointer into the answer, so the answer must outlive it. A non-object answer, a
// missing key and a value that is not a string all look the same to the caller: null.
const std::string* answer_text(const json::Json& answer, std::string_view key) {
    if (!answer.is_object()) return nullptr;
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Texts from plug-ins and servers are shown as valid UTF-8 (a broken sequence becomes U+FFFD).
std::string shown_text(std::string text) {
    if (base::is_valid_utf8(text)) return text;
    return base::encode_utf8(base::decode_utf8(text));
}

// The start is compared along with the text, so a message that repeats the same words but began at
// another time counts as a new status.
bool same_status(const StatusMessage& a, const StatusMessage& b) {
    return a.text == b.text && a.phase == b.phase && a.start == b.start;
}

}  // namespace

// The result points into the span's own storage, so it must not be kept across a change to the
// installed list.
const plugin::InstalledPlugin* find_installed(std::span<const plugin::InstalledPlugin> installed,
                                              std::string_view id) {
    for (const plugin::InstalledPlugin& p : installed)
        if (p.manifest.id == id) return &p;
    return nullptr;
}

// ---- Rows and texts

std::string plugin_size_text(std::uint64_t bytes) {
    if (bytes < 1024) return base::format_uint(bytes) + " B";
    // Kilobytes round up: 1025 bytes is 1 whole KB plus a remainder, shown as 2 KB, and 1048575
    // bytes is shown as 1024 KB. From 1048576 on, the size is shown in MB with one decimal.
    if (bytes < 1048576) return base::format_uint(bytes / 1024 + (bytes % 1024 != 0)) + " KB";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return buffer;
}

std::string plugin_listing_meta(const engine::PluginEntry& entry) {
    std::vector<std::string> parts;
    if (!entry.author.empty()) parts.push_back(tr_format("by {author}", {{"author", entry.author}}));
    parts.push_back(plugin_size_text(entry.bytes));
    // Only the exact word "write" counts as editing; every other access value is shown as reading.
    parts.push_back(tr_owned(entry.access == "write" ? "can edit the document" : "reads the document"));
    return shown_text(joined(parts));
}

std::string installed_plugin_details(const plugin::InstalledPlugin& p) {
    std::vector<std::string> parts;
    if (!p.manifest.version.empty()) parts.push_back(p.manifest.version);
    parts.push_back(tr_owned(p.manifest.permissions.access == plugin::Access::write ? "can edit the document"
                                                                                    : "reads the document"));
    // A source takes precedence over a path, and a plug-in with neither is listed as belonging to
    // this session only.
    if (p.source)
        parts.push_back(tr_format("from {server}", {{"server", *p.source}}));
    else if (p.path)
        parts.push_back(tr_format("development: {path}", {{"path", *p.path}}));
    else
        parts.push_back(tr_owned("this session only"));
    return shown_text(joined(parts));
}

bool plugin_version_newer(std::string_view listed, std::string_view installed) {
    const auto order = plugin::compare_plugin_versions(listed, installed);
    // Versions that cannot be compared give no order, and the answer is then false, so
    // directory_entry_button offers Remove and not Update for them.
    return order && *order == std::strong_ordering::greater;
}

// An entry that is not installed gets Install. With 1.2 installed, a listed 1.3 gives Update,
// while a listed 1.2 or 1.1 gives Remove.
DirectoryButton directory_entry_button(const engine::PluginEntry& entry,
                                       std::span<const plugin::InstalledPlugin> installed) {
    const plugin::InstalledPlugin* p = find_installed(installed, entry.id);
    if (!p) return DirectoryButton::install;
    return plugin_version_newer(entry.version, p->manifest.version) ? DirectoryButton::update
                                                                    : DirectoryButton::remove;
}

std::string_view directory_button_label(DirectoryButton b) {
    switch (b) {
        case DirectoryButton::install:
            return "Install";
        case DirectoryButton::update:
            return "Update";
        case DirectoryButton::remove:
            return "Remove";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new enumerator is not handled.
    return "Install";
}

// Install and Update share one action, since both go through the install prompt; whether it is an
// update is passed separately to confirm_plugin_install. Remove has no prompt on this path:
// act_plugins_action runs it at once.
PluginsAction directory_button_action(DirectoryButton b, const std::string& id) {
    if (b == DirectoryButton::remove) return PluginsRemove{id};
    return PluginsChooseInstall{id};
}

// The pointers refer to the caller's entries, so they are stale once the listing is replaced. The
// query is lower-cased once here, and a blank one keeps every entry.
std::vector<const engine::PluginEntry*> filter_directory_entries(std::span<const engine::PluginEntry> entries,
                                                                 std::string_view query) {
    const std::string q = base::to_lower(base::trim_white_space(query));
    std::vector<const engine::PluginEntry*> out;
    for (const engine::PluginEntry& e : entries)
        if (q.empty() || base::lowered_contains(e.name, q) || base::lowered_contains(e.description, q) ||
            base::lowered_contains(e.author, q) || base::lowered_contains(e.id, q))
            out.push_back(&e);
    return out;
}

std::string plugin_server_field_text(const AppState& app) {
    // A field the user has emptied still holds a text, the empty one, so it stays empty and does
    // not jump back to the session's directory.
    if (app.plugins.server_text) return *app.plugins.server_text;
    return app.session.plugin_directory;
}

PluginsAction browse_action(std::string_view server_text) {
    const std::string_view trimmed = base::trim_white_space(server_text);
    if (trimmed.empty()) return std::monostate{};
    return PluginsBrowse{std::string(trimmed)};
}

std::vector<std::string> install_permission_lines(const engine::PluginEntry& entry) {
    std::vector<std::string> lines;
    lines.push_back(tr_owned(entry.access == "write" ? "read and edit the document" : "read the document"));
    // An empty command list means no limit beyond the access level, so it must be spelled out as
    // the widest permission and not as none.
    if (entry.commands.empty()) {
        lines.push_back(tr_owned("call any command its access allows"));
    } else {
        std::string list;
        for (const std::string& c : entry.commands)
            list += (list.empty() ? "" : ", ") + c;
        lines.push_back(tr_format("call only: {commands}", {{"commands", list}}));
    }
    if (entry.widget) lines.push_back(tr_owned("put a widget on the canvas"));
    // Command names come from the server, so the lines are repaired after those names have been
    // put in.
    for (std::string& line : lines)
        line = shown_text(std::move(line));
    return lines;
}

std::string install_sha_line(std::string_view sha256) {
    // Counted in characters: a server's text is cut on a character boundary.
    const std::string shown =
        base::char_count(sha256) < 16 ? std::string() : std::string(base::char_substr(sha256, 0, 16));
    return shown_text(tr_format("SHA-256: {sha}\u2026", {{"sha", shown}}));
}

// The plug-in's name is put in front unless the label already contains it. For the plug-in
// "Icons", "Export..." becomes "Icons: Export", while "Export Icons..." becomes just "Export
// Icons". The match is case-sensitive.
std::string plugin_form_title(std::string_view plugin_name, std::string_view label) {
    std::string_view s = label;
    // Trailing full stops and ellipses, in any mix.
    for (bool cut = true; cut;) {
        cut = false;
        if (s.ends_with('.')) {
            s.remove_suffix(1);
            cut = true;
        } else if (s.ends_with("\u2026")) {
            // The ellipsis character takes three bytes in UTF-8, and the view is cut by bytes.
            s.remove_suffix(3);
            cut = true;
        }
    }
    const std::string result(base::trim_white_space(s));
    if (result.find(plugin_name) != std::string::npos) return shown_text(result);
    return shown_text(std::string(plugin_name) + ": " + result);
}

// The integer remainder picks the column and the integer quotient the row. With content_right
// 1000, index 4 is column 1 of row 1: x = 1000 - 252 - 372 = 376 and y = 52 + 28 = 80.
PluginPanelPlace plugin_panel_position(float content_right, std::size_t index) {
    return {content_right - 252 - 372 * static_cast<float>(index % 3),
            52 + 28 * static_cast<float>(index / 3)};
}

std::optional<std::string> plugin_output_text(const json::Json& answer) {
    const std::string* output = answer_text(answer, "output");
    // A blank output counts as none, so it cannot wipe the status with an empty message.
    if (!output || base::trim_white_space(*output).empty()) return std::nullopt;
    return shown_text(std::string(base::char_substr(*output, 0, kPluginOutputChars)));
}

// ---- Controls

json::Json plugin_control_value(const plugin::Param& param, const PluginValues& values) {
    // A stored value is returned as it stands, without being converted to the parameter's kind;
    // coerce_control_value does that for new input.
    if (auto it = values.find(param.name); it != values.end()) return it->second;
    return plugin::initial_param_value(param);
}

std::optional<json::Json> coerce_control_value(const plugin::Param& param, const json::Json& value) {
    auto v = plugin::coerce_param_value(param, value);
    if (!v) return std::nullopt;
    return std::move(*v);
}

// Clicking the option already chosen gives nothing, so no change is reported for it. A current
// value that is not a string never matches, and any option then counts as a change.
std::optional<json::Json> list_control_choice(const json::Json& current, const std::string& option) {
    if (current.is_string() && current.get_ref<const std::string&>() == option) return std::nullopt;
    return json::Json(option);
}

std::string_view plugin_control_label(const plugin::Param& param) {
    return param.label.empty() ? std::string_view(param.name) : std::string_view(param.label);
}

bool plugin_control_has_label_line(plugin::ParamKind kind) {
    using K = plugin::ParamKind;
    return kind == K::text || kind == K::number || kind == K::select || kind == K::color || kind == K::list;
}

// Holds indexes into controls. A button, button, text, button sequence gives the rows {0, 1}, {2}
// and {3}.
std::vector<std::vector<std::size_t>> plugin_control_row_groups(std::span<const plugin::Param> controls) {
    std::vector<std::vector<std::size_t>> rows;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const bool button = controls[i].type == plugin::ParamKind::button;
        // Looking at the row's first control is enough: a row only grows by buttons, and only when
        // it began with one.
        if (button && !rows.empty() && controls[rows.back().front()].type == plugin::ParamKind::button)
            rows.back().push_back(i);
        else
            rows.push_back({i});
    }
    return rows;
}

// ---- Actions

bool plugin_request_pending(const AppState& app, std::string_view command) {
    return std::any_of(app.pending_commands.begin(), app.pending_commands.end(),
                       [&](const PendingCommand& p) { return p.id == command; });
}

// An answer that is not an object leaves the earlier listing in place, whereas an object without a
// plugins array replaces it with an empty one.
void on_directory_list_result(AppState& app, const json::Json& answer) {
    if (!answer.is_object()) return;
    PluginDirectoryListing listing;
    if (const std::string* server = answer_text(answer, "server")) listing.server = *server;
    // An entry that cannot be read is skipped by itself, so one bad entry does not cost the user
    // the rest of the list.
    if (auto it = answer.find("plugins"); it != answer.end() && it->is_array())
        for (const json::Json& e : *it)
            if (auto entry = engine::plugin_entry_from_value(e)) listing.entries.push_back(std::move(*entry));
    // Replaces the whole listing, which ends the life of pointers handed out by
    // filter_directory_entries. The install candidate is kept as an id and is looked up again in
    // the new entries.
    app.plugins.listing = std::move(listing);
}

void on_directory_install_result(AppState& app, const json::Json& answer, bool was_installed) {
    // Dropping the candidate is what ends the prompt; confirm_plugin_install leaves it set while
    // the request is under way.
    app.plugins.install_candidate.reset();
    const std::string* name = answer_text(answer, "name");
    const std::string shown = name ? *name : tr_owned("the plugin");
    set_status_owned(app,
                     tr_format(was_installed ? "Updated {name}" : "Installed {name}", {{"name", shown}}));
}

// Takes one report per call. The empty alternative matches no branch, so a frame in which nothing
// was pressed does nothing.
void act_plugins_action(AppState& app, const PluginsAction& action) {
    if (const auto* remove = std::get_if<PluginsRemove>(&action)) {
        (void)run_ui_command(app, "plugin.remove", json::Json{{"id", remove->id}});
    } else if (std::holds_alternative<PluginsImportManifest>(action)) {
        // A folder holding a manifest is taken as well as the manifest.
        (void)request_file_dialog(app, DialogKind::open_one, tr("Import plugin from manifest"), "",
                                  {"json", std::string(engine::kManifestFileName)}, false,
                                  [](AppState& a, std::vector<std::string> paths) {
                                      on_plugin_manifest_file(
                                          a, paths.empty() ? std::nullopt : std::optional(paths.front()));
                                  });
    } else if (const auto* browse = std::get_if<PluginsBrowse>(&action)) {
        // The action can also be made without browse_action, so the text is trimmed and checked
        // again here.
        const std::string server(base::trim_white_space(browse->server));
        if (server.empty()) return;
        // The choice and the install request belong to the listing that is about to be replaced,
        // so both are dropped before the new request. The old listing itself stays until the
        // answer comes.
        app.plugins.install_candidate.reset();
        cancel_async_command(app, kDirectoryInstall);
        run_command_async(
            app, app.toolkit, kDirectoryList, json::Json{{"server", server}},
            [](AppState& a, Toolkit*, const json::Json& answer) { on_directory_list_result(a, answer); });
    } else if (const auto* choose = std::get_if<PluginsChooseInstall>(&action)) {
        // Only the id is stored; install_candidate_entry finds the entry when the prompt needs it.
        app.plugins.install_candidate = choose->id;
    } else if (std::holds_alternative<PluginsCancelBrowse>(action)) {
        cancel_async_command(app, kDirectoryList);
    }
}

// The listing and the typed server text are left in app.plugins, so they are still there when the
// window is opened again.
void close_plugins_window(AppState& app) {
    app.plugins.window_open = false;
    cancel_async_command(app, kDirectoryList);
    cancel_async_command(app, kDirectoryInstall);
}

// Returns a copy, so the prompt's entry stays valid even if the listing is replaced while it is in
// use.
std::optional<engine::PluginEntry> install_candidate_entry(AppState& app) {
    if (!app.plugins.install_candidate) return std::nullopt;
    if (app.plugins.listing)
        for (const engine::PluginEntry& e : app.plugins.listing->entries)
            if (e.id == *app.plugins.install_candidate) return e;
    // Reached when there is no listing or the id is not in it. Without the reset, a later listing
    // holding the same id would bring the prompt back unasked.
    app.plugins.install_candidate.reset();
    return std::nullopt;
}

void cancel_plugin_install(AppState& app) {
    cancel_async_command(app, kDirectoryInstall);
    app.plugins.install_candidate.reset();
}

void confirm_plugin_install(AppState& app, const engine::PluginEntry& entry, bool is_update) {
    // Taken from the listing and not from the server field, whose text may have been edited since
    // the listing was fetched.
    const std::string server = app.plugins.listing ? app.plugins.listing->server : std::string();
    // The version and hash are those of the entry passed in, so the request names the very entry
    // the prompt was about and not just its id.
    json::Json params{{"id", entry.id},
                      {"version", entry.version},
                      {"sha256", entry.sha256},
                      {"server", server},
                      {"confirm", true}};
    // The update flag is captured when the button is pressed, because by the time the answer
    // arrives the installed list may no longer tell an update from a first install.
    run_command_async(app, app.toolkit, kDirectoryInstall, std::move(params),
                      [is_update](AppState& a, Toolkit*, const json::Json& answer) {
                          on_directory_install_result(a, answer, is_update);
                      });
}

// Opening the form runs nothing yet; act_plugin_form sends the command later. A plug-in or command
// that is not found also falls through to plugin.run, which is left to deal with it.
void run_plugin_command(AppState& app, std::string_view plugin, std::string_view command) {
    if (const plugin::InstalledPlugin* p = find_installed(app.session.plugins, plugin))
        if (const plugin::PluginCommand* c = find_command(p->manifest, command); c && !c->params.empty()) {
            // Stores the id of the command found and not the argument, which may be empty to mean
            // the first command.
            PluginForm form{std::string(plugin), c->id, {}};
            for (const plugin::Param& param : c->params)
                form.values[param.name] = plugin::initial_param_value(param);
            // Replaces whatever form was open, along with its edits.
            app.plugins.form = std::move(form);
            return;
        }
    (void)run_plugin_ui_command(app, "plugin.run",
                                json::Json{{"id", std::string(plugin)}, {"command", std::string(command)}});
}

std::optional<json::Json> run_plugin_ui_command(AppState& app, std::string_view id, json::Json params) {
    // Taken before the command runs, so that a status set by the command itself can be told apart
    // and is not overwritten by its output.
    const StatusMessage before = app.status;
    const bool run = id == "plugin.run";
    auto answer = run_ui_command(app, id, std::move(params));
    if (!answer) return answer;
    // A run still in progress has no final output yet, so the status check moves into a pending
    // entry that carries its own copy of the earlier status. The caller gets the first answer at
    // once and must not take it for the run's result.
    if (run && app.session.plugin_run) {
        // Its report comes in the frame it ends in; a failure is reported as any command's.
        app.pending_commands.push_back(
            PendingCommand{std::string(id), [before](AppState& a, Toolkit*, const json::Json& done) {
                               if (same_status(before, a.status))
                                   if (auto text = plugin_output_text(done))
                                       set_status_owned(a, std::move(*text));
                           }});
        return answer;
    }
    // The command has already finished here, so its output can be shown directly.
    if (same_status(before, app.status))
        if (auto text = plugin_output_text(*answer)) set_status_owned(app, std::move(*text));
    return answer;
}

// While a form of the plug-in is open it takes the value even if a panel of the same plug-in is
// open too, and no event is sent.
void send_plugin_event(AppState& app, std::string_view plugin, std::string_view control, std::string value) {
    if (app.plugins.form && app.plugins.form->plugin == plugin) {
        // The control's name is not checked here. A name the command does not declare is stored
        // but never sent, since act_plugin_form collects only declared parameters.
        app.plugins.form->values[std::string(control)] = std::move(value);
        return;
    }
    (void)run_plugin_ui_command(
        app, "plugin.event",
        json::Json{
            {"id", std::string(plugin)}, {"control", std::string(control)}, {"value", std::move(value)}});
}

// Looks in the same order as send_plugin_event, form before panel, so a picker starts from the
// value it is going to change. A missing control or a value that is not a string gives none.
std::optional<std::string> plugin_control_string(const AppState& app, std::string_view plugin,
                                                 std::string_view control) {
    const PluginValues* values = nullptr;
    if (app.plugins.form && app.plugins.form->plugin == plugin)
        values = &app.plugins.form->values;
    else if (const engine::OpenPanel* p = first_panel(app, plugin))
        values = &p->values;
    if (!values) return std::nullopt;
    auto it = values->find(control);
    if (it == values->end() || !it->second.is_string()) return std::nullopt;
    return it->second.get<std::string>();
}

// The two pointers lead into app.session.plugins, so they should be fetched again for each frame
// and not stored.
std::optional<PluginFormTarget> plugin_form_target(AppState& app) {
    if (!app.plugins.form) return std::nullopt;
    const plugin::InstalledPlugin* p = find_installed(app.session.plugins, app.plugins.form->plugin);
    const plugin::PluginCommand* c = p ? find_command(p->manifest, app.plugins.form->command) : nullptr;
    if (!c) {
        app.plugins.form.reset();
        return std::nullopt;
    }
    return PluginFormTarget{p, c};
}

void act_plugin_form(AppState& app, const PluginFormTarget& target, PluginValues working,
                     const PluginFormOutcome& outcome) {
    // Applied first, so an edit made in the same frame as Run is part of what is sent.
    if (const auto* change = std::get_if<PluginControlChange>(&outcome.event))
        working[change->control] = change->value;
    // Copied out of the target, whose pointers lead into the installed list, so the ids do not
    // depend on that list while the command runs.
    const std::string plugin = target.plugin->manifest.id;
    const std::string command = target.command->id;
    // Run closes the form just as Cancel does, and this happens before the command is executed.
    if (outcome.open && !outcome.run && !outcome.cancel)
        app.plugins.form = PluginForm{plugin, command, working};
    else
        app.plugins.form.reset();
    // A colour request counts only if the form is still open; otherwise the picker would aim at a
    // control that has gone.
    if (const auto* colour = std::get_if<PluginColorRequest>(&outcome.event); colour && app.plugins.form)
        app.color_picker_target = PluginControlTarget{plugin, colour->control, std::nullopt};
    if (outcome.run) {
        // Sends a value for each parameter the command declares, with its default where the form
        // has none. Other entries in the working values are left out.
        json::Json params = json::Json::object();
        for (const plugin::Param& p : target.command->params)
            params[p.name] = plugin_control_value(p, working);
        (void)run_plugin_ui_command(
            app, "plugin.run",
            json::Json{{"id", plugin}, {"command", command}, {"params", std::move(params)}});
    }
}

// Each report leads to at most one action. Unlike in a form, a changed value is not stored here
// but sent to the plug-in at once as an event.
void act_plugin_panels(AppState& app, std::span<const PluginPanelReport> reports) {
    for (const PluginPanelReport& r : reports) {
        if (r.close) {
            (void)run_ui_command(app, "plugin.close", json::Json{{"id", r.plugin}});
        } else if (const auto* colour = std::get_if<PluginColorRequest>(&r.event)) {
            // There is one picker target, so when several panels ask in the same frame the last
            // one gets it.
            app.color_picker_target = PluginControlTarget{r.plugin, colour->control, std::nullopt};
        } else if (const auto* change = std::get_if<PluginControlChange>(&r.event)) {
            (void)run_plugin_ui_command(
                app, "plugin.event",
                json::Json{{"id", r.plugin}, {"control", change->control}, {"value", change->value}});
        }
    }
}

// Null closes the form without running anything. A missing command is passed on as an empty name,
// which picks the plug-in's first command. Success means only that the request was well formed, as
// run_plugin_command returns no result.
tl::expected<void, std::string> plugin_form_setting(AppState& app, const json::Json& value) {
    if (value.is_null()) {
        app.plugins.form.reset();
        return {};
    }
    const std::string* id = answer_text(value, "id");
    if (!id) return tl::unexpected(std::string("pluginForm: {id, command?}"));
    const std::string* command = answer_text(value, "command");
    run_plugin_command(app, *id, command ? std::string_view(*command) : std::string_view());
    return {};
}

}  // namespace brendosta::ui
