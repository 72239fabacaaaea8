#pragma once
// Keyboard regions of a document window: the toolbar, the layers side, the canvas and the properties
// panel. Region requests (F6 and Shift+F6 through `focus.region`, the control server's `focusRegion`)
// move the keyboard focus from region to region at the next frame pass; Escape returns to the canvas; a
// pointer press makes the region under it current and hides the focus ring.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"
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

// Last frame's widgets that take the keyboard focus and whose centre lies in the region (by `region_at`),
// the canvas widget aside: those the toolkit laid out in layout order, then the nodes announced without
// a widget of the toolkit in reading order (top to bottom, then left to right).
std::vector<FocusItem> region_focus_candidates(ui_support::WidgetMemory& memory, Region region);
// Moves the keyboard focus to the region's next candidate (`step` +1) or previous one (−1), wrapping
// around and passing over candidates that hold the focused one's centre; from outside the candidates to
// the first (+1) or last (−1). Nothing without candidates.
void step_focus_in_region(AppState& app, ui_support::WidgetMemory& memory, Region region, int step);

// Closes the open pop-ups (toolkit pop-ups, the main menu, a toolbar flyout, the context menu); makes
// the region current, shows the focus ring and focuses the region's
// preferred or first widget (the canvas widget for the canvas; no focus when there is none).
void focus_region(AppState& app, ui_support::WidgetMemory& memory, Region region);
// Gives the widget the keyboard focus; in the properties region it also becomes the right panel's
// pending scroll target.
void focus_widget(AppState& app, ui_support::WidgetMemory& memory, ui_support::WidgetId id);

// Whether region moves are allowed this frame: no palette, home screen, presentation or dialog that takes
// the keys (About, Preferences, Local variables, Export, colour profile, Find and replace) over the window,
// and a document tab shown.
bool region_keys_open(const AppState& app);
// Once per frame before the panels: rotates the region records and the announced nodes, starts the
// frame's accessibility record, follows a pointer press, makes the region of a newly focused panel
// widget current, carries out the pending region request (dropped while region moves are closed),
// follows the keyboard focus into a pop-up opened from the keyboard and back to its opener, Tab and
// Shift+Tab within a panel's region, Enter and Space activating the focused widget, the arrows, Home and
// End in the toolbar and the layers list, and Escape back to the canvas.
void a11y_frame_pass(AppState& app, ui_support::WidgetMemory& memory, const ui_support::FrameInput& input);
// The window's own pop-ups (the main menu, the context menu, the palette) took this frame's pointer: its
// press was theirs and changes no region.
void popup_took_press(AppState& app, ui_support::WidgetMemory& memory);
// Once per frame after the panels: while an arrow key's follow lasts, the selected layer's row drawn
// this frame takes the keyboard focus; then whether a field holds it is kept for the next frame's
// shortcuts (`keyboard_focus_at_frame_end`).
void a11y_frame_end(AppState& app, ui_support::WidgetMemory& memory);
// A field or text editor off the canvas holds the keyboard focus: the keys typed are its own, so the
// shortcuts skip the frame. Buttons and layer rows that took the focus with a click do not count.
bool focus_takes_typing(ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
