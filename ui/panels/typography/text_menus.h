#pragma once
// The lists of the typography section's pop-ups: font styles (with a hover preview), preset font sizes,
// the text style editor's font styles, and the paragraph indent row. The section owns the fields and
// opens the pop-ups.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/panel_input.h"
#include "ui/state/app_state.h"
#include "ui/widgets/panel_editors.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr std::array<double, 15> kPresetFontSizes = {10, 11, 12, 13, 14, 16, 20, 24,
                                                            32, 36, 40, 48, 64, 96, 128};

// "✓ name" for the current value, "   name" otherwise, so that names line up.
std::string text_menu_entry(std::string_view name, bool current);
// A size rounded to two decimals, without a fraction when whole: "12", "12.5".
std::string font_size_text(double size);

// `node.set` on the layers, or `text.style` on the non-empty character range being edited.
void apply_text_property(AppState& app, std::span<const NodeId> ids, const std::optional<TextRange>& range,
                         std::string_view key, json::Json value);
// The properties completed with the range ("id", "start", "end") or the layers ("ids").
json::Json text_selection_args(json::Json props, std::span<const NodeId> ids,
                               const std::optional<TextRange>& range);

void font_style_menu(AppState& app, ui_support::Ui& ui, std::span<const std::string> styles,
                     const std::optional<std::string>& current, std::span<const NodeId> ids,
                     const std::optional<TextRange>& range);
void font_size_menu(AppState& app, ui_support::Ui& ui, const std::optional<double>& current,
                    std::span<const NodeId> ids, const std::optional<TextRange>& range);
// The value the indent field writes: 0..10000, NaN null.
json::Json paragraph_indent_value(double v);
// The indent row of the text settings' Details tab: a label, and a field `width − 118` wide at the right.
void paragraph_indent_field(AppState& app, ui_support::Ui& ui, bool enabled, ui_support::Colour label,
                            float width, const std::optional<double>& indent, std::span<const NodeId> ids);

}  // namespace brendosta::ui
