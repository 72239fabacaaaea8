#pragma once
// The keyboard's pass over a document window's regions (ui/state/keyboard_regions): region requests (F6 and
// Shift+F6 through `focus.region`, the control server's `focusRegion`) move the keyboard focus from region to
// region at the next frame pass; Escape returns to the canvas; a pointer press makes the region under it
// current and hides the focus ring.

#include <cstdint>
#include <optional>
#include <vector>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"
#include "ui/state/keyboard_regions.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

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

// The context menu asked for from the keyboard: at the focused layer row while the layers region is
// current and its row is known, else where the canvas places it (below the selection or at the canvas
// centre); the ring shows and the menu's region becomes current.
void keyboard_context_menu(AppState& app, ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
