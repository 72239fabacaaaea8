#pragma once
// The canvas's context menu: the popup a secondary click on the canvas opens. It offers the commands
// that fit the selection it was opened for, a "Select layer" submenu of every layer under the clicked
// point, and pastes at that point. The host opens it from `AppState::context_menu`, forgets its submenu
// when it opens at a new place, and closes it when a row ran, on Escape, or on a press outside it.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/session.h"
#include "ui/menus/menu_rows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// A row of the menu; a separator has the label "-" and no command.
struct ContextMenuEntry {
    std::string label;
    std::string command;
    bool is_separator() const { return label == "-"; }
    bool operator==(const ContextMenuEntry&) const = default;
};

// The rows for the layers the menu was opened for, decided against the tab's document (ids that no
// longer name layers are passed over).
std::vector<ContextMenuEntry> context_menu_entries(const engine::DocumentTab* tab,
                                                   std::span<const engine::NodeId> stored);

// The page point under a window point for the view shown in the canvas rectangle (left, top, right,
// bottom).
std::pair<double, double> context_menu_page_point(const engine::ViewState& view,
                                                  const std::array<float, 4>& canvas, float x, float y);

// A layer under the point, front-most first, with its nesting depth and name.
struct ContextLayerHit {
    engine::NodeId id = 0;
    std::size_t depth = 0;
    std::string name;
    bool operator==(const ContextLayerHit&) const = default;
};
// The layers the "Select layer" submenu lists: none when the point is outside the canvas or no document
// is open.
std::vector<ContextLayerHit> context_menu_layer_hits(const AppState& app, float x, float y);

// Engine commands and the interface's own commands are enabled; other rows are drawn dimmed.
bool context_menu_entry_enabled(const engine::Session& session, std::string_view id);

// Runs a chosen row: "Paste here" pastes at the page point under the opening position, every other row
// runs its command on the selection.
void run_context_menu_entry(AppState& app, const ContextMenuEntry& entry, float x, float y);

// Opens the menu from the keyboard for the selection: just below its lower-left corner on the canvas, or
// at the canvas's centre when nothing selected has bounds or that point is off the canvas.
void open_context_menu_from_keyboard(AppState& app);

// What the layers under the menu's point were found for: the point, the tab, its document and view.
struct LayerHitsKey {
    float x = 0, y = 0;
    std::uint64_t tab = 0, revision = 0;
    const void* document = nullptr;
    engine::NodeId page = 0;
    double zoom = 0, center_x = 0, center_y = 0, width = 0, height = 0;
    std::array<float, 4> canvas{};
    bool operator==(const LayerHitsKey&) const = default;
};
std::optional<LayerHitsKey> layer_hits_key(const AppState& app, float x, float y);

// What the host remembers between frames.
struct ContextMenuHost {
    // The layers under the point, found once per document and view rather than every frame.
    std::optional<LayerHitsKey> hits_key;
    std::vector<ContextLayerHit> hits;
    std::optional<std::pair<float, float>> opened_at;
    bool submenu_open = false;
    // The row the pointer rests on (true: "Select layer") and since when.
    std::optional<std::pair<bool, double>> hover;
    float width = 0;  // remembered content widths (one interface language)
    float submenu_width = 0;
    SubmenuSafeZone safe_zone;
    bool heading = false;  // the pointer heads for the open submenu
    // The row a primary press went down on: (in the submenu, row).
    std::optional<std::pair<bool, std::size_t>> pressed;
    // The row the keyboard moved to, the same way; a move of the pointer lets go of it.
    std::optional<std::pair<bool, std::size_t>> focus;
    std::optional<std::pair<float, float>> last_pointer;
};

// The window's input as the menu reads it.
struct MenuInput {
    std::optional<float> x, y;
    bool pressed_any = false;  // a pointer button went down this frame
    bool primary_pressed = false;
    bool primary_released = false;
    bool escape = false;
    std::vector<std::string> keys;  // names of the keys pressed this frame, in order
    float window_width = 0, window_height = 0;
    double now = 0;
    float wheel_y = 0;  // points scrolled this frame, positive upwards
};

struct ContextMenuOutcome {
    bool pointer_taken = false;  // the pointer is over the menu: nothing under it sees it this frame
    bool escape_taken = false;
    bool keys_taken = false;  // the arrows, Enter and Space went to the menu
    std::optional<double> repaint_after;
};

// The keys the open menu takes for itself.
bool is_menu_key(std::string_view key);

// One frame of the menu's input, before the canvas reads the pointer.
ContextMenuOutcome context_menu_input(AppState& app, ContextMenuHost& host, const MenuInput& in,
                                      const MeasureText& measure);

// The menu as it stands after the frame's input (also one opened by the canvas this frame).
std::vector<MenuDrawStep> context_menu_drawing(const AppState& app, const ContextMenuHost& host,
                                               const MenuInput& in, const MeasureText& measure,
                                               const MenuColors& colors = {});

}  // namespace brendosta::ui
