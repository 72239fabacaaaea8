/*
 * Turns the application state into one JSON object without changing it. The snapshot fills the
 * nested canvas, comments, panels and window parts and takes the status, tab, import and window
 * entries from other functions. Its keys are written on each call, with null for a value that is
 * absent or not finite, so a client can read a key without first testing for it.
 */
#include "ui/ui_state_report.h"

#include <cmath>

#include "ui/control_methods.h"
#include "ui/tabs.h"

namespace brendosta::ui {
namespace {

// JSON has no NaN or infinity, so such numbers become null.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::json_f64(v) : json::Json(nullptr);
}

// The switch has no default, so compilers can warn when a new tab lacks a case; the last return
// covers values outside the enum.
std::string_view right_tab_name(RightTab t) {
    switch (t) {
        case RightTab::design:
            return "Design";
        case RightTab::prototype:
            return "Prototype";
        case RightTab::inspect:
            return "Inspect";
    }
    return "Design";
}

}  // namespace

json::Json ui_state_snapshot(const AppState& app) {
    json::Json out = json::Json::object();
    json::Json canvas = json::Json::object();
    const CanvasTimings& t = app.canvas_timings;
    // A timing not yet measured and a non-finite one both come out as null.
    auto optional_ms = [](const std::optional<double>& v) {
        return v ? finite_or_null(*v) : json::Json(nullptr);
    };
    canvas["previewLatencyMs"] = optional_ms(t.preview_latency_ms);
    // An unset flag counts as not refined, so `quality` and `refined` always agree.
    canvas["quality"] = app.canvas_refined.value_or(false) ? "refined" : "preview";
    canvas["refined"] = app.canvas_refined.value_or(false);
    canvas["renderMs"] = optional_ms(t.render_ms);
    canvas["renderWork"] = render_work_json(t);
    json::Json rect = json::Json::array();
    for (float v : app.canvas_rect)
        rect.push_back(finite_or_null(v));
    canvas["rect"] = std::move(rect);
    canvas["refineLatencyMs"] = optional_ms(t.refine_latency_ms);
    out["canvas"] = std::move(canvas);
    json::Json comments = json::Json::object();
    // An open draft is written as a pair, for example [120, 40].
    comments["draft"] =
        app.comment_draft
            ? json::Json::array({finite_or_null(app.comment_draft->x), finite_or_null(app.comment_draft->y)})
            : json::Json(nullptr);
    out["comments"] = std::move(comments);
    // Only the value 1 reports dark; any other reads as false.
    out["dark"] = app.session.dark_ui == 1;
    out["frameMs"] = finite_or_null(app.frame_ms);
    out["home"] = app.home_shown;
    // Any section other than templates is reported as recents.
    out["homeSection"] = app.home_section == HomeSection::templates ? "templates" : "recents";
    out["importReport"] =
        app.import_report ? import_report_to_json(app.import_report->first) : json::Json(nullptr);
    out["lastError"] = app.last_error ? json::Json(*app.last_error) : json::Json(nullptr);
    out["leftTab"] = app.left_tab == LeftTab::assets ? "Assets" : "File";
    out["palette"] = app.palette_open;
    out["panels"] = json::Json{{"left", finite_or_null(app.left_width)},
                               {"leftCollapsed", app.left_collapsed},
                               {"right", finite_or_null(app.right_width)}};
    out["presentOptions"] = json::Json{{"deviceFrame", app.presentation.device_frame},
                                       {"hotspotHints", app.presentation.hotspot_hints},
                                       {"inspect", app.presentation.inspect},
                                       {"scale", app.presentation.scale}};
    out["reduceMotion"] = motion_reduced(app);
    out["rightTab"] = right_tab_name(app.right_tab);
    out["status"] = engine::session_summary(app.session);
    out["tabs"] = tab_report_entries(app.session);
    // The index is checked first because `active` may lie outside the list: with no tabs and
    // active 0, 0 < 0 is false and no tab is read.
    const bool preview = app.session.active < app.session.tabs.size() &&
                         app.session.tabs[app.session.active].text_preview != nullptr;
    out["textPreview"] = preview;
    out["versionHistory"] = app.version_history_open;
    out["window"] = json::json_uint(app.current_window);
    json::Json windows = json::Json::array();
    // Window 0 is not taken from app.windows but written ahead of it, so the array has one entry
    // more than that list and is never empty.
    windows.push_back(window_entry_json(app, 0));
    for (const WindowRecord& w : app.windows)
        windows.push_back(window_entry_json(app, w.id));
    out["windows"] = std::move(windows);
    return out;
}

}  // namespace brendosta::ui
