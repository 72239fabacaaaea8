#pragma once
// Small bodies that dialogs, menus and the preferences window embed: the interface size menu, the
// credits sort chooser, the link and offset inputs of menus, the batch rename pieces, the colour profile
// and find-and-replace buttons, and the user name, nudge and theme rows. Each reads and writes only what
// its host hands it and reports what the user did; the host acts on it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_type.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// A command a menu body leaves for its host to run.
struct MenuCommand {
    std::string id;
    json::Json params;
    bool operator==(const MenuCommand&) const = default;
};

// Replaces the status message with `text` when the request it is attached to succeeds.
std::function<void(AppState&, const json::Json&)> status_message_callback(std::string text);

// Clicking column `i` sorts by it: name, first and last commit ascending, the counts from the largest.
struct CreditsSort {
    std::size_t column = 0;
    bool ascending = true;
    bool operator==(const CreditsSort&) const = default;
};
CreditsSort credits_sort_for(std::size_t column);
// Ten entries, the current column's selected; a click writes `sort`.
void credits_sort_menu(ui_support::Ui& ui, CreditsSort& sort);

inline constexpr std::array<double, 8> kUiScales = {0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
// "{percent}%" with the scale × 100 rounded, within 0..100000.
std::string ui_scale_label(double scale);
bool ui_scale_checked(double current, double scale);
// Runs `pref.uiScale` for the chosen entry; whether one was chosen (the menu closes).
bool ui_scale_menu(ui_support::Ui& ui, AppState& app);

// `text.link` with the trimmed text, none while it is blank.
std::optional<MenuCommand> link_command(std::string_view text);
void link_input_row(ui_support::Ui& ui, std::string& link, std::optional<MenuCommand>& pending);
// A typed offset within ±100000 (NaN stays, and is sent as null).
double clamp_offset(double value);
MenuCommand offset_command(double offset);
void offset_input_row(ui_support::Ui& ui, double& offset, std::optional<MenuCommand>& pending);

// The placeholders the three token buttons append: "$&", "$n", "$N".
inline constexpr std::array<std::string_view, 3> kRenameTokens = {"$&", "$n", "$N"};
void append_rename_token(std::string& pattern, std::size_t token);
// The three buttons side by side from the left of `row`; a click appends its code and gives the keyboard back
// to the pattern field.
void rename_token_buttons(ui_support::Ui& ui, ui_support::Rect row, std::string& pattern,
                          ui_support::WidgetId pattern_field);
void rename_preview_row(ui_support::Ui& ui, std::string_view old_name, std::string_view new_name,
                        ui_support::Colour colour);
// The rename flag: renaming possible and Rename clicked or the pattern field left with Enter.
bool rename_requested(bool can_rename, bool rename_clicked, bool pattern_entered);
struct RenameButtons {
    bool cancel = false;
    bool rename = false;
};
RenameButtons rename_dialog_buttons(ui_support::Ui& ui, bool can_rename,
                                    const ui_support::Response& pattern_field);
// Whole numbers within 0..1000000.
std::uint32_t clamp_start_number(double value);
void rename_start_number_row(ui_support::Ui& ui, std::uint32_t& start);

// Written only on a click: true keeps the appearance (converts the values), false keeps the values.
void profile_conversion_buttons(ui_support::Ui& ui, std::optional<bool>& keep_appearance);
// Written only on a click: 0 find, 1 replace all.
void find_replace_buttons(ui_support::Ui& ui, std::optional<int>& action);

void user_name_row(ui_support::Ui& ui, AppState& app);
// `pref.nudge` parameters; a value that is not finite is null.
json::Json nudge_params(double small, double big);
void nudge_amount_row(ui_support::Ui& ui, AppState& app);
// A theme button shows selected when the setting equals its English label, ASCII case ignored.
bool theme_selected(std::string_view setting, std::string_view label);
void theme_buttons(ui_support::Ui& ui, AppState& app);

}  // namespace brendosta::ui
