#pragma once
// The vector point section of the Design tab and its rows, drawn through the toolkit: the width tool's
// width point fields, else the selected points' position, size, corner radius, mirroring, end point and
// join. Every field edits through a `vector.edit.*` command on the session's selected points.

#include <optional>
#include <span>

#include "engine/session.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/vector/vector_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Nothing without a vector edit on the active tab.
void vector_point_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                          const engine::VectorEditState& state);
// The Design panel's slot: the active tab's vector edit, if any.
void vector_edit_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                         std::span<const model::NodeId> ids);

void point_position_row(AppState& app, ui_support::Ui& ui, const std::optional<std::array<double, 2>>& xy,
                        float field_width);
void point_dimensions_row(AppState& app, ui_support::Ui& ui, const std::array<double, 2>& size,
                          float field_width);
void point_corner_radius_row(AppState& app, ui_support::Ui& ui, std::optional<double> radius,
                             float field_width);
void point_mirroring_row(AppState& app, ui_support::Ui& ui, std::uint8_t mirroring, float field_width);
void width_point_row(AppState& app, ui_support::Ui& ui, const WidthPointValues& w, float field_width);
void width_point_sides_row(AppState& app, ui_support::Ui& ui, const WidthPointValues& w, float field_width);
void point_stroke_ends_row(AppState& app, ui_support::Ui& ui, std::uint8_t cap, std::uint8_t join,
                           float field_width);

// Menu bodies: each entry runs its command and closes the menu.
void stroke_cap_menu(AppState& app, ui_support::Ui& ui);
void stroke_join_options(AppState& app, ui_support::Ui& ui);
void mirroring_options(AppState& app, ui_support::Ui& ui);
// The cap menu's width for a field `field_width` wide: room for the widest label and its glyph.
float stroke_cap_menu_width(ui_support::Ui& ui, float field_width);

}  // namespace brendosta::ui
