#pragma once
// The unsaved-changes question in the editor's window while the close flow asks: a small modal window
// over the frame with the question's title and close button around the flow's body. The dialog host of
// the other dialogs takes it over when it draws them all.

#include "ui-support/input_queue.h"
#include "ui-support/interface_text.h"
#include "ui-support/theme.h"
#include "ui-support/widget_memory.h"
#include "ui/app_state.h"

namespace brendosta::app {

// True while the question is shown: the frame's other input goes nowhere then.
bool draw_unsaved_dialog(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                         const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                         float width, float height, float ppp, double now);

}  // namespace brendosta::app
