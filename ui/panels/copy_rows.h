#pragma once
// A row of the Inspect tab that copies its value with a click, as the annotations' pinned properties
// show theirs too: the label, a colour swatch, a token tag and the value.

#include <optional>
#include <string>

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
CopyRowLayout copy_row_layout(float x, float right, float c, std::optional<float> tag_text_width,
                              bool has_colour);
void copy_value_row(AppState& app, ui_support::Ui& ui, const engine::InspectRow& row);
// The value to the clipboard and "Copied {value}" as the toast.
void copy_with_toast(AppState& app, const std::string& value);

}  // namespace brendosta::ui
