/*
 * Carries the preferences from state.json into the running editor and back. At start-up
 * load_services reads the token key and then the file, and apply_prefs_to_session copies the
 * result into the session. For a save, live_prefs gathers the session's values on top of the
 * carried record, and store_prefs seals the owner tokens and replaces the file. Two pieces of
 * shared state link the ends: the token key, which a save may still create, and the unreadable
 * flag, which loading raises and the next successful set-aside clears.
 */
#include "apps/brendosta/services.h"

#include <fcntl.h>

#include <algorithm>

#include <fmt/format.h>

#include "base/log.h"
#include "base/unicode.h"
#include "format/staging_write.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "platform/files.h"
#include "plugin/manifest.h"
#include "ui/files/recent_files.h"

namespace brendosta::app {

json::Json state_value_from_text(std::string_view bytes) {
    if (!base::is_valid_utf8(bytes)) return json::Json::object();
    auto value = json::json_value_from_text(bytes);
    if (!value) return json::Json::object();
    return std::move(*value);
}

std::optional<Prefs> prefs_from_state(const json::Json& state, const std::optional<TokenKey>& key) {
    // A file holding valid JSON such as [1] comes through state_value_from_text unchanged, so the
    // kind is tested before any lookup.
    if (!state.is_object()) return std::nullopt;
    auto it = state.find("prefs");
    if (it == state.end()) return std::nullopt;
    auto prefs = prefs_from_json(*it, [&](std::string_view stored) { return open_token(key, stored); });
    if (!prefs) return std::nullopt;
    if (prefs->recent_files.empty()) {
        if (auto recents = state.find("recents"); recents != state.end() && recents->is_array()) {
            for (const json::Json& e : *recents) {
                if (e.is_string()) prefs->recent_files.push_back(e.get<std::string>());
                // The count is tested after each entry, and entries that aren't strings add
                // nothing to it: 25 strings give the first 20, and a number among them doesn't use
                // up a place.
                if (prefs->recent_files.size() == kMaxRecentFiles) break;
            }
        }
    }
    // This bounds a list that came from "prefs" itself, which the loop above never touches: 23
    // stored entries lose their last 3.
    if (prefs->recent_files.size() > kMaxRecentFiles) prefs->recent_files.resize(kMaxRecentFiles);
    return std::move(*prefs);
}

std::string state_file_text(const Prefs& prefs, const std::optional<TokenKey>& key) {
    if (!key || prefs.online_files.empty())
        return json::json_to_compact_text(json::Json{{"prefs", prefs_to_json(prefs)}});
    // Sealing works on a copy, because the caller's record keeps its plain tokens for further use.
    Prefs sealed = prefs;
    for (engine::OnlineFile& f : sealed.online_files)
        f.owner = seal_token(*key, f.owner);
    return json::json_to_compact_text(json::Json{{"prefs", prefs_to_json(sealed)}});
}

namespace {

// What reading state.json gave. An empty object with found set means that the bytes were there but
// held nothing usable, which load_services must tell from a file that is absent or has no bytes.
struct StateRead {
    json::Json value = json::Json::object();
    bool found = false;  // a file was there with bytes in it
};

StateRead read_state_file(const std::string& folder) {
    StateRead out;
    auto fd = platform::open_path(folder + "/" + std::string(kStateFile), O_RDONLY | O_CLOEXEC);
    if (!fd) return out;
    // One byte past the limit is asked for, so that the size test below can tell a file of exactly
    // 67108864 bytes, which is still parsed, from a longer one.
    auto bytes = platform::read_regular_file(fd->get(), kStateFileLimit + 1);
    if (!bytes) return out;
    // Set before the size test, so an oversized file counts as found while its value stays empty;
    // load_services then marks it as unreadable and it gets set aside instead of overwritten.
    out.found = !bytes->empty();
    if (bytes->size() > kStateFileLimit) return out;
    out.value = state_value_from_text(*bytes);
    return out;
}

void log_services(base::LogLevel level, const std::string& text) {
    if (base::log_enabled(kServicesLogTarget, level)) base::log(kServicesLogTarget, level, text);
}

}  // namespace

Services load_services(std::shared_ptr<RecoveryCell> recovery, std::optional<std::string> data_dir,
                       const LanguageReader& language, std::optional<std::string> key_dir) {
    Services s;
    s.data_dir = std::move(data_dir);
    s.token_key_dir = std::move(key_dir);
    // The key has to be in place before the file is read, since prefs_from_state opens the stored
    // owner tokens with it. A failure here is only logged and loading goes on without a key.
    if (s.token_key_dir) {
        if (auto key = load_token_key(*s.token_key_dir, false))
            s.token_key = *key;
        else
            log_services(base::LogLevel::Warn, fmt::format("preferences: no token key: {}", key.error()));
    }
    if (s.data_dir) {
        const StateRead read = read_state_file(*s.data_dir);
        s.prefs = prefs_from_state(read.value, s.token_key);
        // Having bytes but no readable "prefs" raises the flag: a file containing just {} does so,
        // while a missing or zero-length file doesn't and is simply a first start.
        if (read.found && !s.prefs) s.state_unreadable->store(true);
    }
    if (language) {
        if (auto tag = language())
            s.system_language = std::move(*tag);
        else if (base::log_enabled(kServicesLogTarget, base::LogLevel::Info))
            base::log(kServicesLogTarget, base::LogLevel::Info,
                      fmt::format("language: can't read the system languages: {}", tag.error()));
    }
    s.recovery = std::move(recovery);
    return s;
}

void read_reduce_motion(const Services& services, const MotionReader& reader) {
    // Without a reader the result is a successful false, so nothing is logged; only a reader that
    // fails reaches the message.
    auto reduced = reader ? reader() : tl::expected<bool, std::string>(false);
    if (!reduced && base::log_enabled(kServicesLogTarget, base::LogLevel::Info))
        base::log(kServicesLogTarget, base::LogLevel::Info,
                  fmt::format("reduce motion: can't read the animation setting: {}", reduced.error()));
    // The flag sits behind a shared pointer, so it can be changed through const services. A failed
    // read stores false as well, replacing a true from an earlier call.
    services.system_reduce_motion->store(reduced.value_or(false));
}

bool set_aside_unreadable_state(const std::string& folder, std::atomic<bool>& unreadable) {
    // With the flag down there is nothing to keep, and the file on disk is left alone.
    if (!unreadable.load()) return true;
    const std::string path = folder + "/" + std::string(kStateFile);
    auto dir = platform::open_folder(folder);
    auto moved =
        dir ? platform::rename_at(dir->get(), std::string(kStateFile), std::string(kUnreadableStateFile))
            : tl::expected<void, platform::OsError>(tl::unexpected(dir.error()));
    // ENOENT counts as done, because a file that has gone needs no keeping. Other errors leave the
    // flag up, so the next save tries the rename again.
    if (!moved && moved.error().code != ENOENT) {
        log_services(base::LogLevel::Warn, fmt::format("preferences: couldn't keep {} as {}: {}", path,
                                                       kUnreadableStateFile, moved.error().message));
        return false;
    }
    // Cleared once the old file is out of the way; if it stayed up, the next save would rename the
    // good file just written over the one that was kept.
    unreadable.store(false);
    if (moved)
        log_services(base::LogLevel::Warn,
                     fmt::format("preferences: {} couldn't be read; kept as {}", path, kUnreadableStateFile));
    return true;
}

// The steps depend on their order: the folder must exist first, the unreadable file must be moved
// before its name is reused, and the new file must have its mode before the staging write copies
// it.
bool save_prefs(const std::string& folder, const Prefs& prefs, const std::optional<TokenKey>& key,
                std::atomic<bool>* unreadable) {
    auto failed = [&](const std::string& why) {
        if (base::log_enabled(kServicesLogTarget, base::LogLevel::Warn))
            base::log(kServicesLogTarget, base::LogLevel::Warn,
                      fmt::format("preferences: couldn't save them in {}: {}", folder, why));
        return false;
    };
    if (auto made = platform::make_folders(folder); !made) return failed(made.error().message);
    if (unreadable && !set_aside_unreadable_state(folder, *unreadable)) return false;
    // From the second save on, the exclusive create below normally meets the existing file; EEXIST
    // is therefore accepted and the file keeps its contents until the staging write replaces it.
    const std::string target = folder + "/" + std::string(kStateFile);
    // The staging write keeps the mode of the file it replaces: a first file starts as the user's own.
    if (auto fresh = platform::open_path(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        !fresh && fresh.error().code != EEXIST)
        return failed(fresh.error().message);
    if (auto w = format::staging_path_next_to(target, state_file_text(prefs, key)); !w)
        return failed(w.error().message);
    return true;
}

// The answer refers to the key inside the services, so it must not outlive them. A key is made
// only when some owner token isn't empty; if that fails the member stays empty, and a later save
// with tokens tries again.
const std::optional<TokenKey>& token_key_for(const Services& services, const Prefs& prefs) {
    const bool tokens = std::any_of(prefs.online_files.begin(), prefs.online_files.end(),
                                    [](const engine::OnlineFile& f) { return !f.owner.empty(); });
    if (!services.token_key && services.token_key_dir && tokens) {
        if (auto key = load_or_create_token_key(*services.token_key_dir))
            services.token_key = *key;
        else
            log_services(base::LogLevel::Warn, fmt::format("preferences: no token key: {}", key.error()));
    }
    return services.token_key;
}

// The result of the save is dropped here, as save_prefs and the set-aside step log their own
// failures.
void store_prefs(const Services& services, const Prefs& prefs) {
    if (services.data_dir)
        save_prefs(*services.data_dir, prefs, token_key_for(services, prefs),
                   services.state_unreadable.get());
}

// The counterpart of live_prefs: a field copied in only one of the two would either not reach the
// session or lose its changes at the next save. Maps and lists are replaced, not merged, so
// nothing from an earlier apply remains.
void apply_prefs_to_session(const Prefs& p, engine::Session& s) {
    engine::Preferences& e = s.prefs;
    e.view_toggles.clear();
    for (const auto& [id, on] : p.view)
        e.view_toggles.emplace(id, on);
    e.theme = p.theme;
    e.language = p.language;
    e.user_name = p.user_name;
    e.publish_server = p.publish_server;
    e.nudge_small = p.nudge_small;
    e.nudge_big = p.nudge_big;
    e.ui_scale = p.ui_scale;
    e.rename_duplicates = p.rename_duplicates;
    e.keep_tool = p.keep_tool;
    e.highlight_on_hover = p.highlight_on_hover;
    e.number_keys_opacity = p.number_keys_opacity;
    e.show_dimensions = p.show_dimensions;
    e.reduce_motion = p.reduce_motion;
    e.auto_save = p.auto_save;
    e.start_on_home = p.start_on_home;
    e.getting_started_dismissed = p.getting_started_dismissed;
    e.invite_links = p.invite_links;
    e.online_files = p.online_files;
    s.recent_files = p.recent_files;
    // Installed plug-ins whose kept manifest no longer reads are left out; the others keep their order.
    s.plugins.clear();
    // live_prefs rebuilds the list from the session, so an entry left out here is also absent from
    // the record it returns.
    for (const InstalledPlugin& kept : p.plugins)
        if (auto manifest = plugin::manifest_from_json(kept.manifest))
            s.plugins.push_back(plugin::InstalledPlugin{std::move(*manifest), kept.path, kept.source});
    s.plugin_settings.clear();
    for (const auto& [id, settings] : p.plugin_settings) {
        if (!settings.is_object()) continue;
        // The entry is made even when the stored object is empty, so a plug-in with {} comes back
        // from live_prefs with {} too.
        auto& into = s.plugin_settings[id];
        for (const auto& [key, value] : settings.items())
            into.emplace(key, value);
    }
    // The session has no separate "none": it holds an empty string, which live_prefs turns back
    // into none.
    s.plugin_directory = p.plugin_directory.value_or("");
    // Filling the list from the stored preferences leaves the change flag down, whatever it was
    // before.
    s.plugins_changed = false;
}

void apply_home_recents(const Prefs& prefs, std::string& view, std::string& sort, std::string& order) {
    // A stored view the program does not know leaves the view as it is.
    if (auto it = prefs.home_views.find("recents");
        it != prefs.home_views.end() && ui::parse_recents_view(it->second))
        view = ui::recents_view_is_list(prefs.home_views) ? "list" : "grid";
    // Only exact matches are taken: a stored "size" or an empty string leaves the caller's sort as
    // it was, and the order below works the same way.
    if (prefs.home_sort == "name" || prefs.home_sort == "created" || prefs.home_sort == "modified")
        sort = prefs.home_sort;
    if (prefs.home_order == "asc" || prefs.home_order == "desc") order = prefs.home_order;
}

void keep_home_recents(Prefs& prefs, std::string_view view, std::string_view sort, std::string_view order) {
    // Every view other than "list" is stored as not being a list, so "grid" passes false.
    ui::set_recents_view(prefs.home_views, view == "list");
    prefs.home_sort = sort;
    prefs.home_order = order;
}

Prefs live_prefs(const Prefs& carried, const engine::Session& s, double left_width, double right_width) {
    // Starting from the carried record preserves what no line below assigns, such as the home
    // views, sort and order.
    Prefs p = carried;
    const engine::Preferences& e = s.prefs;
    // Emptied first because emplace doesn't overwrite: a carried toggle that is on would otherwise
    // stay on after the session turned it off, and removed ones would return.
    p.view.clear();
    for (const auto& [id, on] : e.view_toggles)
        p.view.emplace(id, on);
    p.theme = e.theme;
    p.language = e.language;
    p.user_name = e.user_name;
    p.publish_server = e.publish_server;
    p.nudge_small = e.nudge_small;
    p.nudge_big = e.nudge_big;
    p.ui_scale = e.ui_scale;
    p.rename_duplicates = e.rename_duplicates;
    p.keep_tool = e.keep_tool;
    p.highlight_on_hover = e.highlight_on_hover;
    p.number_keys_opacity = e.number_keys_opacity;
    p.show_dimensions = e.show_dimensions;
    p.reduce_motion = e.reduce_motion;
    p.auto_save = e.auto_save;
    p.start_on_home = e.start_on_home;
    p.getting_started_dismissed = e.getting_started_dismissed;
    p.invite_links = e.invite_links;
    p.online_files = e.online_files;
    p.recent_files = s.recent_files;
    p.plugins.clear();
    for (const plugin::InstalledPlugin& installed : s.plugins)
        p.plugins.push_back(
            InstalledPlugin{plugin::manifest_to_json(installed.manifest), installed.path, installed.source});
    p.plugin_settings.clear();
    for (const auto& [id, settings] : s.plugin_settings) {
        json::Json object = json::Json::object();
        for (const auto& [key, value] : settings)
            object[key] = value;
        p.plugin_settings.emplace(id, std::move(object));
    }
    p.plugin_directory = s.plugin_directory.empty() ? std::nullopt : std::optional(s.plugin_directory);
    // Widths are narrowed to float here. PrefsWatch ignores them, so a different width alone
    // doesn't make it report a change.
    p.panel_widths = {static_cast<float>(left_width), static_cast<float>(right_width)};
    return p;
}

}  // namespace brendosta::app
