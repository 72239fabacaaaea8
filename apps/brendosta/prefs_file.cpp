/*
 * Converts the editor's preferences to and from one JSON object and compares two sets of them.
 * prefs_to_json builds the object with helpers for links, online files and plugins, and readers
 * take the same keys back. prefs_from_json starts from default_prefs and overwrites what the
 * object holds, so absent keys keep their defaults and unknown keys are passed over. A known key
 * with an unusable value fails the whole reading with an error text, except that the interface
 * scale is repaired and bad online files are dropped. A new preference needs a place in the
 * writer, the reader and same_prefs.
 */
#include "apps/brendosta/prefs_file.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/live/live_events.h"
#include "engine/live/online_files.h"
#include "engine/session.h"

namespace brendosta::app {

namespace {

using json::Json;
// What a reader gives back: the value, or a text saying what was wrong.
template <class T>
using Read = tl::expected<T, std::string>;

// The result converts to the error of any Read type, so each reader can return it directly. For
// theme and a string the text says that theme must be a string, with the key in backticks.
tl::unexpected<std::string> broken(std::string_view key, std::string_view want) {
    return tl::unexpected(fmt::format("`{}` must be {}", key, want));
}

Json text_list(const std::vector<std::string>& list) {
    Json out = Json::array();
    for (const auto& s : list)
        out.push_back(s);
    return out;
}

// Null stands for no value, and read_optional_text turns it back into none.
Json optional_text(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

Read<std::string> read_text(const Json& v, std::string_view key) {
    if (!v.is_string()) return broken(key, "a string");
    return v.get<std::string>();
}

Read<bool> read_bool(const Json& v, std::string_view key) {
    if (!v.is_boolean()) return broken(key, "true or false");
    return v.get<bool>();
}

// A number that is not finite would be written as null and fail the next start's reading.
Read<double> read_number(const Json& v, std::string_view key) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) return broken(key, "a number");
    return v.get<double>();
}

// Beyond the single-precision range the narrowing is undefined: such a number is refused.
std::optional<float> single(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    // Read as a double first, so that 1e39 is still seen as too large for a float. Numbers within
    // the range may lose digits, as 0.1 does.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(d);
}

Read<std::optional<std::string>> read_optional_text(const Json& v, std::string_view key) {
    // The two layers mean different things: null is a success that holds no text, while a number
    // or an array is an error.
    if (v.is_null()) return std::optional<std::string>();
    auto t = read_text(v, key);
    if (!t) return tl::unexpected(t.error());
    return std::optional<std::string>(std::move(*t));
}

Read<std::vector<std::string>> read_text_list(const Json& v, std::string_view key) {
    if (!v.is_array()) return broken(key, "an array of strings");
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const Json& e : v) {
        // One element of another type refuses the whole list; nothing is skipped or converted.
        if (!e.is_string()) return broken(key, "an array of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

Read<std::uint64_t> read_time(const Json& v, std::string_view key) {
    // Negative numbers and fractions, such as -1 and 1.5, are refused here, so the conversion
    // below can't wrap or cut them.
    if (!v.is_number_unsigned()) return broken(key, "a whole number from 0");
    return v.get<std::uint64_t>();
}

// Covers the same fields that online_file_to_json writes, the times and the owner token included,
// so merely opening a file at a new time makes its record differ.
bool same_online_file_record(const engine::OnlineFile& a, const engine::OnlineFile& b) {
    return a.server == b.server && a.file == b.file && a.name == b.name && a.owner == b.owner &&
           a.edit == b.edit && a.view == b.view && a.created == b.created && a.opened == b.opened &&
           a.shared == b.shared;
}

}  // namespace

// JSON values are compared by json_value_eq, the other fields by their own equality. A field
// missing from the long chain below would let two sets that differ only there pass as the same.
bool same_prefs(const Prefs& a, const Prefs& b) {
    auto same_json_map = [](const auto& x, const auto& y) {
        // The loop below tests only the end of x, so the sizes must be equal first or it could run
        // past the end of y. Both maps are walked in step, which relies on equal maps giving their
        // keys in the same order.
        if (x.size() != y.size()) return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !json::json_value_eq(i->second, j->second)) return false;
        return true;
    };
    auto same_plugins = [](const std::vector<InstalledPlugin>& x, const std::vector<InstalledPlugin>& y) {
        // Position counts: the same plugins in another order are a difference.
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!json::json_value_eq(x[i].manifest, y[i].manifest) || x[i].path != y[i].path ||
                x[i].source != y[i].source)
                return false;
        return true;
    };
    auto same_online = [](const std::vector<engine::OnlineFile>& x,
                          const std::vector<engine::OnlineFile>& y) {
        // Order counts here too, and the size test keeps the index valid for both lists.
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same_online_file_record(x[i], y[i])) return false;
        return true;
    };
    return a.nudge_small == b.nudge_small && a.nudge_big == b.nudge_big && a.keep_tool == b.keep_tool &&
           a.rename_duplicates == b.rename_duplicates && a.highlight_on_hover == b.highlight_on_hover &&
           a.number_keys_opacity == b.number_keys_opacity && a.show_dimensions == b.show_dimensions &&
           a.theme == b.theme && a.panel_widths == b.panel_widths && a.pages_height == b.pages_height &&
           a.language == b.language && a.user_name == b.user_name && a.reduce_motion == b.reduce_motion &&
           a.ui_scale == b.ui_scale && a.auto_save == b.auto_save && a.start_on_home == b.start_on_home &&
           a.invite_links == b.invite_links && same_plugins(a.plugins, b.plugins) &&
           same_json_map(a.plugin_settings, b.plugin_settings) && a.plugin_directory == b.plugin_directory &&
           a.publish_server == b.publish_server && a.recent_files == b.recent_files &&
           same_online(a.online_files, b.online_files) &&
           a.getting_started_dismissed == b.getting_started_dismissed && a.home_views == b.home_views &&
           a.home_sort == b.home_sort && a.home_order == b.home_order && a.view == b.view &&
           a.recent_actions == b.recent_actions;
}

