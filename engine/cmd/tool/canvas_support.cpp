/*
 * Answers when a transform box applies to the vector selection, and changes two pieces of view
 * state: the region hover and the zoom.
 */
#include "engine/cmd/tool/canvas_support.h"

#include <algorithm>
#include <cmath>

#include "engine/support/vector_hits.h"
#include "engine/support/view_report.h"

namespace brendosta::engine {

std::optional<std::array<geom::Point, 4>> transform_box_corners(const Session& s) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->vector_edit) return std::nullopt;
    const VectorEditState& st = *(*tab)->vector_edit;
    if (st.anchor || st.tool != VectorTool::move) return std::nullopt;
    for (const LayerSelection& other : st.others)
        if (!other.selected_vertices.empty() || !other.selected_segments.empty()) return std::nullopt;
    auto box = transformable_selection_bounds(*(*tab)->document, st);
    // One extent above the threshold is enough, so points on a straight line still get a box;
    // coincident points do not.
    if (!box || box->vertices.size() < 2 || !(box->width > 1e-9 || box->height > 1e-9)) return std::nullopt;
    return box->corners();
}

void clear_region_hover(Session& s) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->vector_edit || !(*tab)->vector_edit->region_hover) return;
    (*tab)->vector_edit->region_hover.reset();
    ++(*tab)->revision;
}

void zoom_view_about(ViewState& view, double zoom, double x, double y) {
    if (!std::isfinite(zoom)) return;
    const double z_new = std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
    const double z_old = std::max(view.zoom, 1e-9);
    // Scales the centre's distance from the fixed point by old over new zoom. With x = 140, centre
    // 100 and zoom 1 to 2, the centre becomes 120: the point stays 40 screen pixels away.
    view.center_x = (view.center_x - x) * z_old / z_new + x;
    view.center_y = (view.center_y - y) * z_old / z_new + y;
    view.zoom = z_new;
}

}  // namespace brendosta::engine
