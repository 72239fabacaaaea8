/*
 * Writes the state of the canvas tool as JSON without changing the session. The overlay object
 * starts with a fixed set of null keys, which are then overwritten by what the session's overlay,
 * cursor and drop markers hold. Around it go the tool name, a busy flag and the handles on offer,
 * and these last need an open tab and `handles_offered`. Points become [x, y] and rectangles [x0,
 * y0, x1, y1] throughout.
 */
#include "engine/cmd/tool/tool_report.h"

#include <array>
#include <string_view>

#include "engine/canvas/handles.h"
#include "engine/cmd/tool/canvas_events.h"

namespace brendosta::engine {
namespace {

// Indexed by `CursorKind`, so a new kind needs its name at the same place here.
constexpr std::array<std::string_view, 14> kCursorNames = {
    "Default", "Crosshair", "Move", "Resize",  "Rotate",     "Grab",    "Grabbing",
    "Text",    "Pen",       "Copy", "Pointer", "Eyedropper", "Comment", "NotAllowed"};

json::Json point(geom::Point p) {
    return json::Json::array({json::json_f64(p.x), json::json_f64(p.y)});
}
// Writes two corners, not a corner and a size.
json::Json rect(const geom::Rect& r) {
    return json::Json::array(
        {json::json_f64(r.x0), json::json_f64(r.y0), json::json_f64(r.x1), json::json_f64(r.y1)});
}

// A cursor with extra data becomes an object with one key, the others a bare string: a resize
// cursor gives {"Resize": angle}, a pen cursor {"Pen": mode}, the default one "Default".
json::Json cursor_value(const Cursor& c) {
    const std::string name(kCursorNames[static_cast<std::size_t>(c.kind)]);
    if (c.kind == CursorKind::Resize || c.kind == CursorKind::Rotate) {
        json::Json o = json::Json::object();
        o[name] = json::json_f64(c.angle);
        return o;
    }
    if (c.kind == CursorKind::Pen) {
        json::Json o = json::Json::object();
        o[name] = std::string(kPenCursorModeNames[static_cast<std::size_t>(c.pen)]);
        return o;
    }
    return name;
}

}  // namespace

json::Json canvas_tool_report(const Session& s) {
    json::Json overlay = json::Json::object();
    // Putting the keys in first gives the report the same shape whatever is on show; a key that
    // isn't assigned further down stays null.
    for (std::string_view key : {"marquee",
                                 "guides",
                                 "cursor",
                                 "pen",
                                 "rubber",
                                 "pen_handles",
                                 "rubber_handle",
                                 "drop_target",
                                 "insert_line",
                                 "swap_target",
                                 "drop_cell",
                                 "vector_hover",
                                 "vector_hover_on",
                                 "width_hover",
                                 "lasso",
                                 "brush",
                                 "face",
                                 "builder_regions",
                                 "builder_remove",
                                 "measure_box",
                                 "scale",
                                 "arc_hover",
                                 "arc",
                                 "shape_hover",
                                 "shape"})
        overlay[std::string(key)] = nullptr;
    const CanvasOverlay& o = s.tools.overlay;
    if (o.marquee) overlay["marquee"] = rect(*o.marquee);
    // An empty list of guides is reported as null, not as an empty array; the pencil line below
    // follows the same rule.
    if (!o.guides.empty()) {
        json::Json guides = json::Json::array();
        for (const OverlayItem& g : o.guides) {
            json::Json item = json::Json::object();
            item["box"] = rect(g.box);
            item["label"] = g.label ? json::Json(*g.label) : json::Json();
            guides.push_back(std::move(item));
        }
        overlay["guides"] = std::move(guides);
    }
    overlay["cursor"] = cursor_value(s.tools.cursor);
    // The points of the pencil line are reported under the key `brush`.
    if (!o.pencil.empty()) {
        json::Json line = json::Json::array();
        for (geom::Point p : o.pencil)
            line.push_back(point(p));
        overlay["brush"] = std::move(line);
    }
    if (o.rubber) overlay["rubber"] = json::Json::array({point(o.rubber->first), point(o.rubber->second)});
    if (o.rubber_handle) overlay["rubber_handle"] = point(*o.rubber_handle);
    if (o.arc_hover) overlay["arc_hover"] = model::json::arc_handle_kind_to_value(*o.arc_hover);
    if (o.shape_hover) overlay["shape_hover"] = model::json::handle_target_to_value(*o.shape_hover);
    if (o.measure_box) overlay["measure_box"] = rect(*o.measure_box);
    if (o.arc) overlay["arc"] = model::json::arc_handle_label_to_value(*o.arc);
    if (o.shape) overlay["shape"] = model::json::shape_handle_label_to_value(*o.shape);
    if (o.drop_target) overlay["drop_target"] = json::json_uint(*o.drop_target);
    if (o.swap_target) overlay["swap_target"] = json::json_uint(*o.swap_target);
    // The insert line and the drop cell are worked out from the session here, unlike the drop and
    // swap targets, which are read from the overlay.
    const MoveDropMarkers drop = move_drop_markers(s);
    if (drop.insert_line) overlay["insert_line"] = rect(*drop.insert_line);
    if (drop.drop_cell) overlay["drop_cell"] = rect(*drop.drop_cell);

    json::Json out = json::Json::object();
    out["tool"] = std::string(kToolNames[static_cast<std::size_t>(s.tools.current)]);
    // Any interaction other than the idle one counts as busy, so a press that has not moved yet
    // does too.
    out["busy"] = !std::holds_alternative<IdleState>(s.tools.interaction);
    out["overlay"] = std::move(overlay);
    // These values stand when no tab is open or no handles are offered: null for the single arc
    // object, an empty array for the shape handles.
    out["arcHandles"] = nullptr;
    out["shapeHandles"] = json::Json::array();
    auto tab = current_tab(s);
    if (tab && handles_offered(s, **tab)) {
        const model::Document& doc = *(*tab)->document;
        const double zoom = (*tab)->view.zoom;
        // The zoom goes in along with the selection, so the reported positions fit the current
        // view. `start` and `ratio` may be missing, and are then written as null while `sweep` is
        // present.
        if (auto arcs = arc_handles(doc, (*tab)->selection, zoom)) {
            json::Json a = json::Json::object();
            a["id"] = json::json_uint(arcs->id);
            a["sweep"] = point(arcs->sweep);
            a["start"] = arcs->start ? point(*arcs->start) : json::Json();
            a["ratio"] = arcs->ratio ? point(*arcs->ratio) : json::Json();
            out["arcHandles"] = std::move(a);
        }
        for (const ShapeHandle& h : shape_handles(doc, (*tab)->selection, zoom)) {
            json::Json target = json::Json::object();
            // Kind 0 is a corner radius and also names its corner; the other kinds are written as
            // `ratio`, without one.
            target["kind"] = h.kind == 0 ? "radius" : "ratio";
            if (h.kind == 0) target["corner"] = json::json_uint(h.corner);
            json::Json item = json::Json::object();
            item["handle"] = std::move(target);
            item["at"] = point(h.position);
            out["shapeHandles"].push_back(std::move(item));
        }
    }
    return out;
}

}  // namespace brendosta::engine
