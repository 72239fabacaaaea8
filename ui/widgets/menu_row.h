#pragma once
// Rows of the menus that drop down from panel controls with a marker at their end: a colour dot or a
// person's avatar after a right-aligned hint. Labels arrive translated.

#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// A dark-menu row: the label, the hint (formatted as a shortcut when it is one) right-aligned in a
// column at least `min_hint_width` wide, and a dot of radius 4.5 at the right end.
bool dot_menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, std::string_view hint,
                  float min_hint_width, ui_support::Colour dot);
// A person's row of the Follow menu: as the dot row, with the person's avatar (radius 8, centred 15 left
// of the right end) instead of the dot and a hint column at least 22 wide.
bool avatar_menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                     std::string_view hint, std::string_view person, ui_support::Colour colour);
// A filled circle in the colour with the person's initials in semibold at 0.8 × the radius, in #1E1E1E
// on a light colour (luminance 0.299 r + 0.587 g + 0.114 b above 170) and white otherwise.
void paint_avatar(ui_support::Ui& ui, ui_support::Point centre, float radius, std::string_view person,
                  ui_support::Colour colour);
ui_support::Colour avatar_text_colour(ui_support::Colour fill);

// The width a dot row needs for its label and hint column.
float menu_marker_row_width(float label_width, float hint_column);

}  // namespace brendosta::ui
