#pragma once
// The vector panel's point fields into `vector.edit.*` commands: a typed value is one command, a drag
// one "Edit points" step however many frames it runs.

#include <cstdint>
#include <string_view>

#include "json/value.h"
#include "ui/app_state.h"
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

std::string_view point_field_command(PointField field);
json::Json point_field_params(PointField field, const PointFieldArgs& args, double v);
// Nothing for FieldNone and relative changes.
void apply_point_edit(AppState& app, PointField field, const PointFieldArgs& args, const FieldChange& change);

}  // namespace brendosta::ui
