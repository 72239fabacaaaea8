#pragma once
// The toast drawn in a window frame: the status message in a dark box above the bottom edge.

#include "ui-support/interface_text.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

// Inside the ImGui frame of the current window.
void show_toasts(ui::AppState& app, ui::Toolkit& toolkit, ui_support::InterfaceText& text);

}  // namespace brendosta::app
