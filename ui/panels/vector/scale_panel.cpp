/*
 * Turns changes in the scale fields into `transform.scale` commands. A field change becomes a
 * ScaleRequest with a factor and a phase, scale_command_params places that factor about the anchor
 * of the selection box, and apply_scale_request runs the result. A factor is relative to the box
 * as it stands, so a drag needs the box measured again after each applied frame. Typed values go
 * through the command runner, while drag frames share one engine gesture.
 */
#include "ui/panels/vector/scale_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/node_geometry.h"

namespace brendosta::ui {
namespace {

constexpr double kTiny = 1e-9;

ScalePhase phase_of(const FieldSet& set) {
    if (!set.from_drag) return ScalePhase::once;
    return set.drag_finished ? ScalePhase::drag_end : ScalePhase::drag;
}

json::Json id_array(std::span<const model::NodeId> ids) {
    json::Json a = json::Json::array();
    for (model::NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

}  // namespace

std::string_view scale_anchor_name(std::uint8_t column, std::uint8_t row) {
    return kScaleAnchorNames[std::min<std::uint8_t>(row, 2) * 3u + std::min<std::uint8_t>(column, 2)];
}

std::optional<geom::Rect> scale_selection_box(const model::Document& doc,
                                              std::span<const model::NodeId> ids) {
    std::optional<geom::Rect> box;
    for (model::NodeId id : ids) {
        const std::optional<geom::Rect> b = model::node_page_bounds(doc, id);
        if (!b) continue;
        box = box ? box->union_with(*b) : *b;
    }
    return box;
}

std::optional<ScaleRequest> scale_size_request(const FieldChange& change, double length) {
    const auto* set = std::get_if<FieldSet>(&change);
    // The negated comparison also refuses a NaN length, which `length <= kTiny` would let through
    // to the division.
    if (!set || !(length > kTiny)) return std::nullopt;
    return ScaleRequest{set->value / length, phase_of(*set)};
}

std::optional<ScaleRequest> scale_factor_request(const FieldChange& change) {
    const auto* set = std::get_if<FieldSet>(&change);
    // A scrub asks only when it ends: the field keeps showing 1.
    if (!set || (set->from_drag && !set->drag_finished)) return std::nullopt;
    return ScaleRequest{set->value, ScalePhase::once};
}

std::optional<json::Json> scale_command_params(std::span<const model::NodeId> ids, const geom::Rect& box,
                                               std::uint8_t column, std::uint8_t row, double factor) {
    if (!std::isfinite(factor) || !(factor > 0) || std::abs(factor - 1) <= kTiny) return std::nullopt;
    // Halving the index gives 0, 0.5 or 1 of the side: with x from 10 to 110, column 1 puts cx at
    // 60 and column 2 at 110.
    const double col = std::min<std::uint8_t>(column, 2), r = std::min<std::uint8_t>(row, 2);
    json::Json p = json::Json::object();
    p["ids"] = id_array(ids);
    p["factor"] = json::json_f64(std::clamp(factor, 0.01, 100.0));
    p["cx"] = json::json_f64(box.x0 + (box.x1 - box.x0) * col / 2);
    p["cy"] = json::json_f64(box.y0 + (box.y1 - box.y0) * r / 2);
    return p;
}

void apply_scale_request(AppState& app, std::span<const model::NodeId> ids, const geom::Rect& box,
                         const std::optional<ScaleRequest>& request, bool drag_ended) {
    const engine::ToolState& tools = app.session.tools;
    const std::optional<json::Json> params =
        request ? scale_command_params(ids, box, tools.scale_anchor_column, tools.scale_anchor_row,
                                       request->factor)
                : std::nullopt;
    if (params && request->phase == ScalePhase::once) {
        run_ui_command(app, "transform.scale", *params);
        return;
    }
    if (params) {
        (void)engine::begin_gesture(app.session, "Scale");
        if (auto done = engine::execute_command(app.session, "transform.scale", *params); !done)
            report_command_error(app, "transform.scale", done.error());
    }
    // Kept outside the block above because the last frame may carry a factor of 1 and so no
    // parameters; the gesture would otherwise stay open.
    if (drag_ended || (request && request->phase == ScalePhase::drag_end))
        (void)engine::end_gesture(app.session);
}

}  // namespace brendosta::ui
