#pragma once
// The drop overlay of the window while files are dragged over it: over the whole window with "Drop to
// open" when the Home screen shows or nothing is open, else over the canvas with "Drop to import".

#include "ui-support/interface_text.h"
#include "ui-support/native_window.h"
#include "ui-support/widget_memory.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

void show_drop_overlay(ui::AppState& app, ui_support::WindowControl& window, ui_support::InterfaceText& text,
                       const ui_support::WidgetMemory& memory);

}  // namespace brendosta::app
