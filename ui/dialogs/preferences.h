#pragma once
// The Preferences dialog: 21 rows that show the user's preferences and change them only through their
// commands (the switches, `pref.*`, `view.theme*`, `collab.registerLinks`), so preferences change and are
// saved like any other state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

struct AppState;

// One command a dialog asks for, run after its window is drawn.
struct DialogCommand {
    std::string id;
    json::Json params = json::Json::object();
    bool operator==(const DialogCommand& o) const {
        return id == o.id && json::json_value_eq(params, o.params);
    }
};

inline constexpr float kPreferencesWidth = 440;

// The copy of the preferences a frame of the dialog shows.
struct PreferencesView {
    bool keep_tool = false, highlight_hover = true, rename_duplicates = false, show_dimensions = true,
         number_keys_opacity = true, reduce_motion = false, auto_save = false, start_on_home = false;
    bool system_reduces_motion = false;
    // Shown while the system offers the link registration: whether invite links open here.
    std::optional<bool> invite_links;
    std::string user_name = "You";
    std::string publish_server;
    double nudge_small = 1, nudge_big = 10;
    double ui_scale = 1, ui_drawn = 1;
    bool scale_limited = false;
    std::string theme = "system";
    std::string language = "system";
    std::optional<std::string> draft_notice;
};
PreferencesView preferences_view(const AppState& app);

// "{percent}%" with round(scale × 100) clamped to 0 … 100000.
std::string percent_text(double scale);
inline constexpr double kInterfaceSizes[] = {0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

// The language row's value: "System", or the language's own name for a code matched in any ASCII case.
std::string language_display_name(std::string_view preference);
// The checked row of the language menu: 0 for "System", 1 + the table index for a language; none when
// the preference matches no row.
std::optional<std::size_t> checked_language_row(std::string_view preference);
// The value a row of the language menu hands back.
std::string_view language_row_value(std::size_t row);
inline constexpr std::size_t kLanguageMenuRows = 20;

// The body; the commands the user asked for this frame, in row order.
std::vector<DialogCommand> preferences_body(ui_support::Ui& ui, const PreferencesView& view, float width);

}  // namespace brendosta::ui
