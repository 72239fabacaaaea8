#pragma once
// The accessibility tree of a window's frame: one node per described widget (role, name, value, states,
// shortcut, bounds), built only while a consumer reads it (an AT-SPI client or a test), and the window's
// small accessibility record (the focused control's name, the canvas id, the focus-ring facts) kept
// always, so the control server can name the focused control without a screen reader.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

enum class TreeRole : std::uint8_t {
    button,
    link,
    text_input,
    colour_well,
    spin_button,
    radio_button,
    check_box,
    tab,
    list_option,
    menu_item,
    check_menu_item,
    tree_item,
    status,
    pane,
    landmark,
    group
};
enum class Toggled : std::uint8_t { off, on, mixed };

struct TreeNode {
    TreeRole role = TreeRole::button;
    std::string label;
    std::string description;
    std::string value;
    std::string shortcut;
    std::optional<double> numeric;
    std::optional<std::uint32_t> level;
    std::optional<bool> selected;
    std::optional<bool> expanded;
    std::optional<Toggled> toggled;
    bool has_popup = false;
    bool disabled = false;
    ui_support::Rect bounds;
    // Scrolled out of view: not showing, and a client's action reaches it by its id, not by a click at
    // its bounds (which would land on whatever is drawn there, or nowhere).
    bool clipped = false;
    bool operator==(const TreeNode&) const = default;
};

// The frame's nodes by widget id, with the order they were first built in (the reading order).
struct AccessTree {
    std::map<ui_support::WidgetId, TreeNode> nodes;
    std::vector<ui_support::WidgetId> order;
    bool operator==(const AccessTree&) const = default;
};

struct AccessibilityRecord {
    std::string focused_label;
    std::optional<ui_support::WidgetId> canvas_id;
};

AccessibilityRecord& a11y_record(ui_support::WidgetMemory& memory);
// Whether the accessibility bus says a screen reader runs (not only some client listening).
void set_screen_reader_running(ui_support::WidgetMemory& memory, bool running);
bool screen_reader_running(const ui_support::WidgetMemory& memory);
// This frame's tree, for reading; the next frame reuses its nodes in place.
const AccessTree& frame_access_tree(ui_support::WidgetMemory& memory);
// The frame pass: empties the focused label and the tree.
void start_access_frame(ui_support::WidgetMemory& memory);
// A client's action on a node scrolled out of view: the next frame's pass hands it to the widget as an
// activation by id, which its interaction reports as a click even out of view.
void activate_for_client(ui_support::WidgetMemory& memory, ui_support::WidgetId id);
// This frame's node of a widget, made on first use; none while no consumer is active.
TreeNode* frame_node(ui_support::WidgetMemory& memory, ui_support::WidgetId id);

// "Save  Ctrl+S": the name before the first two spaces and the trimmed rest as the shortcut, when the
// rest is not blank; otherwise the whole text and no shortcut.
struct LabelShortcut {
    std::string label;
    std::string shortcut;
    bool operator==(const LabelShortcut&) const = default;
};

// Records the label of the focused widget (an empty label records nothing).
void a11y_record_label(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label);
// True while some widget other than the canvas has the keyboard focus.
bool focus_off_canvas(const ui_support::Ui& ui);
bool focus_off_canvas(const ui_support::WidgetMemory& memory);
// The focused control's name this frame; empty when nothing has the focus.
std::string focused_control_label(const ui_support::WidgetMemory& memory);

// The labelled builders: each records the label, then fills the widget's node when the tree is built.
void a11y_button(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label);
void a11y_button_with_shortcut(ui_support::Ui& ui, const ui_support::Response& r, std::string_view text);
void a11y_toggle_button(ui_support::Ui& ui, const ui_support::Response& r, std::string_view text, bool on);
void a11y_tab(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label, bool selected);
void a11y_link(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label);
void a11y_text_input(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                     std::string_view text);
void a11y_colour_well(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                      std::string_view colour_text);
void a11y_checkbox(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label, bool on);
void a11y_list_option(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                      bool selected);
void a11y_status(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                 std::string_view description);
// A check state makes it a checkable menu item; a shortcut that parses as a chord is shown in the
// platform's notation, one that does not becomes the description.
void a11y_menu_item(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                    std::optional<bool> checked, std::string_view shortcut);
struct LayerRowInfo {
    std::string kind;
    std::uint32_t depth = 0;  // 0 for a top-level layer
    std::optional<bool> expanded;
    bool selected = false;
    bool hidden = false;
    bool locked = false;
};
void a11y_layer_row(ui_support::Ui& ui, const ui_support::Response& r, std::string_view label,
                    const LayerRowInfo& row);
void a11y_disabled(ui_support::Ui& ui, const ui_support::Response& r);
// A container: role and label as given (even empty), no focus record.
void a11y_node(ui_support::WidgetMemory& memory, ui_support::WidgetId id, TreeRole role,
               std::string_view label, ui_support::Rect bounds);

}  // namespace brendosta::ui
