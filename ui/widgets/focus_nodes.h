#pragma once
// Keyboard focus and accessible nodes of the frame: the focus ring of the focused item, the nodes
// widgets announce (role, name, value, states), and arrow-key focus moves between a region's items.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

enum class AccessRole {
    button,
    toggle_button,
    checkbox,
    radio,
    number_field,
    text_field,
    menu_item,
    label,
    region,
    toolbar,
    tab,       // `checked` is its selected state
    tree_item  // a layer row: `checked` is its selected state, `expanded` its disclosure
};

struct AccessNode {
    AccessRole role = AccessRole::button;
    std::string name;
    std::string value;
    std::string placeholder;
    std::string shortcut;
    ui_support::Rect bounds;
    std::optional<bool> checked{};   // toggles, checkboxes, radios
    std::optional<bool> expanded{};  // disclosure and menu buttons
    bool has_popup = false;
};

struct FocusRing {
    ui_support::WidgetId id = 0;
    std::array<std::uint8_t, 16> identity{};
    ui_support::Rect rect;  // the widget grown by 4 points on every side
};

// This frame's record; start_frame empties it.
struct AccessibilityFrame {
    std::map<ui_support::WidgetId, AccessNode> nodes;
    std::optional<FocusRing> focus_ring;
    // A focused widget that lights itself: the keyboard's focus ring is not drawn around it.
    std::optional<ui_support::WidgetId> self_drawn_focus_id;
};

AccessibilityFrame& accessibility_frame(ui_support::WidgetMemory& memory);
// Whether a consumer reads the access tree (ui/a11y); its nodes are built only while it does.
void set_access_tree_active(ui_support::WidgetMemory& memory, bool active);
bool access_tree_active(const ui_support::WidgetMemory& memory);
void start_accessibility_frame(ui_support::WidgetMemory& memory);
void record_node(ui_support::WidgetMemory& memory, ui_support::WidgetId id, AccessNode node);
// A control drawn by hand and named by its tooltip: the tooltip while the pointer rests on it, and, when
// the keyboard reaches it this frame, its accessible node (a button) unless it announced a named one.
void name_by_tooltip(ui_support::Ui& ui, ui_support::WidgetId id, const ui_support::Response& response,
                     std::string_view tooltip);
// Menu rows light the row the keyboard is on themselves: while this one has the focus, no ring goes
// around it.
void a11y_mark_self_drawn_focus(ui_support::Ui& ui, const ui_support::Response& r);
// Stores the ring only when the widget has the keyboard focus.
void record_focus_ring(ui_support::WidgetMemory& memory, const std::array<std::uint8_t, 16>& identity,
                       const ui_support::Response& response);

struct FocusItem {
    ui_support::WidgetId id = 0;
    ui_support::Rect rect;
};

// The item the focus moves to with a step of −1 (Left) or +1 (Right) among a region's items in layout
// order: cyclic, skipping items whose rectangle holds the focused item's centre; none when it stays.
std::optional<ui_support::WidgetId> move_focus_in_region(std::span<const FocusItem> items,
                                                         std::optional<ui_support::WidgetId> focused,
                                                         int step);

}  // namespace brendosta::ui
