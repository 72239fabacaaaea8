#pragma once
// The form every dialog window shares: a frame in the theme's panel colour (white without a theme), 20
// points of margin, the title in the semibold face and a close button; notices have the frame alone.

#include <functional>
#include <optional>
#include <string_view>

#include "ui-support/theme.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

inline constexpr float kDialogMargin = 20;
inline constexpr float kDialogTitleHeight = 28;

// The keyboard focus is in a text field.
bool text_field_focused(ui_support::Ui& ui);

// The dialog frame's fill: the panel colour of the stored theme, else opaque white.
ui_support::Colour dialog_frame_fill(const std::optional<ui_support::ThemeTokens>& stored);

// A window of the shared form with its top-left at `at`, `width` wide inside its margins; the body is
// drawn inside. False when its close button was pressed this frame. The height is the body's, as last
// drawn (kept in the widget memory under `id`).
bool styled_window(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view title, ui_support::Point at,
                   float width, const std::function<void(ui_support::Ui&, float width)>& body);
// The same form without a title bar, for notices.
void notice_window(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Point at, float width,
                   const std::function<void(ui_support::Ui&, float width)>& body);
// Makes what that notice's frame is drawn from, drawing nothing: its first frame then costs no more than
// the next.
void prepare_notice_window(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Point at, float width);
// The same, centred in the window's area.
bool centered_dialog_window(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view title, float width,
                            const std::function<void(ui_support::Ui&, float width)>& body);
// The outer rectangle a centred window of that inner width takes this frame.
ui_support::Rect centered_dialog_rect(ui_support::Ui& ui, ui_support::WidgetId id, float width);

}  // namespace brendosta::ui
