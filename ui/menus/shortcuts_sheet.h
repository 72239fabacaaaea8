#pragma once
// The keyboard shortcuts sheet: the default key bindings and the pointer and key gestures in twelve
// sections, a section choice and a search over the translated and the English labels, in a grid of
// three columns whose height never changes with what is typed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/keys/key_bindings.h"
#include "ui/menus/context_menu.h"
#include "ui/menus/menu_rows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kShortcutSections = 12;
inline constexpr float kSheetRowHeight = 28;
inline constexpr std::size_t kSheetMaxRows = 9;

struct ShortcutsSheetState {
    std::string search;
    std::uint8_t section = 0;
    bool key_style = true;  // written keys ("Ctrl+click") and the bindings' other chords
};

struct SheetEntry {
    std::string label;  // translated
    std::string english;
    std::vector<std::string> keys;                // one or two texts
    const engine::KeyBinding* binding = nullptr;  // none for a gesture
};

// The English label of a binding: its menu row's label, else the command's title, else the id.
std::string sheet_binding_label(const engine::KeyBinding& binding);
// The key texts of a binding in the style: the first chord, and the second when it prints differently.
std::vector<std::string> sheet_binding_keys(const engine::KeyBinding& binding, bool key_style);

// The entries listed for the state: bindings in table order, then the gestures.
std::vector<SheetEntry> shortcut_sheet_entries(const ShortcutsSheetState& state);
// The list's height in rows: the fullest section's entries over three, rounded up, at most 9.
std::size_t shortcut_sheet_rows();

// The sheet as a panel centred in the window.
struct ShortcutsSheetHost {
    ShortcutsSheetState state;
    std::size_t first_row = 0;  // the grid's row at the top of the list
    std::string seen_search;
    std::uint8_t seen_section = 0;
};
struct SheetFrame {
    bool pointer_taken = false;
    bool keys_taken = false;
};
// The window's width less 48, within 480 … 1040.
float shortcuts_window_width(float window_width);
MenuRect shortcuts_sheet_area(float window_width, float window_height);
SheetFrame shortcuts_sheet_input(AppState& app, ShortcutsSheetHost& host, const MenuInput& in,
                                 std::span<const std::string> typed, const MeasureText& measure);
std::vector<MenuDrawStep> shortcuts_sheet_drawing(const AppState& app, const ShortcutsSheetHost& host,
                                                  const MenuInput& in, const MeasureText& measure);

}  // namespace brendosta::ui
