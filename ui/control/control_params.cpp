/*
 * Turns loosely typed JSON parameters into the values the canvas engine and the colour picker
 * take. A missing key or a value of the wrong type is passed over without an error, so a caller
 * that must reject one has to check it first. The only failure reported is the engine's own, when
 * an event is fed to the session.
 */
#include "ui/control/control_params.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/tool/canvas_events.h"

namespace brendosta::ui {
namespace {

bool flag(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return false;
    auto it = params.find(key);
    return it != params.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

engine::CanvasPointerEvent pointer_event_from_params(engine::CanvasPointerEventKind phase, double x, double y,
                                                     double scale, const json::Json& params) {
    engine::CanvasPointerEvent e;
    e.kind = phase;
    e.x = x;
    e.y = y;
    // Scaled without any scroll offset: x 40 at scale 2 gives screen_x 80.
    e.screen_x = x * scale;
    e.screen_y = y * scale;
    e.zoom = scale;
    e.shift = flag(params, "shift");
    e.alt = flag(params, "alt");
    e.cmd = flag(params, "cmd");
    e.ctrl = flag(params, "ctrl");
    if (params.is_object()) {
        auto it = params.find("pressure");
        if (it != params.end() && it->is_number()) {
            const double p = it->get<double>();
            // std::clamp would let NaN through, so a non-finite pressure keeps the event's
            // default; 1.7 becomes 1.
            if (std::isfinite(p)) e.pressure = static_cast<float>(std::clamp(p, 0.0, 1.0));
        }
    }
    return e;
}

std::optional<std::string> feed_pointer_event(engine::Session& session,
                                              const engine::CanvasPointerEvent& event) {
    auto r = engine::handle_canvas_event(session, event);
    if (r) return std::nullopt;
    return r.error().text();
}

LayerPaintTarget color_picker_target_from_params(const json::Json& picker, const engine::Session& session) {
    LayerPaintTarget t;
    // Set before the shape check, so even a null picker targets the selection.
    t.ids = engine::selected_ids(session);
    if (!picker.is_object()) return t;
    if (auto it = picker.find("fills"); it != picker.end() && it->is_boolean()) t.is_fill = it->get<bool>();
    if (auto it = picker.find("index"); it != picker.end()) {
        // Tested before the signed branch, so a value above the signed range isn't read as
        // negative; -1 matches neither branch.
        if (it->is_number_unsigned())
            t.index = static_cast<std::size_t>(
                std::min<std::uint64_t>(it->get<std::uint64_t>(), kMaxPaintTargetIndex));
        else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
            t.index = static_cast<std::size_t>(
                std::min<std::int64_t>(it->get<std::int64_t>(), kMaxPaintTargetIndex));
    }
    return t;
}

}  // namespace brendosta::ui
