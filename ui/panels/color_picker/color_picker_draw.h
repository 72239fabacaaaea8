#pragma once
// The colour picker window: one floating window over the panels that edits the open target's paint.

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Draws the picker when a target is open, closing it when the target went stale, on its close button
// or on Escape. `window_right`: the right edge of the application window's drawing area.
void color_picker_window(AppState& app, ui_support::Ui& ui, float window_right);
// A colour variable's value is being picked: the local variables window draws that picker above itself.
bool variable_color_picking(const AppState& app);

// The picker's window rectangle of the last frame it was drawn; none while closed.
std::optional<ui_support::Rect> color_picker_rect(const ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
