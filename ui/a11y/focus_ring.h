#pragma once
// What keyboard navigation shows at the end of a frame: the focus ring around the focused control while
// the user navigates with the keyboard, and the canvas context menu opened without a pointer.

#include <optional>

#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/a11y/access_tree.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct RingPaint {
    ui_support::Rect rect;  // the stroke's rectangle: the 2-point stroke lies outside it
    ui_support::Rect clip;
    bool operator==(const RingPaint&) const = default;
};
// The ring of the focused widget, clipped to the screen: the canvas shrunk by 3, any other widget grown
// by 1; none for a self-drawn focus (`self_drawn`), an unknown or empty rectangle.
std::optional<RingPaint> focus_ring_geometry(ui_support::WidgetId focused,
                                             std::optional<ui_support::Rect> widget,
                                             const AccessibilityRecord& record,
                                             std::optional<ui_support::WidgetId> self_drawn,
                                             ui_support::Rect screen);
// Paints the ring of this frame's focused widget while the keyboard navigates (token 33).
void paint_keyboard_focus_ring(ui_support::Painter& painter, ui_support::WidgetMemory& memory,
                               const ui_support::ThemeTokens& tokens, ui_support::Rect screen);

}  // namespace brendosta::ui
