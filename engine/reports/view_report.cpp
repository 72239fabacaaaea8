/*
 * Turns a tab's view state into a JSON answer, reads a requested change from JSON and applies it
 * within limits. A change takes two steps: view_change_from_params only parses and touches no
 * view, so a bad parameter is reported before a field has moved, and apply_view_change then writes
 * what was given. Zooming about a point works on the view directly and keeps to the same zoom
 * limits.
 */
#include "engine/reports/view_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "json/scalars.h"

namespace brendosta::engine {

json::Json view_state_to_value(const ViewState& v) {
    json::Json o = json::Json::object();
    o["cx"] = json::json_f64(v.center_x);
    o["cy"] = json::json_f64(v.center_y);
    o["zoom"] = json::json_f64(v.zoom);
    o["vw"] = json::json_f64(v.width);
    o["vh"] = json::json_f64(v.height);
    o["pixel_grid"] = v.pixel_grid;
    o["layout_grids"] = v.layout_grids;
    o["rulers"] = v.rulers;
    o["outlines"] = v.outlines;
    o["outlines_selection"] = v.outlines_selection;
    o["outline_hidden"] = v.outlines_hidden;
    o["outline_bounds"] = v.outlines_object_bounds;
    o["mask_outlines"] = v.mask_outlines;
    o["pixel_preview"] = v.pixel_preview;
    o["pixel_scale"] = json::json_uint(v.pixel_scale);
    o["show_slices"] = v.slices;
    o["comments"] = v.comments;
    o["multiplayer_cursors"] = v.multiplayer_cursors;
    o["frame_outlines"] = v.frame_outlines;
    o["proof_srgb"] = v.proof_srgb;
    o["snap_geometry"] = v.snap_geometry;
    o["snap_objects"] = v.snap_objects;
    o["snap_pixel"] = v.snap_pixel;
    o["ui_hidden"] = v.ui_hidden;
    return o;
}

tl::expected<ViewChange, json::InvalidParams> view_change_from_params(const json::Json& params) {
    constexpr std::string_view kCommand = "view.set";
    ViewChange out;
    // The keys are read in this order, so when several are wrong the error names the first: cx
    // before zoom.
    for (auto [key, slot] : {std::pair{"cx", &out.cx}, std::pair{"cy", &out.cy}, std::pair{"vh", &out.vh},
                             std::pair{"vw", &out.vw}, std::pair{"zoom", &out.zoom}}) {
        auto v = json::typed_param<json::F64Codec>(kCommand, params, key);
        if (!v) return tl::unexpected(std::move(v.error()));
        *slot = *v;
    }
    return out;
}

namespace {

void store(double& field, const std::optional<double>& value, double lo, double hi) {
    // NaN has to be stopped before the clamp, because it compares false with both limits.
    if (value && !std::isnan(*value)) field = std::clamp(*value, lo, hi);
}

}  // namespace

void apply_view_change(ViewState& view, const ViewChange& change) {
    store(view.zoom, change.zoom, kMinViewZoom, kMaxViewZoom);
    store(view.width, change.vw, kMinViewportSide, kMaxViewportSide);
    store(view.height, change.vh, kMinViewportSide, kMaxViewportSide);
    if (change.cx && std::isfinite(*change.cx)) view.center_x = *change.cx;
    if (change.cy && std::isfinite(*change.cy)) view.center_y = *change.cy;
}

void zoom_view_about(ViewState& view, double zoom, double x, double y) {
    if (!std::isfinite(zoom)) return;
    const double z_new = std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
    // The floor keeps a stored zoom of zero or less from wiping out the offset or turning it
    // round.
    const double z_old = std::max(view.zoom, 1e-9);
    // Offset times zoom is the distance on the screen, and this keeps that product. With centre
    // 100, x 20 and zoom 1 to 4: 80 * 1 / 4 + 20 = 40, and 80 * 1 equals 20 * 4.
    view.center_x = (view.center_x - x) * z_old / z_new + x;
    view.center_y = (view.center_y - y) * z_old / z_new + y;
    view.zoom = z_new;
}

}  // namespace brendosta::engine
