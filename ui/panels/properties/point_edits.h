#pragma once
// The vector panel's point fields into `vector.edit.*` commands: a typed value is one command, a drag
// one "Edit points" step however many frames it runs.

#include <cstdint>
#include <string_view>

#include "json/value.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

enum class PointField : std::uint8_t {
    width_point_position,  // percent along the stroke
    width_point_width,
    side_width,  // "left" or "right"
    selection_width,
    selection_height,
    corner_radius,
    x,
    y
};

struct PointFieldArgs {
    std::uint64_t width_point = 0;
    bool right_side = false;
};

// The parameters of each field's command. Widths, heights and radii are clamped at 0 (NaN too); x and y
// and the position along the stroke go as entered; a value that is not finite goes as null.
json::Json width_point_position_params(std::uint64_t index, double percent);
json::Json width_point_width_params(std::uint64_t index, double width);
json::Json width_point_side_params(std::uint64_t index, bool right_side, double width);
json::Json point_width_params(double width);
json::Json point_height_params(double height);
json::Json point_radius_params(double radius);
json::Json point_x_params(double x);
json::Json point_y_params(double y);

std::string_view point_field_command(PointField field);
json::Json point_field_params(PointField field, const PointFieldArgs& args, double v);
// Nothing for FieldNone, multiplication and division; an addition (the field showed "Mixed") sets its
// operand as a typed value would.
void apply_point_edit(AppState& app, PointField field, const PointFieldArgs& args, const FieldChange& change);

}  // namespace brendosta::ui
