#pragma once
// The rows the dialogs are made of: checkboxes, notes, labelled rows, number and text inputs and the
// select field with its list. Each is drawn anew every frame; what lasts lives in the widget memory.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"

namespace brendosta::ui {

// A checkbox row across the width; true on a click (the box does not flip by itself).
bool dialog_checkbox(ui_support::Ui& ui, ui_support::WidgetId id, bool checked, std::string_view label,
                     float width);
// 11-point text wrapped to the width.
void dialog_note(ui_support::Ui& ui, std::string_view text, float width, ui_support::Colour colour);
// 12-point text wrapped to the width.
void dialog_text(ui_support::Ui& ui, std::string_view text, float width, ui_support::Colour colour,
                 float size = 12, ui_support::FontFamily family = ui_support::FontFamily::proportional);
// The same through the caller's memo of its layout, for a row drawn on every frame.
void dialog_text(ui_support::Ui& ui, ui_support::GalleyMemo& memo, std::string_view text, float width,
                 ui_support::Colour colour, float size = 12,
                 ui_support::FontFamily family = ui_support::FontFamily::proportional);
void dialog_space(ui_support::Ui& ui, float width, float height);
// A 24-point row with the label at its left; the rest of the row from `column` on, for the control.
ui_support::Rect labelled_row(ui_support::Ui& ui, std::string_view label, float width, float column);
// A number typed into a boxed field (arithmetic allowed); the value on commit, none otherwise.
std::optional<double> dialog_number_field(ui_support::Ui& ui, ui_support::WidgetId id, double value,
                                          ui_support::Rect rect, std::string_view accessible_label = {});
// A boxed single-line input editing the text in place.
ui_support::Response dialog_text_input(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text,
                                       ui_support::Rect rect, std::string_view hint = {});

// A vertical scroll area `width` wide and as high as what `body` drew last frame, at most `max_height`:
// the wheel over it and its bar's thumb move it. The body draws into it from its top, `body_width` wide,
// and gets the part that shows (to skip painting the rest).
void dialog_scroll_area(
    ui_support::Ui& ui, ui_support::WidgetId id, float width, float max_height,
    const std::function<void(ui_support::Ui&, float body_width, ui_support::Rect shown)>& body);
inline constexpr float kScrollBarRoom = 12;

struct DropdownPick {
    std::optional<std::size_t> chosen;  // the row chosen this frame (the list closed)
    std::function<void()> paint;        // paints the open list; call after the rows below it
};
// A select field that opens a list of check rows under it. The list takes the pointer before any row
// drawn after the field; its painting waits for `paint`.
DropdownPick dialog_dropdown(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view shown,
                             ui_support::Rect field, const std::vector<std::string>& rows,
                             const std::vector<bool>& checked, std::string_view accessible_label);
// A drop-down drawn open on the last frame, forgotten as it is read: Escape belongs to that list before
// the dialog under it.
bool take_open_dropdown(ui_support::WidgetMemory& memory);
// Where a dropdown's list opens in the window: under the field, as tall as the room there allows (the rest
// scrolls), while a few rows fit; else above it when there is more room there. `content` is the rows'
// whole height.
struct DropdownPlace {
    ui_support::Rect list;
    float content = 0;
};
DropdownPlace dropdown_place(ui_support::Rect field, float list_width, std::size_t rows,
                             ui_support::Rect window);
// The rectangle of row i of a dropdown's list under the field.
ui_support::Rect dropdown_row_rect(ui_support::Rect field, float list_width, std::size_t i);

}  // namespace brendosta::ui
