#pragma once
// The host services of the editor that concern its stored preferences: state.json read once at
// start-up (silently treated as empty when missing or not one valid JSON value), the first preferred
// language of the system, the recovery state shared with the frame hooks, and the writer that replaces
// state.json with {"prefs": …}. The live preferences are kept in the engine session and the interface;
// the fields neither of them holds are carried from the file to the next save.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta/prefs_file.h"
#include "apps/brendosta/token_seal.h"
#include "engine/session.h"
#include "json/value.h"
#include "platform/app_data.h"
#include "platform/desktop_settings.h"

namespace brendosta::app {

struct RecoveryCell;

inline constexpr std::string_view kStateFile = "state.json";
inline constexpr std::string_view kUnreadableStateFile = "state.json.bad";
inline constexpr std::string_view kServicesLogTarget = "brendosta::services";
inline constexpr std::size_t kMaxRecentFiles = 20;
// A larger state.json is not one the editor wrote; it is treated as empty.
inline constexpr std::uint64_t kStateFileLimit = 64ull << 20;

struct Services {
    std::optional<std::string> data_dir;
    std::optional<Prefs> prefs;  // none when none could be read
    std::optional<std::string> system_language;
    // The desktop's wish for fewer animations, as `read_reduce_motion` found it.
    std::shared_ptr<std::atomic<bool>> system_reduce_motion = std::make_shared<std::atomic<bool>>(false);
    // The desktop's settings, read on a thread of their own; none until they are there.
    std::shared_ptr<platform::DesktopSettingsReader> desktop;
    std::shared_ptr<RecoveryCell> recovery;
    // The key owner tokens are sealed under, read at start-up and made by the first save that has
    // tokens to seal; none when it could not be read or made (tokens are then written plain, and sealed
    // ones read as "").
    std::optional<std::string> token_key_dir;
    mutable std::optional<TokenKey> token_key;
    // state.json was there but its "prefs" did not read: the first save sets it aside as state.json.bad
    // so that the recent files, online files and plug-ins in it are not overwritten.
    std::shared_ptr<std::atomic<bool>> state_unreadable = std::make_shared<std::atomic<bool>>(false);
};

// The bytes as one JSON value, or an empty object when they are not exactly one (invalid UTF-8, a
// byte-order mark, nesting past the reader's budget, anything but white space after the value).
json::Json state_value_from_text(std::string_view bytes);
// "prefs" read as a record; with an empty `recent_files`, the strings of a top-level "recents" take
// their place; at most 20 recent files. None when "prefs" is missing or doesn't read. Owner tokens are
// opened with the key.
std::optional<Prefs> prefs_from_state(const json::Json& state,
                                      const std::optional<TokenKey>& key = std::nullopt);
// {"prefs": …} as compact text, owner tokens sealed under the key when there is one.
std::string state_file_text(const Prefs& prefs, const std::optional<TokenKey>& key = std::nullopt);

using LanguageReader = std::function<tl::expected<std::string, std::string>()>;
// `key_dir` holds the token key (made there when missing).
Services load_services(std::shared_ptr<RecoveryCell> recovery, std::optional<std::string> data_dir,
                       const LanguageReader& language, std::optional<std::string> key_dir = std::nullopt);

// Stores the desktop's animation setting in the services' flag; a setting that can't be read is logged
// (info) and counts as animations on.
using MotionReader = std::function<tl::expected<bool, std::string>()>;
void read_reduce_motion(const Services& services, const MotionReader& reader);

// Creates the folder when missing and replaces state.json through the staging write; a new file is
// readable by the user alone (it holds owner tokens). A failure is logged as a warning; false then.
// With `unreadable` set, state.json is first renamed to state.json.bad (an older one replaced); when
// that fails nothing is written.
bool save_prefs(const std::string& folder, const Prefs& prefs,
                const std::optional<TokenKey>& key = std::nullopt, std::atomic<bool>* unreadable = nullptr);
// The token key for a save of these preferences: made in `token_key_dir` when they hold tokens and
// there is none yet.
const std::optional<TokenKey>& token_key_for(const Services& services, const Prefs& prefs);
// Renames an unreadable state.json to state.json.bad once; false when the rename failed.
bool set_aside_unreadable_state(const std::string& folder, std::atomic<bool>& unreadable);
// save_prefs into `data_dir`; nothing without one.
void store_prefs(const Services& services, const Prefs& prefs);

// The stored preferences into the session (the recent files included), and back: `carried` gives the
// fields the session does not hold; the panel widths are the interface's.
void apply_prefs_to_session(const Prefs& prefs, engine::Session& session);
Prefs live_prefs(const Prefs& carried, const engine::Session& session, double left_width, double right_width);
// The home screen's recents view ("grid", "list") and sort ("name", "created", "modified"; "asc",
// "desc"), which the interface keeps while it runs: read from the preferences at the start (what doesn't
// read stays as it is) and written back into them.
void apply_home_recents(const Prefs& prefs, std::string& view, std::string& sort, std::string& order);
void keep_home_recents(Prefs& prefs, std::string_view view, std::string_view sort, std::string_view order);

// What was last written to state.json, so that a frame can tell whether a command changed the
// preferences since. The panel widths are left out: they are saved when a drag of an edge ends.
class PrefsWatch {
  public:
    explicit PrefsWatch(Prefs saved) : saved_(std::move(saved)) {}
    bool changed(Prefs now) const {
        now.panel_widths = saved_.panel_widths;
        return !same_prefs(now, saved_);
    }
    void saved(Prefs prefs) { saved_ = std::move(prefs); }

  private:
    Prefs saved_;
};

}  // namespace brendosta::app
