#pragma once
// The pop-up that hangs below the control it belongs to, right-aligned with it: the top bar's menus,
// the rows' menus of the panels.

#include <functional>

#include "ui-support/ui.h"

namespace brendosta::ui {

// A pop-up below `anchor`, `width` wide, right-aligned with the anchor and kept on screen, toggled by
// `toggle`. `close_on_any_click`: a click inside closes it too; otherwise only a click outside or a body
// that reports a choice.
void anchored_popup(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect anchor, float width,
                    bool toggle, bool close_on_any_click, const std::function<bool()>& body);
// Where the pop-up of `id` records whether it was open at its last frame: a list of rows that works it
// out once may skip the call while the pop-up is closed and nothing could open it.
ui_support::WidgetId anchored_popup_was_open_key(ui_support::WidgetId id);

}  // namespace brendosta::ui
