#pragma once
// The plug-ins window, the command forms and the plug-in panels without a window: the texts and choices
// their rows show, the controls' values, and the actions that run the plug-in commands. The drawing is in
// plugins_draw.*; nothing here includes ImGui.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "engine/plugins/plugin_entry.h"
#include "json/value.h"
#include "plugin/manifest.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using PluginValues = std::map<std::string, json::Json, std::less<>>;

// ---- What the Plugins window's body reports (one per frame)

struct PluginsRemove {
    std::string id;
    bool operator==(const PluginsRemove&) const = default;
};
struct PluginsImportManifest {
    bool operator==(const PluginsImportManifest&) const = default;
};
struct PluginsBrowse {
    std::string server;
    bool operator==(const PluginsBrowse&) const = default;
};
struct PluginsChooseInstall {
    std::string id;
    bool operator==(const PluginsChooseInstall&) const = default;
};
struct PluginsCancelBrowse {
    bool operator==(const PluginsCancelBrowse&) const = default;
};
using PluginsAction = std::variant<std::monostate, PluginsRemove, PluginsImportManifest, PluginsBrowse,
                                   PluginsChooseInstall, PluginsCancelBrowse>;

inline constexpr std::string_view kDirectoryList = "plugin.directory.list";
inline constexpr std::string_view kDirectoryInstall = "plugin.directory.install";
inline constexpr std::size_t kPluginOutputChars = 200;

// ---- Rows and texts

// 1023 → "1023 B", 1025 → "2 KB", 5,000,000 → "4.8 MB".
std::string plugin_size_text(std::uint64_t bytes);
// "by {author}" (when there is one) · size · what it may do to the document.
std::string plugin_listing_meta(const engine::PluginEntry& entry);
// version (when there is one) · access · origin.
std::string installed_plugin_details(const plugin::InstalledPlugin& p);
// Both readable and `listed` is newer (part by part, missing parts 0).
bool plugin_version_newer(std::string_view listed, std::string_view installed);

enum class DirectoryButton : std::uint8_t { install, update, remove };
DirectoryButton directory_entry_button(const engine::PluginEntry& entry,
                                       std::span<const plugin::InstalledPlugin> installed);
std::string_view directory_button_label(DirectoryButton b);  // English
// The action a click on the entry's button reports.
PluginsAction directory_button_action(DirectoryButton b, const std::string& id);

// The entries whose name, description, author or id holds the trimmed query (lower-cased), in order.
std::vector<const engine::PluginEntry*> filter_directory_entries(std::span<const engine::PluginEntry> entries,
                                                                 std::string_view query);
// The Browse tab's server field: what the user typed, else the server browsed last, else nothing.
std::string plugin_server_field_text(const AppState& app);
// Browse pressed with that server text: the action, none for a blank text.
PluginsAction browse_action(std::string_view server_text);

// The install prompt's permission lines (translated, without their bullets).
std::vector<std::string> install_permission_lines(const engine::PluginEntry& entry);
// "SHA-256: {first 16}…" (nothing before the ellipsis when it is shorter).
std::string install_sha_line(std::string_view sha256);

// The form's title from the plug-in's name and the command's label.
std::string plugin_form_title(std::string_view plugin_name, std::string_view label);
// Where panel `index` first shows: three columns from the right, each further row 28 points lower.
struct PluginPanelPlace {
    float x = 0, y = 0;
    bool operator==(const PluginPanelPlace&) const = default;
};
PluginPanelPlace plugin_panel_position(float content_right, std::size_t index);
// What the status shows of a command's answer: the first 200 characters of a non-blank `output`.
std::optional<std::string> plugin_output_text(const json::Json& answer);

// ---- Controls

