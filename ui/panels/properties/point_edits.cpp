/*
 * Turns a change in one of the vector panel's point fields into a command name and its parameters,
 * then hands both to the shared live edit path. `apply_point_edit` is the entry: it reduces the
 * change to a plain set, and two switches over the same field pick the command and build the
 * parameters. The switches have to agree, because each command is sent only the keys its field's
 * builder writes.
 */
#include "ui/panels/properties/point_edits.h"

#include <algorithm>
#include <cmath>

#include "ui/panels/properties/live_edit.h"

namespace brendosta::ui {
namespace {

double non_negative(double v) {
    // NaN needs its own test: `std::max(NaN, 0.0)` compares false and would return the NaN.
    return std::isnan(v) ? 0 : std::max(v, 0.0);
}

}  // namespace

json::Json width_point_position_params(std::uint64_t index, double percent) {
    json::Json p = json::Json::object();
    p["index"] = json::json_uint(index);
    // 25 percent is sent as 0.25. There is no clamp, so 120 goes out as 1.2.
    p["t"] = json::json_f64(percent / 100);
    return p;
}

json::Json width_point_width_params(std::uint64_t index, double width) {
    json::Json p = json::Json::object();
    p["index"] = json::json_uint(index);
    p["width"] = json::json_f64(non_negative(width));
    return p;
}

json::Json width_point_side_params(std::uint64_t index, bool right_side, double width) {
    // Starts from the two-sided parameters, so the same index and clamp apply and `side` is the
    // only difference.
    json::Json p = width_point_width_params(index, width);
    p["side"] = right_side ? "right" : "left";
    return p;
}

json::Json point_width_params(double width) {
    return json::Json{{"width", json::json_f64(non_negative(width))}};
}

json::Json point_height_params(double height) {
    return json::Json{{"height", json::json_f64(non_negative(height))}};
}

json::Json point_radius_params(double radius) {
    return json::Json{{"radius", json::json_f64(non_negative(radius))}};
}

json::Json point_x_params(double x) {
    return json::Json{{"x", json::json_f64(x)}};
}

json::Json point_y_params(double y) {
    return json::Json{{"y", json::json_f64(y)}};
}

std::string_view point_field_command(PointField field) {
    switch (field) {
        case PointField::width_point_position:
        case PointField::width_point_width:
        case PointField::side_width:
            return "vector.edit.widthPoint";
        case PointField::selection_width:
        case PointField::selection_height:
            return "vector.edit.resize";
        case PointField::corner_radius:
            return "vector.edit.cornerRadius";
        // Covers `x` and `y`. A new field without its own case would also be sent as a position
        // edit.
        default:
            return "vector.edit.position";
    }
}

// `args` matters only to the three width point fields; the others ignore it.
json::Json point_field_params(PointField field, const PointFieldArgs& args, double v) {
    switch (field) {
        case PointField::width_point_position:
            return width_point_position_params(args.width_point, v);
        case PointField::width_point_width:
            return width_point_width_params(args.width_point, v);
        case PointField::side_width:
            return width_point_side_params(args.width_point, args.right_side, v);
        case PointField::selection_width:
            return point_width_params(v);
        case PointField::selection_height:
            return point_height_params(v);
        case PointField::corner_radius:
            return point_radius_params(v);
        case PointField::x:
            return point_x_params(v);
        case PointField::y:
            // `y` leaves the switch to share the final return, so a value outside the enum also
            // yields y parameters.
            break;
    }
    return point_y_params(v);
}

void apply_point_edit(AppState& app, PointField field, const PointFieldArgs& args,
                      const FieldChange& change) {
    const std::optional<FieldSet> set = absolute_change(change);
    if (!set) return;
    // The parameters already carry the shaped value, so a width of -5 is sent as 0 although `set`
    // still holds -5. `set` goes along for its drag state.
    live_edit_command(app, point_field_command(field), point_field_params(field, args, set->value), *set,
                      "Edit points");
}

}  // namespace brendosta::ui