// Also the starting point of prefs_from_json, so a file without a publish_server key ends up with
// the built-in server.
Prefs default_prefs() {
    Prefs p;
    p.publish_server = std::string(engine::kBuiltInPublishServer);
    return p;
}

// ---- Writing

json::Json shared_link_to_json(const engine::SharedLink& link) {
    // The code key is written even without a code, as null.
    return Json{{"code", optional_text(link.code)}, {"id", link.id}, {"link", link.link}};
}

json::Json shared_to_json(const engine::Shared& shared) {
    return Json{{"edit", shared_link_to_json(shared.edit)},
                {"view", shared.view ? shared_link_to_json(*shared.view) : Json(nullptr)}};
}

// The owner token is written as given: state_file_text seals it first when the user's token key is
// there (the file is readable by the user alone either way).
json::Json online_file_to_json(const engine::OnlineFile& f) {
    // All keys are written each time; a file that isn't shared gets null, which
    // online_file_from_json leaves as no share.
    return Json{{"created", json::json_uint(f.created)},
                {"edit", f.edit},
                {"file", f.file},
                {"name", f.name},
                {"opened", json::json_uint(f.opened)},
                {"owner", f.owner},
                {"server", f.server},
                {"shared", f.shared ? shared_to_json(*f.shared) : Json(nullptr)},
                {"view", f.view}};
}

json::Json installed_plugin_to_json(const InstalledPlugin& plugin) {
    Json out = Json::object();
    out["manifest"] = plugin.manifest;
    // A plugin without a path or source gets no such key, unlike the optional values above that
    // are written as null. installed_plugin_from_json takes both forms as none.
    if (plugin.path) out["path"] = *plugin.path;
    if (plugin.source) out["source"] = *plugin.source;
    return out;
}

