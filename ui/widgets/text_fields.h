#pragma once
// In-place text editing: the text shown stays the document's until the user commits; while typing, the
// edit buffer lives in the widget memory; the new text is returned only at commit.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui-support/ui.h"

namespace brendosta::ui {

// A name in a list row, edited after a click. Commits on Enter or focus loss when the text changed and
// is not blank; Escape gives up.
std::optional<std::string> inline_text_edit(ui_support::Ui& ui, ui_support::WidgetId id,
                                            std::string_view current, ui_support::Rect rect, float size);
// The ids the edit keeps its editor and buffer under; a list of rows works them out once per row
// rather than every frame.
struct InlineEditIds {
    ui_support::WidgetId id = 0, editor = 0, buffer = 0;
};
InlineEditIds inline_edit_ids(ui_support::WidgetId id);
std::optional<std::string> inline_text_edit(ui_support::Ui& ui, const InlineEditIds& ids,
                                            std::string_view current, ui_support::Rect rect, float size);
// The same, starting at once with the begin flag; also says whether it is still being edited.
std::pair<std::optional<std::string>, bool> rename_label(ui_support::Ui& ui, ui_support::WidgetId id,
                                                         std::string_view current, ui_support::Rect rect,
                                                         float size, bool begin);
// A boxed single-line field; commits the buffer (changed or not) on Enter or focus loss.
std::optional<std::string> inline_text_field(ui_support::Ui& ui, ui_support::WidgetId id,
                                             std::string_view current, ui_support::Rect rect,
                                             std::string_view placeholder, std::string_view accessible_label);
// What the multi-line editor inside a text-area frame edits.
struct TextAreaEditor {
    ui_support::WidgetId id = 0;
    std::string* text = nullptr;
    int rows = 4;
    std::string_view hint;
};
// 16 points of indent, then a frame in the fill colour (radius 5, margin 6, 16 narrower than the rest
// of the row) holding the editor; `lost_focus` tells whether the editor lost the keyboard focus now.
void text_area_frame(ui_support::Ui& ui, ui_support::Colour fill, const TextAreaEditor& editor,
                     bool& lost_focus);
// A four-row area; Enter breaks the line, losing the focus commits a changed text.
std::optional<std::string> text_area(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view current,
                                     std::string_view placeholder);

}  // namespace brendosta::ui
