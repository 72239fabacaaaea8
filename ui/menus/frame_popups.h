#pragma once
// The window's popups in their fixed order each frame: the main menu, the canvas and layer context
// menu, the floating colour picker (drawn by its own panel), the command palette, then the keyboard
// shortcuts sheet. Each takes the pointer and the keys before the panels below it; they are drawn in the
// same order, so the palette lies above the menus.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/menus/context_menu.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/palette.h"
#include "ui/menus/shortcuts_sheet.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct PopupsHost {
    MainMenuHost main_menu;
    ContextMenuHost context_menu;
    PaletteHost palette;
    ShortcutsSheetHost sheet;
};

struct PopupsOutcome {
    bool pointer_taken = false;
    bool escape_taken = false;
    bool menu_keys_taken = false;  // the arrows, Enter and Space went to the context menu
    bool keyboard_taken = false;   // every key and typed text went to a popup with a text field
    std::optional<double> repaint_after;
};

// Stores a menu path to show open in the main menu ("File", "File/Export"); the next frame opens it.
void set_main_menu_request(AppState& app, std::string path);

// The control server's `ui.set` keys of the popups: "mainMenu" (true, false, or a menu path to show
// open), "palette" (true, false, or a query to open it with) and "shortcuts" (true or false). False when
// the key is not one of them or the value has the wrong type.
bool popups_ui_set(AppState& app, std::string_view key, const json::Json& value);

PopupsOutcome frame_popups_input(AppState& app, PopupsHost& host, const MenuInput& in,
                                 std::span<const std::string> typed, const MeasureText& measure);
std::vector<MenuDrawStep> frame_popups_drawing(const AppState& app, const PopupsHost& host,
                                               const MenuInput& in, const MeasureText& measure,
                                               const MenuColors& colors = {});

}  // namespace brendosta::ui
