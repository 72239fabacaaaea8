#pragma once
// What the interface's menus remember between frames: per menu root, which submenu of which menu is
// open, the hover change waiting for its delay, and the aim that keeps a submenu open while the pointer
// travels to it. Kept in the widget memory under the root's id.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

inline constexpr double kSubmenuHoverDelay = 0.15;
inline constexpr double kMenuAimGrace = 0.3;
inline constexpr float kMenuMinWidth = 240;

struct MenuPending {
    enum class Kind { none, close, open };
    Kind kind = Kind::none;
    std::string path;
    bool operator==(const MenuPending&) const = default;
};

struct MenuEntry {
    std::optional<std::uint64_t> last_pass;
    std::optional<double> hover_base_time;
    std::optional<std::string> open;
    MenuPending pending;
    double pending_since = 0;
    double aim_time = 0;
    std::optional<ui_support::Rect> open_row_rect;
    std::optional<ui_support::Rect> open_panel_rect;
    std::optional<ui_support::Point> aim_point;
    bool aiming = false;
    bool hovered = false;
};

struct MenuState {
    std::map<std::string, MenuEntry> entries;  // by menu path
};

struct MenuAim {
    bool aiming = false;
    std::optional<double> seconds_left;
};

// The record of a root (made empty when missing) and its operations.
MenuState& menu_state(ui_support::WidgetMemory& memory, ui_support::WidgetId root);
void menu_state_clear(ui_support::WidgetMemory& memory, ui_support::WidgetId root);

// Opens `path`'s submenu `open` (none closes it); the branch of the submenu open before is forgotten.
void submenu_set_open(MenuState& state, const std::string& path, const std::optional<std::string>& open);
bool submenu_hover_open(MenuState& state, const std::string& path, std::string_view submenu,
                        ui_support::Rect row);
bool submenu_other_open(MenuState& state, const std::string& path, const std::optional<std::string>& submenu);
MenuAim menu_aim_update(MenuState& state, const std::string& path, std::uint64_t pass,
                        std::optional<ui_support::Point> pointer, double now);

}  // namespace brendosta::ui
