#pragma once
// The design panel's menu bodies, the stroke pickers' preset rows and the paint row, drawn through the
// toolkit. A body runs inside the popup its section opened; a chosen entry acts at once and closes the
// popup.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/properties/paint_row.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

void frame_or_group_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, bool is_frame);
void variable_mode_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                        const ModeCollection& c, const CurrentMode& current, std::string_view first_label);
void horizontal_constraint_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void vertical_constraint_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void distribute_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void stroke_style_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, double weight);
void stroke_join_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void stroke_align_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void stroke_sides_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                       std::optional<double> common_weight);
void grid_kind_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                    const std::vector<model::LayoutGrid>& grids, std::size_t index);
void effect_type_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, std::size_t index);
void blur_type_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, std::size_t index,
                    const model::Effect& effect);
void noise_type_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, std::size_t index,
                     const model::Effect& effect);
// The inspect tab's menus store their choice under `memory_id` (an index, the unit as a bool).
void color_format_menu(ui_support::Ui& ui, ui_support::WidgetId memory_id);
void code_language_menu(ui_support::Ui& ui, ui_support::WidgetId memory_id);
void css_unit_menu(ui_support::Ui& ui, ui_support::WidgetId memory_id);

// `property` is "startCap" or "endCap".
void stroke_cap_picker(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                       std::string_view property);
void width_profile_picker(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);
void brush_picker(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);

// One paint of the Fill or Stroke section in `area` (its row box and the two buttons after it).
void paint_row(AppState& app, ui_support::Ui& ui, ui_support::Rect area, const PaintRowContext& row,
               const model::Paint& paint);

}  // namespace brendosta::ui
