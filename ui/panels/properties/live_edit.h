#pragma once
// The one road a design-panel field takes into the engine. A typed value is one command through the
// runner, one undo step under the command's title; a scrub runs the command on the engine every frame
// inside an "Edit" gesture, one undo step for the whole drag; a relative entry on mixed values ("*2",
// "+10") changes each layer from its own value, all in one "Edit" step. Each member shapes the value
// (clamps, scales, rounds) into what its property takes.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

using model::NodeId;

// The number field's change as the simple and command members take it: a set as it is, an added
// operand as a typed value, nothing for multiply, divide and none.
std::optional<FieldSet> absolute_change(const FieldChange& change);

json::Json node_set_params(std::span<const NodeId> ids, json::Json props);
void node_set_for_ids(AppState& app, std::span<const NodeId> ids, json::Json props);

// The rule every member shares, for a command with ready parameters. When the gesture is refused the
// drag frames are skipped and the final value goes once through the runner at the drag's end.
void live_edit_command(AppState& app, std::string_view command, const json::Json& params, const FieldSet& set,
                       std::string_view gesture_label = "Edit");
// The same for one `node.set` property, shaped by `shape`; nothing for empty ids.
void live_edit_property(AppState& app, std::span<const NodeId> ids, std::string_view property,
                        const std::optional<FieldSet>& set, const std::function<json::Json(double)>& shape);

// Value shapings (finite results as float JSON numbers, others as null).
json::Json shaped(double v);
double shape_non_negative(double v);
double shape_fraction(double v);      // v / 100 within 0..1
double shape_arc_sweep(double v);     // percent of a turn, in degrees
double shape_arc_inner(double v);     // v / 100 within 0..0.99
double shape_point_count(double v);   // rounded (halves away from zero) within 3..120
double shape_inner_radius(double v);  // v / 100 within 0.001..1
double shape_at_least_one(double v);
// A grid count: rounded, within 1..1000 for a stretched grid, 0..1000 otherwise; NaN the lower bound.
std::uint32_t shape_grid_count(double v, model::GridAlign align);

void live_edit_number(AppState& app, std::span<const NodeId> ids, std::string_view property,
                      const std::optional<FieldSet>& set);
void live_edit_signed(AppState& app, std::span<const NodeId> ids, std::string_view property,
                      const std::optional<FieldSet>& set);
void live_edit_fraction(AppState& app, std::span<const NodeId> ids, std::string_view property,
                        const std::optional<FieldSet>& set);
void live_edit_arc_sweep(AppState& app, std::span<const NodeId> ids, std::string_view property,
                         const std::optional<FieldSet>& set);
void live_edit_arc_inner(AppState& app, std::span<const NodeId> ids, std::string_view property,
                         const std::optional<FieldSet>& set);
void live_edit_point_count(AppState& app, std::span<const NodeId> ids, std::string_view property,
                           const std::optional<FieldSet>& set);
void live_edit_inner_radius(AppState& app, std::span<const NodeId> ids, std::string_view property,
                            const std::optional<FieldSet>& set);
void live_edit_value(AppState& app, std::span<const NodeId> ids, std::string_view property,
                     const std::optional<FieldSet>& set);
// "dashes": the edited length with the other one kept.
void live_edit_dash(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set,
                    double current_gap);
void live_edit_dash_gap(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set,
                        double current_dash);

// The brush with every number brought into range (spacing 1.5 and the others 0 when not finite).
enum class BrushField : std::uint8_t { spacing, scatter, size_jitter, rotation_jitter };
json::Json brush_json(model::Brush brush);
void live_edit_brush(AppState& app, std::span<const NodeId> ids, BrushField field,
                     const std::optional<FieldSet>& set, const model::Brush& current);

// Per-layer members: a relative change applies to each layer's own value.
enum class LayerValue : std::uint8_t { corner_radius, stroke_weight, opacity, x, y, rotation, width, height };
std::string_view layer_value_property(LayerValue which);
// The value the field shows for one layer (opacity in percent, rotation in degrees, two decimals).
double layer_current_value(const model::Document& doc, const model::Node& node, LayerValue which);
// (id, new value) per layer that exists and gives a finite result; divide by 0 skips.
std::vector<std::pair<NodeId, double>> relative_edit_values(const model::Document& doc,
                                                            std::span<const NodeId> ids, LayerValue which,
                                                            const FieldRelative& rel);
json::Json shape_layer_value(LayerValue which, double v);
void live_edit_layer_value(AppState& app, std::span<const NodeId> ids, LayerValue which,
                           const FieldChange& change);

// Command members with caller-built parameters.
// "grids": the layer's grids with grid `index` changed by `edit`; the list as it is past its end.
json::Json grids_edit_args(std::span<const NodeId> ids, const std::vector<model::LayoutGrid>& grids,
                           std::size_t index, const std::function<void(model::LayoutGrid&)>& edit);
void live_edit_grid_count(AppState& app, std::span<const NodeId> ids,
                          const std::vector<model::LayoutGrid>& grids, std::size_t index,
                          const std::optional<FieldSet>& set);
void live_edit_grid_field(AppState& app, std::span<const NodeId> ids,
                          const std::vector<model::LayoutGrid>& grids, std::size_t index,
                          const std::optional<FieldSet>& set,
                          const std::function<void(model::LayoutGrid&, double)>& change);
void live_edit_grid_opacity(AppState& app, std::span<const NodeId> ids,
                            const std::vector<model::LayoutGrid>& grids, std::size_t index,
                            const std::optional<FieldSet>& set);
// The grid size and gutter fields: a size of at least 1, a gutter and offset of at least 0.
void grid_size_field(model::LayoutGrid& g, double v);
void grid_gutter_field(model::LayoutGrid& g, double v);
void grid_offset_field(model::LayoutGrid& g, double v);
// The binding key of grid `index`'s field ("layoutGrids/0/size").
std::string grid_binding_key(std::size_t index, std::string_view field);

// A child's grid cell, shown from 1 and stored from 0.
void live_edit_grid_row(AppState& app, NodeId child, double current_column,
                        const std::optional<FieldSet>& set);
void live_edit_grid_column(AppState& app, NodeId child, double current_row,
                           const std::optional<FieldSet>& set);
void live_edit_cross_gap(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set);
// A track's size: "fill" or "fixed", the value at least 0 (NaN 0, infinite null).
json::Json track_value(bool fill, double v);
// "layout.setTrack": the caller's parameters with "sizing" and "value" added.
void live_edit_track(AppState& app, json::Json params, bool fill, const std::optional<FieldSet>& set);

}  // namespace brendosta::ui