json::Json prefs_to_json(const Prefs& p) {
    Json out = Json::object();
    out["nudge_small"] = json::json_f64(p.nudge_small);
    out["nudge_big"] = json::json_f64(p.nudge_big);
    out["keep_tool"] = p.keep_tool;
    out["rename_duplicates"] = p.rename_duplicates;
    out["highlight_on_hover"] = p.highlight_on_hover;
    out["number_keys_opacity"] = p.number_keys_opacity;
    out["show_dimensions"] = p.show_dimensions;
    out["theme"] = p.theme;
    // Left width first, then right. The reader asks for exactly these two numbers.
    out["panel_widths"] = Json::array({json::json_f32(p.panel_widths[0]), json::json_f32(p.panel_widths[1])});
    out["pages_height"] =
        p.pages_height && std::isfinite(*p.pages_height) ? json::json_f32(*p.pages_height) : Json(nullptr);
    out["language"] = p.language;
    out["user_name"] = p.user_name;
    out["reduce_motion"] = p.reduce_motion;
    out["ui_scale"] = json::json_f64(p.ui_scale);
    out["auto_save"] = p.auto_save;
    out["start_on_home"] = p.start_on_home;
    // Three states are kept apart: null says that neither on nor off is stored, which is not the
    // same as false.
    out["invite_links"] = p.invite_links ? Json(*p.invite_links) : Json(nullptr);
    Json plugins = Json::array();
    for (const auto& plugin : p.plugins)
        plugins.push_back(installed_plugin_to_json(plugin));
    out["plugins"] = std::move(plugins);
    // Empty plugin settings, online files, home views, view switches and recent actions leave no
    // key at all, whereas plugins and recent files are written even as empty arrays.
    if (!p.plugin_settings.empty()) {
        Json settings = Json::object();
        for (const auto& [id, values] : p.plugin_settings)
            settings[id] = values;
        out["plugin_settings"] = std::move(settings);
    }
    // Left out when none is set; the reader also accepts null for it.
    if (p.plugin_directory) out["plugin_directory"] = *p.plugin_directory;
    out["publish_server"] = p.publish_server;
    out["recent_files"] = text_list(p.recent_files);
    if (!p.online_files.empty()) {
        Json files = Json::array();
        for (const auto& f : p.online_files)
            files.push_back(online_file_to_json(f));
        out["online_files"] = std::move(files);
    }
    out["getting_started_dismissed"] = p.getting_started_dismissed;
    if (!p.home_views.empty()) {
        Json views = Json::object();
        for (const auto& [k, v] : p.home_views)
            views[k] = v;
        out["home_views"] = std::move(views);
    }
    out["home_sort"] = p.home_sort;
    out["home_order"] = p.home_order;
    if (!p.view.empty()) {
        Json view = Json::object();
        for (const auto& [k, v] : p.view)
            view[k] = v;
        out["view"] = std::move(view);
    }
    if (!p.recent_actions.empty()) out["recent_actions"] = text_list(p.recent_actions);
    return out;
}

// ---- Reading

Read<engine::SharedLink> shared_link_from_json(const Json& v) {
    // Missing keys leave the link's initial values and unknown keys are ignored, so only a value
    // of the wrong type is an error.
    if (!v.is_object()) return broken("shared link", "an object");
    engine::SharedLink link;
    for (const auto& [key, value] : v.items()) {
        if (key == "id" || key == "link") {
            auto t = read_text(value, key);
            if (!t) return tl::unexpected(t.error());
            (key == "id" ? link.id : link.link) = std::move(*t);
        } else if (key == "code") {
            // Null is accepted for the code alone; for id and link it is an error.
            auto t = read_optional_text(value, key);
            if (!t) return tl::unexpected(t.error());
            link.code = std::move(*t);
        }
    }
    return link;
}

