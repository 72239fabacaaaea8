/*
 * Converts the canvas overlay state into JSON for the interface report. Each function maps one
 * value by itself and shares nothing but small helpers; an absent optional becomes null, so a
 * reader can tell "nothing there" from a zero value. Cursors and width hovers are variants, and
 * the alternative held decides the shape of the JSON.
 */
#include "engine/canvas/overlay_values.h"

#include <cstddef>
#include <string>

#include "base/overloaded.h"
#include "engine/values/json_values.h"

namespace brendosta::engine {

namespace {

json::Json single(std::string_view key, json::Json value) {
    json::Json o = json::Json::object();
    o[std::string(key)] = std::move(value);
    return o;
}

std::string side_name(WidthSide side) {
    return side == WidthSide::left ? "left" : "right";
}

}  // namespace

json::Json cursor_to_value(const OverlayCursor& c) {
    // The variant's index picks the name, so the alternatives of `OverlayCursor` and the entries
    // of `kCursorNames` must stay in the same order.
    const std::string_view name = kCursorNames[c.index()];
    // Alternatives without a branch of their own reach the generic one and become a bare name. A
    // new cursor that carries data needs its own branch, or its data is silently left out.
    return std::visit(base::Overloaded{
                          [&](const cursor::Resize& r) { return single(name, json::json_f64(r.angle)); },
                          [&](const cursor::Rotate& r) { return single(name, json::json_f64(r.angle)); },
                          [&](const cursor::Pen& p) {
                              return single(
                                  name, std::string(kPenCursorModeNames[static_cast<std::size_t>(p.mode)]));
                          },
                          [&](const auto&) { return json::Json(std::string(name)); },
                      },
                      c);
}

json::Json width_hover_to_value(const std::optional<WidthHover>& hover) {
    if (!hover) return nullptr;
    // There is no generic branch here, so a new hover alternative fails to compile until it is
    // given a form.
    return std::visit(
        base::Overloaded{
            [](const WidthHoverPoint& h) {
                return json::Json{{"kind", "point"}, {"index", json::json_uint(h.index)}};
            },
            [](const WidthHoverHandle& h) {
                return json::Json{
                    {"kind", "handle"}, {"index", json::json_uint(h.index)}, {"side", side_name(h.side)}};
            },
            [](const WidthHoverPath& h) {
                return json::Json{{"kind", "path"}, {"t", json::json_f64(h.t)}, {"side", side_name(h.side)}};
            },
        },
        *hover);
}

json::Json scale_gesture_to_value(const std::optional<ScaleGesture>& scale) {
    if (!scale) return nullptr;
    json::Json o = json::Json::object();
    o["factor"] = json::json_f64(scale->factor);
    // The pivot goes out as an x, y pair, not as an object with named fields.
    o["pivot"] = point_pair_to_json(scale->pivot.x, scale->pivot.y);
    return o;
}

json::Json brush_circle_to_value(const std::optional<std::array<double, 3>>& circle) {
    if (!circle) return nullptr;
    // The numbers keep the order in which they are stored.
    return json::Json::array(
        {json::json_f64((*circle)[0]), json::json_f64((*circle)[1]), json::json_f64((*circle)[2])});
}

json::Json arc_hover_to_value(std::optional<model::json::ArcHandleKind> hover) {
    if (!hover) return nullptr;
    return model::json::arc_handle_kind_to_value(*hover);
}

}  // namespace brendosta::engine
