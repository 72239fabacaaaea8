#pragma once
// The dialog host's windows in the editor's window: while a dialog is open or the close flow asks about
// unsaved changes, one window over the whole frame holds them all, dimming what is under them.

#include <functional>

#include "ui-support/input_queue.h"
#include "ui-support/interface_text.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/state/app_state.h"
#include "ui/widgets/about_box.h"

namespace brendosta::app {

// True while a dialog or the question is shown: the frame's other input goes nowhere then. With nothing
// of the host's up, it makes ahead what a drop's notice would make on its first frame.
bool draw_unsaved_dialog(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                         const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                         float width, float height, float ppp, double now);

// A tool window's frame: one toolkit window over its whole area in which `content` draws, and the
// tooltip it asked for.
void draw_tool_window_frame(ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                            const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                            float width, float height, float ppp, double now,
                            const std::function<void(ui_support::Ui&)>& content);

// The name, package, version and build of this copy, for the About box and More info.
ui::AppInfo this_copy();

}  // namespace brendosta::app
