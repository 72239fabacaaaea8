/*
 * Treats the selected points as one box and moves them by a single page affine. A handler first
 * resolves the vector edit state or the selected points' box, then checks its parameters, builds
 * an affine in page coordinates and passes it to apply_to_points, where the document is taken for
 * writing. Measuring takes the first step only and reads the document without changing it. An
 * affine here lists the image of the x axis, the image of the y axis and then the offset.
 */
#include "engine/cmd/vector/transform_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/params/params.h"
#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "engine/vector/vector_hits.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using json::Json;

const Json kOk = Json{{"ok", true}};

Json point_json(Point p) {
    return Json::array({json::json_f64(p.x), json::json_f64(p.y)});
}

// x and y come from a separate query, not from the box, and become null when it yields nothing.
// Width and height run along the box's own axes, so for a turned box they can differ from the
// extent of the corners.
CommandResult bounds(Session& s, const Json&) {
    auto sel = require_selected_points(s, "vector.edit.bounds");
    if (!sel) return fail(sel.error());
    const auto& [st, box] = *sel;
    auto top_left = selected_points_top_left(*(*current_tab(s))->document, st);
    Json corners = Json::array();
    for (Point p : box.corners())
        corners.push_back(point_json(p));
    Json points = Json::array();
    for (std::uint64_t v : box.vertices)
        points.push_back(json::json_uint(v));
    Json o = Json::object();
    o["x"] = top_left ? json::json_f64(top_left->x) : Json();
    o["y"] = top_left ? json::json_f64(top_left->y) : Json();
    o["width"] = json::json_f64(box.width);
    o["height"] = json::json_f64(box.height);
    o["corners"] = std::move(corners);
    o["points"] = std::move(points);
    return with_finite_numbers(o);
}

// Callers check their parameters before coming here, so a bad one returns before the document is
// taken for writing.
CommandResult apply_to_points(Session& s, NodeId layer, const std::vector<std::uint64_t>& vertices,
                              const geom::Affine& page) {
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    if (auto ok = transform_selected_points(**doc, layer, vertices, page); !ok) return fail(ok.error());
    return kOk;
}

CommandResult rotate(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.rotate";
    auto sel = require_selected_points(s, command);
    if (!sel) return fail(sel.error());
    auto angle = required_number_param(command, params, "angle");
    if (!angle) return fail(angle.error());
    const auto& [st, box] = *sel;
    // Half of each side along the box's axes gives the centre even when the box is turned. `cx`
    // and `cy` then replace one coordinate each, so `cx` alone keeps the centre's y.
    Point pivot = box.origin + box.x_axis * (box.width / 2) + box.y_axis * (box.height / 2);
    if (const Json* cx = param_value(params, "cx"); cx && !cx->is_null())
        if (auto n = value_as_number(*cx)) pivot.x = *n;
    if (const Json* cy = param_value(params, "cy"); cy && !cy->is_null())
        if (auto n = value_as_number(*cy)) pivot.y = *n;
    const double t = *angle * std::numbers::pi / 180;
    const double c = std::cos(t);
    const double sn = std::sin(t);
    // The offset keeps the pivot fixed. With 90 degrees about (10, 10) it is (0, 20), and the
    // point (20, 10) goes to (10, 0): upwards where y grows down, hence counter-clockwise.
    const geom::Affine m{
        c, -sn, sn, c, pivot.x - c * pivot.x - sn * pivot.y, pivot.y + sn * pivot.x - c * pivot.y};
    return apply_to_points(s, st.layer, box.vertices, m);
}

CommandResult transform(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.transform";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    const Json* mj = param_value(params, "matrix");
    std::array<double, 6> m{};
    bool good = mj && mj->is_array() && mj->size() == 6;
    // `good` also guards the indexing: with a missing or wrongly sized matrix the body doesn't
    // run, and the first entry that is no number ends the loop.
    for (std::size_t i = 0; good && i < 6; ++i) {
        if (!(*mj)[i].is_number()) {
            good = false;
        } else {
            m[i] = (*mj)[i].get<double>();
        }
    }
    if (!good) return invalid_params(command, "`matrix` must be [a, b, c, d, e, f]");
    // A given list replaces the edit state's points. With neither a list nor a network it stays
    // empty and still goes to apply_to_points.
    std::vector<std::uint64_t> vertices;
    if (auto listed = index_list_param(params, "vertices")) {
        vertices = std::move(*listed);
    } else if (const model::VectorNetwork* net = vector_network_of(*(*current_tab(s))->document, st->layer)) {
        vertices = state_points_with_segment_ends(*net, *st);
    }
    return apply_to_points(s, st->layer, vertices, geom::Affine{m[0], m[1], m[2], m[3], m[4], m[5]});
}

CommandResult resize(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.resize";
    auto sel = require_selected_points(s, command);
    if (!sel) return fail(sel.error());
    const auto& [st, box] = *sel;
    // A missing or unreadable size keeps the old one, which makes that axis' scale 1; a negative
    // size becomes 0.
    auto size_of = [&](std::string_view key, double old) {
        const Json* v = param_value(params, key);
        auto n = v ? value_as_number(*v) : std::nullopt;
        return n ? std::clamp(*n, 0.0, 10000000.0) : old;
    };
    const double w = size_of("width", box.width);
    const double h = size_of("height", box.height);
    bool center = false;
    if (const Json* c = param_value(params, "center")) center = value_as_bool(*c).value_or(false);
    // A side of practically no length can't be divided by, so it keeps scale 1 and offset 0.
    // Centred, a width of 100 set to 40 gives su = 0.4 and ou = 30: the edges go from 0 and 100 to
    // 30 and 70, and the middle stays at 50.
    double su = 1, sv = 1, ou = 0, ov = 0;
    if (box.width > 1e-9) {
        su = w / box.width;
        if (center) ou = (box.width - w) / 2;
    }
    if (box.height > 1e-9) {
        sv = h / box.height;
        if (center) ov = (box.height - h) / 2;
    }
    // Box coordinates to the page: origin + u·x_axis + v·y_axis.
    const geom::Affine frame{box.x_axis.x, box.x_axis.y, box.y_axis.x,
                             box.y_axis.y, box.origin.x, box.origin.y};
    const geom::Affine scale{su, 0, 0, sv, ou, ov};
    // Read from the right: page to box coordinates, scale there, and back to the page. Scaling in
    // the box's axes keeps a turned box from being sheared.
    const geom::Affine m = frame * scale * model::inverse_unchecked(frame);
    return apply_to_points(s, st.layer, box.vertices, m);
}

}  // namespace

std::vector<CommandRecord> point_transform_commands() {
    return {
        {"vector.edit.bounds", "Selected points' bounds",
         "{} → {x, y (top-left in the parent's coordinates), width, height (in the vector's axes), corners "
         "(page), "
         "points}",
         bounds, false},
        {"vector.edit.resize", "Resize points",
         "{width?, height?, center? (about the centre; default keeps the top-left)} — scales the selected "
         "points' box "
         "in the vector's axes",
         resize, true},
        {"vector.edit.rotate", "Rotate points",
         "{angle (degrees, counter-clockwise), cx?, cy? (page pivot; default the box centre)}", rotate, true},
        {"vector.edit.transform", "Transform points",
         "{matrix: [a, b, c, d, e, f] (page space), vertices? (default the selected points)}", transform,
         true},
    };
}

}  // namespace brendosta::engine
