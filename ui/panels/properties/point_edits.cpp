#include "ui/panels/properties/point_edits.h"

#include <algorithm>
#include <cmath>

#include "ui/panels/properties/live_edit.h"

namespace brendosta::ui {
namespace {

double non_negative(double v) {
    return std::isnan(v) ? 0 : std::max(v, 0.0);
}

}  // namespace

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
        default:
            return "vector.edit.position";
    }
}

json::Json point_field_params(PointField field, const PointFieldArgs& args, double v) {
    json::Json p = json::Json::object();
    switch (field) {
        case PointField::width_point_position:
            p["index"] = json::json_uint(args.width_point);
            p["t"] = json::json_f64(v / 100);
            break;
        case PointField::width_point_width:
            p["index"] = json::json_uint(args.width_point);
            p["width"] = json::json_f64(non_negative(v));
            break;
        case PointField::side_width:
            p["index"] = json::json_uint(args.width_point);
            p["side"] = args.right_side ? "right" : "left";
            p["width"] = json::json_f64(non_negative(v));
            break;
        case PointField::selection_width:
            p["width"] = json::json_f64(non_negative(v));
            break;
        case PointField::selection_height:
            p["height"] = json::json_f64(non_negative(v));
            break;
        case PointField::corner_radius:
            p["radius"] = json::json_f64(non_negative(v));
            break;
        case PointField::x:
            p["x"] = json::json_f64(v);
            break;
        case PointField::y:
            p["y"] = json::json_f64(v);
            break;
    }
    return p;
}

void apply_point_edit(AppState& app, PointField field, const PointFieldArgs& args,
                      const FieldChange& change) {
    const auto* set = std::get_if<FieldSet>(&change);
    if (!set) return;
    live_edit_command(app, point_field_command(field), point_field_params(field, args, set->value), *set,
                      "Edit points");
}

}  // namespace brendosta::ui
