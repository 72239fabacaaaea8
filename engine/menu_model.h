#pragma once
// The one static table the editor's menus are drawn from. The palette lists its rows as actions and the
// command catalogue takes each command's menu path and menu label from it.

#include <array>
#include <optional>
#include <string_view>

namespace brendosta::engine {

struct MenuModelRow {
    // A top-level menu name, or such a name, "/" and a submenu name (one level of nesting).
    std::string_view menu;
    // English label; "-" marks a separator.
    std::string_view label;
    // The command the row runs; empty on separators.
    std::string_view command;

    bool is_separator() const { return label == "-"; }
    bool operator==(const MenuModelRow&) const = default;
};

inline constexpr std::size_t kMenuModelRows = 244;

// In menu order; a submenu shows in its parent where its first row stands.
extern const std::array<MenuModelRow, kMenuModelRows> MENU_MODEL;

// The first row that runs the command; none for an empty id or a command no row runs.
const MenuModelRow* first_menu_row(std::string_view command);

// The menu path of the first row that runs the command.
std::optional<std::string_view> menu_of_command(std::string_view command);

// The label of the first row that runs the command.
std::optional<std::string_view> menu_label_of_command(std::string_view command);

}  // namespace brendosta::engine
