#pragma once
// A row of the Inspect tab that copies its value with a click, as the annotations' pinned properties
// show theirs too: the label, a colour swatch, a token tag and the value.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/dev/inspect_reports.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Where a copyable row puts its parts in a strip from `x` to `right` centred on `c`.
struct CopyRowLayout {
    float value_x0 = 0, value_x1 = 0;        // the value text's area
    std::optional<ui_support::Rect> tag;     // the tag box
    std::optional<ui_support::Rect> swatch;  // the colour swatch
    bool operator==(const CopyRowLayout&) const = default;
};
// The label's column: at least this wide, wider for a longer label.
inline constexpr float kCopyRowLabelWidth = 74;
CopyRowLayout copy_row_layout(float x, float right, float c, std::optional<float> tag_text_width,
                              bool has_colour, float label_width = kCopyRowLabelWidth);
// `label_column`: the width of the labels of the table the row is in (`copy_rows_label_column`), so that
// its values line up; 0 for the row's own.
void copy_value_row(AppState& app, ui_support::Ui& ui, const engine::InspectRow& row, float label_column = 0);
float copy_rows_label_column(ui_support::Ui& ui, std::span<const engine::InspectRow> rows);
// A row's value as it reads in the interface's language: the words of a keyword row ("Direction",
// "Align", "Weight"...) translated, any other value (sizes, colours, fonts, names) as it is.
std::string shown_row_value(std::string_view label, std::string_view value);
// The value to the clipboard and "Copied {value}" as the toast.
void copy_with_toast(AppState& app, const std::string& value);

}  // namespace brendosta::ui
