#pragma once
// The preferences record as state.json keeps it under "prefs": every field with its default, the writer
// (keys in byte order, optional collections left out when empty) and the lenient reader (unknown keys
// skipped, missing keys defaulted, a value of the wrong kind failing the whole record, except
// `ui_scale` and `online_files`, whose readers never fail).

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "engine/live/live_entry.h"
#include "json/value.h"

namespace brendosta::app {

struct InstalledPlugin {
    json::Json manifest = json::Json::object();  // kept as read: an object
    std::optional<std::string> path;
    std::optional<std::string> source;
};

struct Prefs {
    double nudge_small = 1.0;
    double nudge_big = 10.0;
    bool keep_tool = false;
    bool rename_duplicates = false;
    bool highlight_on_hover = true;
    bool number_keys_opacity = true;
    bool show_dimensions = true;
    std::string theme = "system";
    std::array<float, 2> panel_widths{240.0F, 240.0F};
    std::optional<float> pages_height;
    std::string language = "system";
    std::string user_name = "You";
    bool reduce_motion = false;
    double ui_scale = 1.0;
    bool auto_save = false;
    bool start_on_home = false;
    std::optional<bool> invite_links;  // none: the user has not chosen
    std::vector<InstalledPlugin> plugins;
    std::map<std::string, json::Json, std::less<>> plugin_settings;  // plug-in id -> object of settings
    std::optional<std::string> plugin_directory;
    std::string publish_server;             // the built-in server by default
    std::vector<std::string> recent_files;  // newest first
    std::vector<engine::OnlineFile> online_files;
    bool getting_started_dismissed = false;
    std::map<std::string, std::string, std::less<>> home_views;
    std::string home_sort = "modified";
    std::string home_order = "desc";
    std::map<std::string, bool, std::less<>> view;  // View toggle command id -> last state
    std::vector<std::string> recent_actions;
};

// Field by field; value trees by `json_value_eq`, online files by their stored fields.
bool same_prefs(const Prefs& a, const Prefs& b);

inline constexpr std::size_t kMaxStoredOnlineFiles = 200;
inline constexpr std::size_t kOnlineFilesLooked = 800;

Prefs default_prefs();

json::Json prefs_to_json(const Prefs& prefs);
json::Json online_file_to_json(const engine::OnlineFile& file);
json::Json shared_to_json(const engine::Shared& shared);
json::Json shared_link_to_json(const engine::SharedLink& link);
json::Json installed_plugin_to_json(const InstalledPlugin& plugin);

// Turns a stored owner token into the token itself (sealed tokens are opened before they are checked).
using OwnerTokenOpener = std::function<std::string(std::string_view stored)>;

// The error names the field that broke its rule.
tl::expected<Prefs, std::string> prefs_from_json(const json::Json& value, const OwnerTokenOpener& open = {});
tl::expected<engine::OnlineFile, std::string> online_file_from_json(const json::Json& value);
tl::expected<engine::Shared, std::string> shared_from_json(const json::Json& value);
tl::expected<engine::SharedLink, std::string> shared_link_from_json(const json::Json& value);
tl::expected<InstalledPlugin, std::string> installed_plugin_from_json(const json::Json& value);

// A finite number clamped to 0.75..3; anything else 1.
double read_ui_scale(const json::Json& value);
// The first 800 elements looked at; entries that don't read or don't check out skipped; at most 200
// kept; of two entries for one file on the same server the first wins.
std::vector<engine::OnlineFile> read_online_files(const json::Json& value, const OwnerTokenOpener& open = {});

}  // namespace brendosta::app