Read<engine::Shared> shared_from_json(const Json& v) {
    if (!v.is_object()) return broken("shared", "an object");
    engine::Shared shared;
    // A missing edit link leaves the initial one, but null is refused, because
    // shared_link_from_json asks for an object.
    if (auto it = v.find("edit"); it != v.end()) {
        auto edit = shared_link_from_json(*it);
        if (!edit) return tl::unexpected(edit.error());
        shared.edit = std::move(*edit);
    }
    // The view link is optional: null and a missing key both mean there is none.
    if (auto it = v.find("view"); it != v.end() && !it->is_null()) {
        auto view = shared_link_from_json(*it);
        if (!view) return tl::unexpected(view.error());
        shared.view = std::move(*view);
    }
    return shared;
}

Read<engine::OnlineFile> online_file_from_json(const Json& v) {
    if (!v.is_object()) return broken("online file", "an object");
    engine::OnlineFile f;
    for (const auto& [key, value] : v.items()) {
        // Finds the field a text key belongs to. The pointer stays null for the times, for shared
        // and for unknown keys, which the branches below sort out.
        std::string* text = key == "server"  ? &f.server
                            : key == "file"  ? &f.file
                            : key == "name"  ? &f.name
                            : key == "owner" ? &f.owner
                            : key == "edit"  ? &f.edit
                            : key == "view"  ? &f.view
                                             : nullptr;
        if (text) {
            auto t = read_text(value, key);
            if (!t) return tl::unexpected(t.error());
            *text = std::move(*t);
        } else if (key == "created" || key == "opened") {
            auto t = read_time(value, key);
            if (!t) return tl::unexpected(t.error());
            (key == "created" ? f.created : f.opened) = *t;
        } else if (key == "shared" && !value.is_null()) {
            // A broken share fails the whole record, and read_online_files then drops that record
            // rather than keeping it without its links.
            auto shared = shared_from_json(value);
            if (!shared) return tl::unexpected(shared.error());
            f.shared = std::move(*shared);
        }
    }
    return f;
}

Read<InstalledPlugin> installed_plugin_from_json(const Json& v) {
    if (!v.is_object()) return broken("plugin", "an object");
    auto manifest = v.find("manifest");
    // The manifest is the one key a plugin can't do without; only its being an object is checked
    // here, not what it holds.
    if (manifest == v.end()) return tl::unexpected(std::string("a plugin needs its `manifest`"));
    if (!manifest->is_object()) return broken("manifest", "an object");
    InstalledPlugin plugin;
    plugin.manifest = *manifest;
    // The same steps serve both keys: a missing key and null leave none, and any other value has
    // to be a string.
    for (std::string_view key : {"path", "source"}) {
        auto it = v.find(key);
        if (it == v.end()) continue;
        auto t = read_optional_text(*it, key);
        if (!t) return tl::unexpected(t.error());
        (key == "path" ? plugin.path : plugin.source) = std::move(*t);
    }
    return plugin;
}

// This never fails, so a bad scale alone can't cost the user the other preferences. Text, null and
// numbers that aren't finite give 1.
double read_ui_scale(const Json& v) {
    if (!v.is_number()) return 1.0;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return 1.0;
    // 0.5 becomes 0.75 and 5 becomes 3, while 1.25 stays. The finite test has to come first, as
    // clamp would hand a NaN back unchanged.
    return std::clamp(d, 0.75, 3.0);
}

