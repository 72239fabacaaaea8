#pragma once
// The body of the text section's "Type settings" popup: the Basics tab (decoration, case, lists,
// indent, hanging punctuation, vertical trim, truncation), the Details tab (OpenType features) and, for a
// variable font, the Variable tab (named instance and one slider per axis, previewed while dragged).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Tab labels side by side (translated, semibold 11.5); a click selects that tab.
void segmented_tabs(ui_support::Ui& ui, std::span<const std::string_view> labels, std::size_t& selected,
                    ui_support::Colour selected_colour, ui_support::Colour other_colour);
// A segmented row of text samples, `width` wide; the clicked index. Nothing is highlighted without a value.
std::optional<std::size_t> type_option_segments(ui_support::Ui& ui, std::string_view salt,
                                                std::span<const std::string_view> samples,
                                                std::span<const std::string_view> tooltips, bool has_value,
                                                std::size_t selected, float width);

// An axis slider's report for a frame: a value (null: the style's value) and whether it is final.
struct AxisChange {
    json::Json value;
    bool final = false;
};
void font_axis_row(ui_support::Ui& ui, const FontAxisRange& axis, ui_support::Colour label,
                   std::optional<double> shown, float label_width, float slider_width, float field_width,
                   std::optional<AxisChange>& slot);

void type_settings_window(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                          std::span<const model::NodeId> ids, std::span<const model::TextStyle> styles);

}  // namespace brendosta::ui
