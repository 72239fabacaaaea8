#pragma once
// Keyboard regions of a document window: the toolbar, the layers side, the canvas and the properties
// panel. The panels record their region's rectangle, the canvas its widget and the opener of a pop-up
// here each frame; the shell's keyboard pass (ui/shell/keyboard_pass) walks these records.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

enum class Region : std::uint8_t { toolbar, layers, canvas, properties };
inline constexpr std::array<std::string_view, 4> kRegionNames = {"toolbar", "layers", "canvas", "properties"};
// A name of the table, ASCII case ignored.
std::optional<Region> parse_region(std::string_view name);

// What the panels recorded during one frame.
struct RegionFrame {
    std::array<std::optional<ui_support::Rect>, 4> rects;
    std::optional<ui_support::WidgetId> toolbar_focus_id;
    // The layer row that has the keyboard focus, else the last selected layer's row.
    std::optional<ui_support::WidgetId> layers_focus_id;
    // The row of the primary selected layer, which the focus follows after an arrow key moved the
    // selection.
    std::optional<ui_support::WidgetId> layers_selected_id;
    std::optional<ui_support::WidgetId> canvas_id;
    // A widget with a pop-up open this frame (a toolbar flyout, a context menu, a layers panel menu) and
    // that pop-up's layer id.
    std::optional<ui_support::WidgetId> popup_owner_id;
    std::optional<ui_support::WidgetId> popup_id;
    bool layer_rows_shown = false;
};

struct KeyboardNav {
    RegionFrame regions_last;
    // The nodes the widgets announced last frame: the focus candidates of the regions.
    std::map<ui_support::WidgetId, AccessNode> nodes_last;
    RegionFrame regions_now;
    bool focus_visible = false;
    Region current_region = Region::canvas;
    // This frame's Tab (or Shift+Tab) moved the focus: nothing else of the frame may act on it.
    bool tab_taken = false;
    // The keys the pass acted on this frame (Tab, Enter, Space, arrows, Home, End, a layers chord): the
    // window takes their presses out of what the widgets and the canvas see.
    std::vector<std::string> taken_keys;
    // Frames left in which the focus follows the selected layer's row after an arrow key.
    std::uint8_t follow_frames = 0;
    // A layer row that asked for the focus back after its in-place rename ended; the next frame pass
    // gives it the focus when the row was drawn.
    std::optional<ui_support::WidgetId> layer_focus_back;
    // The pop-up the keyboard focus followed into, and the widget that opened it.
    std::optional<ui_support::WidgetId> popup_layer;
    ui_support::WidgetId popup_owner = 0;
    // The keyboard focus as the previous pass left it: only focus that moved since makes its region
    // current, so a focus left behind does not undo Escape's return to the canvas.
    std::optional<ui_support::WidgetId> focus_seen;
    // The current region before this frame's pointer press moved it; none without a press.
    std::optional<Region> region_before_press;
};

KeyboardNav& keyboard_nav(ui_support::WidgetMemory& memory);
// Unites `rect` into the region's rectangle of this frame (an edge that is not a number takes the other's).
void record_region(ui_support::WidgetMemory& memory, Region region, ui_support::Rect rect);
// The canvas's widget id: the canvas region's focus target, never a focus candidate of another region.
void record_canvas_widget(ui_support::WidgetMemory& memory, ui_support::WidgetId id);
// The widget `owner` has its pop-up `popup` open this frame.
void record_popup(ui_support::WidgetMemory& memory, ui_support::WidgetId owner, ui_support::WidgetId popup);

// The first widget laid out last frame in the pop-up layer `popup` that takes the keyboard focus, the
// layer's own drag handle (its id's child "move") aside.
std::optional<ui_support::WidgetId> first_focusable_in_layer(ui_support::WidgetMemory& memory,
                                                             ui_support::WidgetId popup);

// The toolbar by its rectangle, then the layers and properties by their x extent from their top down,
// then the canvas by its rectangle.
std::optional<Region> region_at(const RegionFrame& frame, ui_support::Point p);
// `n` steps (clamped to −4..4) from `from`, counting only the canvas and the regions shown last frame.
Region walk_regions(Region from, std::int32_t n, const RegionFrame& shown);

}  // namespace brendosta::ui