std::vector<engine::OnlineFile> read_online_files(const Json& v, const OwnerTokenOpener& open) {
    std::vector<engine::OnlineFile> kept;
    // Anything but an array counts as an empty list, not as an error, so the rest of the
    // preferences still loads.
    if (!v.is_array()) return kept;
    // Maps a file id to its place in kept. It allows several entries per id because the same id
    // may occur on different servers.
    std::unordered_multimap<std::string, std::size_t> by_file;
    // Two limits apply: this one bounds the entries looked at, the other the entries kept. Broken
    // and repeated entries use up the first but not the second.
    const std::size_t looked = std::min(v.size(), kOnlineFilesLooked);
    for (std::size_t i = 0; i < looked; ++i) {
        auto read = online_file_from_json(v[i]);
        // An unreadable entry is skipped, and the ones after it are still read.
        if (!read) continue;
        // The opener runs before the validation, which therefore sees the opened token. Without an
        // opener the token stays as stored.
        if (open) read->owner = open(read->owner);
        auto checked = engine::validate_online_file(std::move(*read));
        if (!checked || kept.size() >= kMaxStoredOnlineFiles) continue;
        // Entries are looked up by file id: only those can be a repeat (200 entries, every start).
        const auto [first, last] = by_file.equal_range(checked->file);
        // With file f on servers A, B and A again, the first two are kept and the third is
        // dropped: the id matches both, and the server decides. The earliest entry in the list
        // wins, whatever its times say.
        const bool repeat = std::any_of(first, last, [&](const auto& entry) {
            return engine::same_server(kept[entry.second].server, checked->server);
        });
        if (repeat) continue;
        // The current size is the place the next line fills, so the order of these two matters;
        // checked->file must also be read before the entry is moved away. An index stays right
        // when the vector grows, where a pointer would not.
        by_file.emplace(checked->file, kept.size());
        kept.push_back(std::move(*checked));
    }
    return kept;
}

