#pragma once
// The scale tool's panel drawn through the toolkit: the W and H of the selection box, the factor field,
// the 3 × 3 anchor grid, and the full-width outline button row that other panels share.

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "geom/geom.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/vector/scale_panel.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void scale_panel(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                 std::span<const model::NodeId> ids);
// The Design panel's slot.
void scale_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                   std::span<const model::NodeId> ids);

// A 48 × 48 grid of nine dots with the anchor at (column, row) marked; the dot clicked this frame.
std::optional<std::pair<std::uint8_t, std::uint8_t>> scale_anchor_grid(ui_support::Ui& ui,
                                                                       std::uint8_t column, std::uint8_t row);
// W and H of the box; the factor a change of either asks for (H after W: its change wins).
std::optional<ScaleRequest> scale_size_fields(ui_support::Ui& ui, float row_height, const geom::Rect& box,
                                              float field_width);
// The factor field beside the anchor grid; a click on a dot runs `tool.scaleAnchor`. The factor entered.
std::optional<ScaleRequest> scale_factor_anchor_row(AppState& app, ui_support::Ui& ui, float row_height,
                                                    float inset, float field_width);
// A full-width outline button with its label centred (wrapped when long); whether it was clicked.
bool wide_button_row(ui_support::Ui& ui, ui_support::WidgetId id, float row_height, float inset,
                     ui_support::Colour outline, ui_support::Colour label_colour, ui_support::Colour hover,
                     std::string_view label);

}  // namespace brendosta::ui
