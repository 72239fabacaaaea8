#pragma once
// The dialog host: every modal dialog and auxiliary window of the editor is drawn from here, once per
// frame after the panels, in one fixed order (later windows above earlier ones), and one press of Escape
// closes one of them in one fixed order. Each dialog keeps its state in its AppState field; a dialog is
// open exactly while the field is set. All dialog windows share one form: a frame in the theme's panel
// colour (white without a theme), 20 points of margin, the title in the semibold face and a close button
// (ui/widgets/dialog_window).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"
#include "ui/widgets/about_box.h"
#include "ui/widgets/dialog_window.h"

namespace brendosta::ui {

// The windows of the host, in drawing order.
enum class HostWindow : std::uint8_t {
    pending_opens,
    import_report,
    missing_fonts,
    about,
    preferences,
    keyboard_shortcuts,
    find_replace,
    rename_layers,
    command_prompt,
    local_variables,
    compare_changes,
    review_and_merge,
    export_dialog,
    color_profile,
    plugins,
    join_live_session,
    publish_to_server,
    online_file_windows,
    unsaved_changes,
    changed_on_disk,
    plugin_run,   // the notice of a long plug-in run, with its Cancel
    file_dialog,  // the file dialog drawn here when the host has none: above everything, it takes the keys
};
inline constexpr std::size_t kHostWindowCount = 22;
// The order the windows are drawn in: a later one lies above an earlier one.
inline constexpr std::array<HostWindow, kHostWindowCount> kHostWindowOrder = {
    HostWindow::pending_opens,     HostWindow::import_report,
    HostWindow::missing_fonts,     HostWindow::about,
    HostWindow::preferences,       HostWindow::keyboard_shortcuts,
    HostWindow::find_replace,      HostWindow::rename_layers,
    HostWindow::command_prompt,    HostWindow::local_variables,
    HostWindow::compare_changes,   HostWindow::review_and_merge,
    HostWindow::export_dialog,     HostWindow::color_profile,
    HostWindow::plugins,           HostWindow::join_live_session,
    HostWindow::publish_to_server, HostWindow::online_file_windows,
    HostWindow::unsaved_changes,   HostWindow::changed_on_disk,
    HostWindow::plugin_run,        HostWindow::file_dialog};

// The windows Escape closes, in the order it closes them.
enum class EscapeWindow : std::uint8_t {
    command_prompt,
    color_profile,
    find_replace,
    rename_layers,
    import_report,
    missing_fonts,
    export_dialog,
    keyboard_shortcuts,
    preferences,
    about,
    variable_details,  // the "Edit variable" window, before the window it belongs to
    local_variables,
};
// The first open window of the Escape order; none while nothing of it is open.
std::optional<EscapeWindow> escape_window(const AppState& app);
// One press of Escape: closes that window and says so; nothing while a text field has the keyboard
// focus or while the unsaved-changes question is up (it takes the key itself).
bool dismiss_dialog_on_escape(AppState& app, bool text_field_focused);
// What an open window does to the rest of the frame: a modal dialog takes the frame's input and dims
// it; a working window (variables, compare, plug-ins, the import report...) takes the input without
// dimming; the opening notice does neither, since the user keeps working while the files load.
struct HostWindowKind {
    bool blocks_input = false;
    bool dims_frame = false;
};
HostWindowKind host_window_kind(HostWindow w);
// The window is open this frame. The keyboard shortcuts sheet is the popups' own: never the host's.
bool host_window_open(const AppState& app, HostWindow w);
// Any open window of the host takes the frame's input.
bool any_dialog_open(const AppState& app);
// Any open window of the host dims the frame.
bool dialog_dims_frame(const AppState& app);
// The host has something to draw this frame.
bool any_host_window_open(const AppState& app);

// Runs one command of a dialog: the answer, or none when it failed (the runner reported it).
using DialogRunner =
    std::function<std::optional<json::Json>(AppState&, std::string_view id, json::Json params)>;
DialogRunner default_dialog_runner();

using WindowSlot = std::function<void(AppState&, ui_support::Ui&)>;

// What the shell hands the host.
struct DialogHostContext {
    // Windows owned by other subsystems, drawn in their turn; an empty slot draws nothing.
    std::array<WindowSlot, kHostWindowCount> slots;
    DialogRunner run;  // empty: run_ui_command
    AppInfo info{"Pelto", "vantrel-pelto", "", ""};
    // The installed fonts are indexed (or system fonts are off); empty: the font store's answer.
    std::function<bool()> fonts_indexed;
};

// The More info window: (screen − (80, 120)) clamped to 320–720 × 240–620, centred.
ui_support::Rect more_info_rect(ui_support::Rect screen);
// More info filling a window of its own (`area`): the title, the notices and the credits inside the
// dialog margins; true when its "Close" was clicked.
bool more_info_body(ui_support::Ui& ui, const AppInfo& info, ui_support::Rect area);
// Escape would close the variables window, but something drawn above it takes the press: its alias or
// colour picker closes itself on the key; an open menu is closed here.
bool variables_escape_elsewhere(AppState& app, ui_support::Ui& ui);

// Draws the open windows in order and acts on their answers.
void dialog_host(AppState& app, ui_support::Ui& ui, const DialogHostContext& context);
// On a frame the host does not run (no window of it open), makes ahead what a window that a drop opens
// would make on its first frame, drawing nothing.
void prepare_host_windows(const AppState& app, ui_support::Ui& ui);

// The hooks of the requests and menu entries that open the host's dialogs.
void install_dialog_requests(AppState& app);

}  // namespace brendosta::ui