tl::expected<Prefs, std::string> prefs_from_json(const Json& v, const OwnerTokenOpener& open) {
    // The caller gets either a complete set or an error text, never a half-read set: p is local
    // and returned only after the last key.
    if (!v.is_object()) return broken("prefs", "an object");
    Prefs p = default_prefs();
    // These four helpers check first and write the field only on success, passing the reader's
    // error on otherwise.
    auto number_into = [&](double& field, const Json& value, std::string_view key) -> Read<void> {
        auto n = read_number(value, key);
        if (!n) return tl::unexpected(n.error());
        field = *n;
        return {};
    };
    auto bool_into = [&](bool& field, const Json& value, std::string_view key) -> Read<void> {
        auto b = read_bool(value, key);
        if (!b) return tl::unexpected(b.error());
        field = *b;
        return {};
    };
    auto text_into = [&](std::string& field, const Json& value, std::string_view key) -> Read<void> {
        auto t = read_text(value, key);
        if (!t) return tl::unexpected(t.error());
        field = std::move(*t);
        return {};
    };
    auto list_into = [&](std::vector<std::string>& field, const Json& value,
                         std::string_view key) -> Read<void> {
        auto l = read_text_list(value, key);
        if (!l) return tl::unexpected(l.error());
        field = std::move(*l);
        return {};
    };
    for (const auto& [key, value] : v.items()) {
        // Starts out as success. Branches that don't assign it return their own errors, and an
        // unknown key leaves it untouched, so it passes the check at the end.
        Read<void> r;
        if (key == "nudge_small")
            r = number_into(p.nudge_small, value, key);
        else if (key == "nudge_big")
            r = number_into(p.nudge_big, value, key);
        else if (key == "keep_tool")
            r = bool_into(p.keep_tool, value, key);
        else if (key == "rename_duplicates")
            r = bool_into(p.rename_duplicates, value, key);
        else if (key == "highlight_on_hover")
            r = bool_into(p.highlight_on_hover, value, key);
        else if (key == "number_keys_opacity")
            r = bool_into(p.number_keys_opacity, value, key);
        else if (key == "show_dimensions")
            r = bool_into(p.show_dimensions, value, key);
        else if (key == "reduce_motion")
            r = bool_into(p.reduce_motion, value, key);
        else if (key == "auto_save")
            r = bool_into(p.auto_save, value, key);
        else if (key == "start_on_home")
            r = bool_into(p.start_on_home, value, key);
        else if (key == "getting_started_dismissed")
            r = bool_into(p.getting_started_dismissed, value, key);
        else if (key == "theme")
            r = text_into(p.theme, value, key);
        else if (key == "language")
            r = text_into(p.language, value, key);
        else if (key == "user_name")
            r = text_into(p.user_name, value, key);
        else if (key == "publish_server")
            r = text_into(p.publish_server, value, key);
        else if (key == "home_sort")
            r = text_into(p.home_sort, value, key);
        else if (key == "home_order")
            r = text_into(p.home_order, value, key);
        else if (key == "recent_files")
            r = list_into(p.recent_files, value, key);
        else if (key == "recent_actions")
            r = list_into(p.recent_actions, value, key);
        else if (key == "ui_scale")
            p.ui_scale = read_ui_scale(value);
        else if (key == "online_files")
            p.online_files = read_online_files(value, open);
        else if (key == "panel_widths") {
            // The size is tested before the elements are touched, so a short array never reaches
            // value[1]. [240, 300] is taken; [240], [240, 300, 1] and [240, null] all fail.
            const auto left = value.is_array() && value.size() == 2 ? single(value[0]) : std::nullopt;
            const auto right = value.is_array() && value.size() == 2 ? single(value[1]) : std::nullopt;
            if (!left || !right) return broken(key, "an array of two numbers");
            p.panel_widths = {*left, *right};
        } else if (key == "pages_height") {
            // Null clears the height on purpose, undoing any default, while text or a number too
            // large for a float is an error.
            if (value.is_null())
                p.pages_height.reset();
            else if (auto h = single(value))
                p.pages_height = *h;
            else
                return broken(key, "null or a number");
        } else if (key == "invite_links") {
            // Null brings back the state without a choice; a number such as 0 or 1 is not taken
            // for a boolean.
            if (value.is_null())
                p.invite_links.reset();
            else if (value.is_boolean())
                p.invite_links = value.get<bool>();
            else
                return broken(key, "null, true or false");
        } else if (key == "plugin_directory") {
            auto t = read_optional_text(value, key);
            if (!t) return tl::unexpected(t.error());
            p.plugin_directory = std::move(*t);
        } else if (key == "plugins") {
            if (!value.is_array()) return broken(key, "an array");
            // The stored list replaces whatever the defaults hold instead of adding to it; the
            // maps below are cleared for the same reason.
            p.plugins.clear();
            for (const Json& e : value) {
                auto plugin = installed_plugin_from_json(e);
                // Unlike a bad online file, one bad plugin fails the whole reading.
                if (!plugin) return tl::unexpected(plugin.error());
                p.plugins.push_back(std::move(*plugin));
            }
        } else if (key == "plugin_settings") {
            if (!value.is_object()) return broken(key, "an object of objects");
            p.plugin_settings.clear();
            for (const auto& [id, settings] : value.items()) {
                // Only the outer shape is checked. What each plugin keeps inside its object is
                // stored unread and written back as it is.
                if (!settings.is_object()) return broken(key, "an object of objects");
                p.plugin_settings.emplace(id, settings);
            }
        } else if (key == "home_views") {
            if (!value.is_object()) return broken(key, "an object of strings");
            p.home_views.clear();
            for (const auto& [section, layout] : value.items()) {
                // Each section's layout has to be text, but which text is not checked here.
                if (!layout.is_string()) return broken(key, "an object of strings");
                p.home_views.emplace(section, layout.get<std::string>());
            }
        } else if (key == "view") {
            if (!value.is_object()) return broken(key, "an object of booleans");
            p.view.clear();
            for (const auto& [id, on] : value.items()) {
                // Ids are not compared with a known list, so an unfamiliar switch is kept and
                // written out again.
                if (!on.is_boolean()) return broken(key, "an object of booleans");
                p.view.emplace(id, on.get<bool>());
            }
        }
        // One check serves all the branches that went through the helpers, so a new branch of that
        // kind only has to assign r.
        if (!r) return tl::unexpected(r.error());
    }
    return p;
}

}  // namespace brendosta::app
