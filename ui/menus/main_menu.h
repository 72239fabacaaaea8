#pragma once
// The main menu: one popup at (8, 88) with "Actions…" (which opens the palette) and the eleven menus of
// the menu model as submenus, each drawn from the model with its own submenus ("Open recent" among
// them). Hover opens a submenu after 0.15 s unless the pointer heads for the submenu already open; a
// chosen row closes the whole menu; Escape or a press outside every popup of the menu closes it too.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/menus/context_menu.h"
#include "ui/menus/menu_rows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kMainMenuX = 8, kMainMenuY = 88;
inline constexpr float kActionsRowHeight = 30, kActionsGap = 6;
inline constexpr float kMainSubmenuOffset = 12, kNestedSubmenuOffset = 4;

// What the host remembers between frames.
struct MainMenuHost {
    // The open submenu of each level: [0] the model menu open from the main body ("File"), [1] the
    // submenu open inside it ("File/Export", or "File/Open recent"), and so on.
    std::vector<std::string> open;
    // The row the pointer rests on, (level, row), and since when.
    std::optional<std::pair<std::pair<std::size_t, std::size_t>, double>> hover;
    std::vector<SubmenuSafeZone> zones;  // per level: heading for that level's open submenu
    bool heading = false;
    std::optional<std::pair<std::size_t, std::size_t>> pressed;
    // The row the arrow keys moved to, (level, row); a move of the pointer lets go of it.
    std::optional<std::pair<std::size_t, std::size_t>> focus;
    std::optional<std::pair<float, float>> last_pointer;
    // Opened by this frame's press (on the button that opens it), which is then not a press outside.
    bool opened_by_press = false;
    // Content widths per popup and interface language.
    std::map<std::string, float> widths;
    // Per popup taller than the window: the row shown first.
    std::map<std::string, std::size_t> first_row;
};

// One popup of the menu as this frame shows it.
struct MenuPopupView {
    std::string id;  // "main_menu", ("menu", name) or ("submenu", key)
    std::vector<MenuRow> rows;
    // Per row: the command (items), the submenu key (submenu rows), the recent file's parameters.
    std::vector<std::string> commands;
    std::vector<std::string> keys;
    std::vector<std::optional<json::Json>> recent;
    MenuLayout layout;
    bool main_body = false;  // the first row is "Actions…"
    // The rows shown, [first, end): a popup taller than the window shows those that fit between its
    // scroll arrows; the others have no place and take no pointer.
    std::size_t first_shown = 0, end_shown = 0;
};

// The band of a scrolling popup above and below its rows, where its arrows are drawn.
inline constexpr float kMenuScrollBand = 20;

// The popups from the main body to the deepest open submenu.
std::vector<MenuPopupView> main_menu_view(const AppState& app, const MainMenuHost& host, const MenuInput& in,
                                          const MeasureText& measure);

// Opens the main menu showing the submenu at `path` ("", "File", "File/Export").
void open_main_menu_at(AppState& app, MainMenuHost& host, std::string_view path);
void close_main_menu(AppState& app, MainMenuHost& host);
// Opens the palette on its first tab with an empty query.
void open_palette(AppState& app);

struct MainMenuOutcome {
    bool pointer_taken = false;
    bool escape_taken = false;
    bool keys_taken = false;  // the arrows, Enter and Space went to the menu
    std::optional<double> repaint_after;
};
MainMenuOutcome main_menu_input(AppState& app, MainMenuHost& host, const MenuInput& in,
                                const MeasureText& measure);
std::vector<MenuDrawStep> main_menu_drawing(const AppState& app, const MainMenuHost& host,
                                            const MenuInput& in, const MeasureText& measure,
                                            const MenuColors& colors = {});

}  // namespace brendosta::ui