// The value a control shows: its entry in the values, else the parameter's default.
json::Json plugin_control_value(const plugin::Param& param, const PluginValues& values);
// A new value turned into the parameter's kind; none when it does not convert.
std::optional<json::Json> coerce_control_value(const plugin::Param& param, const json::Json& value);
// A list's click: the option when it is not the current value.
std::optional<json::Json> list_control_choice(const json::Json& current, const std::string& option);
// The label column's text: the label, else the name.
std::string_view plugin_control_label(const plugin::Param& param);
// Whether the kind has a label line above its widget.
bool plugin_control_has_label_line(plugin::ParamKind kind);
// The rows of a grid: a run of buttons shares one row; every other control has its own.
std::vector<std::vector<std::size_t>> plugin_control_row_groups(std::span<const plugin::Param> controls);

// What a grid reports for one frame.
struct PluginColorRequest {
    std::string control;
    bool operator==(const PluginColorRequest&) const = default;
};
struct PluginControlChange {
    std::string control;
    json::Json value;
    bool operator==(const PluginControlChange& o) const {
        return control == o.control && json::json_value_eq(value, o.value);
    }
};
using PluginControlEvent = std::variant<std::monostate, PluginColorRequest, PluginControlChange>;

// ---- Actions

// Acts on the window body's report.
void act_plugins_action(AppState& app, const PluginsAction& action);
// The window's close button: the directory requests in flight are forgotten.
void close_plugins_window(AppState& app);
// The install prompt's entry, none (and the candidate dropped) when the listing lost it.
std::optional<engine::PluginEntry> install_candidate_entry(AppState& app);
bool plugin_request_pending(const AppState& app, std::string_view command);
// The prompt's Cancel or close button, and its Install or Update.
void cancel_plugin_install(AppState& app);
void confirm_plugin_install(AppState& app, const engine::PluginEntry& entry, bool is_update);
// The completions of the directory commands.
void on_directory_list_result(AppState& app, const json::Json& answer);
void on_directory_install_result(AppState& app, const json::Json& answer, bool was_installed);

// The installed plug-in of that id, none when it is not installed.
const plugin::InstalledPlugin* find_installed(std::span<const plugin::InstalledPlugin> installed,
                                              std::string_view id);
// A plug-in command from a menu, the toolbar or automation: its form when it has parameters, else a run.
void run_plugin_command(AppState& app, std::string_view plugin, std::string_view command);
// Runs a plug-in command; a non-blank `output` of a command that left the status alone goes to the status.
std::optional<json::Json> run_plugin_ui_command(AppState& app, std::string_view id, json::Json params);
// A colour for a control: a form of that plug-in takes it, else the plug-in's panel gets an event.
void send_plugin_event(AppState& app, std::string_view plugin, std::string_view control, std::string value);
// A control's current text value (the form's when it is that plug-in's, else its first panel's).
std::optional<std::string> plugin_control_string(const AppState& app, std::string_view plugin,
                                                 std::string_view control);

// The form's plug-in and command, none (and the form closed) when either is gone.
struct PluginFormTarget {
    const plugin::InstalledPlugin* plugin = nullptr;
    const plugin::PluginCommand* command = nullptr;
};
std::optional<PluginFormTarget> plugin_form_target(AppState& app);
// After the form's frame: Run sends the working values, Cancel or the close button closes it, else the
// edits are kept for the next frame; a colour request aims the picker at the control.
struct PluginFormOutcome {
    bool open = true;
    bool run = false;
    bool cancel = false;
    PluginControlEvent event;
};
void act_plugin_form(AppState& app, const PluginFormTarget& target, PluginValues working,
                     const PluginFormOutcome& outcome);
// The panels' reports of one frame, in panel order: a close wins over an event of the same frame.
struct PluginPanelReport {
    std::string plugin;
    bool close = false;
    PluginControlEvent event;
};
void act_plugin_panels(AppState& app, std::span<const PluginPanelReport> reports);

// `ui.set {pluginForm: {id, command?}}`.
tl::expected<void, std::string> plugin_form_setting(AppState& app, const json::Json& value);

}  // namespace brendosta::ui
