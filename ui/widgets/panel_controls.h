#pragma once
// Small widgets panels all over the editor share: the disclosure toggle of an "Advanced" row, the label
// that follows the pointer while a layer is dragged, selecting a field's whole text, and the framed
// search box with the frameless edit inside it. They keep no state of their own: what lasts between
// frames lives in the widget memory under the caller's id.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// The label at 11 points after a chevron (right while closed, down while open), an area as wide as the
// label plus 22 and 24 high, announced as a button with the open flag as its expanded state. Only
// reports the click: the caller flips its flag.
bool disclosure_toggle(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, bool open);

// The grabbing hand, and the dragged item's label in a box at the pointer plus (14, 10). The caller
// paints it last, above the panels.
void paint_drag_ghost(ui_support::Ui& ui, ui_support::Point pointer, const ui_support::SharedGalley& label);

// The text field's edit state (fresh when there is none) selecting all of `text`, the caret at its end.
void select_all_in_text_field(ui_support::Ui& ui, ui_support::WidgetId field, std::string_view text);

// A frameless one-line edit in `rect` less 8 points left and right and 4 top and bottom, 11-point text
// with the hint in slot 7; the whole text is selected when it gains the focus.
ui_support::Response boxed_text_edit(ui_support::Ui& ui, ui_support::Rect rect, ui_support::WidgetId id,
                                     std::string& text, std::string_view hint);
// A 24-point box of the width around boxed_text_edit: the accent outline while the edit has the focus,
// else the slot-13 outline while the pointer is over it.
ui_support::Response search_box(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text, float width,
                                std::string_view hint);

// A 24-point text field with a presets button over its right 18 points: the button opens or closes a
// drop-down below it (above it near the window's bottom) holding `presets` (a choice closes it itself). The
// committed text, if any.
std::optional<std::string> presets_text_field(ui_support::Ui& ui, ui_support::WidgetId id,
                                              std::string_view current, ui_support::Rect rect,
                                              const std::function<void(ui_support::Ui&)>& presets,
                                              std::string_view accessible_label = {});
// The presets button's id and its list's, derived from the field's.
ui_support::WidgetId presets_button_id(ui_support::WidgetId field);
ui_support::WidgetId presets_list_id(ui_support::WidgetId field);

// "Variables" in the semibold face at 11 points: the variable picker's title row.
void variable_picker_title(ui_support::Ui& ui, ui_support::Colour colour);

}  // namespace brendosta::ui
