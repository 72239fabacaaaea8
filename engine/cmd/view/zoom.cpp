/*
 * Zooms, fits and reports the active tab's view. The handlers fetch the current tab, return its
 * error if there is none, and then change the view in place; the document is only read, for
 * bounds. Fixed zooms and single steps go through set_view_zoom, which clamps and keeps the
 * centre, while fits go through zoom_view_to_rect. Answers are built from the view after the
 * change, so they show the zoom that was applied.
 */
#include "engine/cmd/view/zoom.h"

#include <optional>

#include "engine/cmd/view/view_steps.h"
#include "engine/params/params.h"
#include "engine/reports/view_report.h"
#include "engine/session.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

json::Json zoom_result(const ViewState& v) {
    return json::Json{{"zoom", json::json_f64(v.zoom)}};
}

CommandResult zoom_to(Session& s, double zoom) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    set_view_zoom((*tab)->view, zoom);
    return zoom_result((*tab)->view);
}

CommandResult zoom_in(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The step is taken from the current zoom: 1 goes to 2, and at 256 it stays 256.
    set_view_zoom((*tab)->view, zoom_step_up((*tab)->view.zoom));
    return zoom_result((*tab)->view);
}

CommandResult zoom_out(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    set_view_zoom((*tab)->view, zoom_step_down((*tab)->view.zoom));
    return zoom_result((*tab)->view);
}

CommandResult zoom_100(Session& s, const json::Json&) {
    return zoom_to(s, 1);
}
CommandResult zoom_50(Session& s, const json::Json&) {
    return zoom_to(s, 0.5);
}
CommandResult zoom_200(Session& s, const json::Json&) {
    return zoom_to(s, 2);
}

CommandResult zoom_fit(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // When there are no bounds to fit, the view is left alone and the command still succeeds with
    // the present zoom.
    if (auto b = model::children_page_bounds(*t.document, t.page)) zoom_view_to_rect(t.view, *b, kMaxFitZoom);
    return zoom_result(t.view);
}

CommandResult zoom_selection(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Starts empty rather than as a zero rectangle, which would pull the page origin into the
    // union. Boxes 100..200 and 300..400 across give 100..400, not 0..400.
    std::optional<geom::Rect> all;
    for (NodeId id : t.selection) {
        auto b = model::node_page_bounds(*t.document, id);
        // A selected layer without bounds is skipped, and the rest are still fitted; if none has
        // bounds, the view stays as it is.
        if (!b) continue;
        all = all ? all->union_with(*b) : *b;
    }
    if (all) zoom_view_to_rect(t.view, *all, kMaxFitZoom);
    return zoom_result(t.view);
}

CommandResult view_set(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Filled by position, so the order here has to match the fields of ViewChange. Parameters not
    // given are passed on as empty values.
    ViewChange change{number_param(params, "zoom"), number_param(params, "cx"), number_param(params, "cy"),
                      number_param(params, "vw"), number_param(params, "vh")};
    apply_view_change((*tab)->view, change);
    return view_state_to_value((*tab)->view);
}

CommandResult view_get(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    return view_state_to_value((*tab)->view);
}

CommandResult zoom_at(Session& s, const json::Json& params) {
    auto x = number_param(params, "x");
    auto y = number_param(params, "y");
    // Checked before the tab, so missing coordinates are reported even with no document open.
    if (!x || !y) return invalid_params("view.zoomAt", "`x` and `y` (page coordinates) are required");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    ViewState& v = (*tab)->view;
    auto width = number_param(params, "width");
    auto height = number_param(params, "height");
    // An area counts only if both sizes are given and positive; with a height of 0, or only a
    // width, the command falls back to a single step around the point.
    if (width && height && *width > 0 && *height > 0) {
        // The rectangle takes two corners, not a size: x 10 with width 30 spans 10 to 40.
        zoom_view_to_rect(v, geom::Rect{*x, *y, *x + *width, *y + *height}, kMaxFitZoom);
    } else {
        const bool out = bool_param(params, "out").value_or(false);
        // No clamp is needed here, because both step functions return values within the view's
        // zoom limits.
        zoom_keeping_point(v, {*x, *y}, out ? zoom_step_down(v.zoom) : zoom_step_up(v.zoom));
    }
    return json::Json{{"zoom", json::json_f64(v.zoom)},
                      {"cx", json::json_f64(v.center_x)},
                      {"cy", json::json_f64(v.center_y)}};
}

}  // namespace

std::vector<CommandRecord> zoom_commands() {
    return {
        {"view.zoomIn", "Zoom in", "{}", zoom_in, false},
        {"view.zoomOut", "Zoom out", "{}", zoom_out, false},
        {"view.zoom100", "Zoom to 100%", "{}", zoom_100, false},
        {"view.zoom50", "Zoom to 50%", "{}", zoom_50, false},
        {"view.zoom200", "Zoom to 200%", "{}", zoom_200, false},
        {"view.zoomFit", "Zoom to fit", "{}", zoom_fit, false},
        {"view.zoomSelection", "Zoom to selection", "{}", zoom_selection, false},
        {"view.set", "Set view",
         "{zoom?, cx?, cy? (page coordinate at the centre), vw?, vh? (viewport size)}", view_set, false},
        {"view.zoomAt", "Zoom tool",
         "{x, y (page point kept in place), out? (zoom out a step), width?, height? (an area to fit "
         "instead)}",
         zoom_at, false},
        {"view.get", "Get view", "{}", view_get, false},
    };
}

}  // namespace brendosta::engine
