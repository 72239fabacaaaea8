// The eyedropper's press: the rendered colour under the pointer becomes the selection's fill, joins the
// recent colours and is announced; the Move tool comes back.

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "render/render.h"

namespace brendosta::engine {

EngineResult<void> pick_color_at(Session& s, const CanvasPointerEvent& e) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    const DocumentTab& tab = **found;
    const double zoom = std::max(e.zoom, 0.01);
    // The one pixel under the pointer, at the canvas's scale.
    const render::RenderView view{e.x, e.y, zoom, 1, 1};
    const render::Pixmap pixel = render::render_scene(*tab.document, tab.page, view, render::RenderOptions{});
    if (!pixel.valid()) return {};
    const std::uint8_t* p = pixel.pixel(0, 0);
    const std::uint8_t a = p[3];
    // Premultiplied to straight alpha; the colour taken is opaque.
    auto channel = [&](std::uint8_t c) {
        if (a == 0) return 0.0f;
        return static_cast<float>(std::min(255, (c * 255 + a / 2) / a)) / 255.0f;
    };
    const model::Color colour{channel(p[0]), channel(p[1]), channel(p[2]), 1};
    if (!tab.selection.empty()) {
        json::Json ids = json::Json::array();
        for (NodeId id : tab.selection)
            ids.push_back(json::json_uint(id));
        json::Json props = json::Json::object();
        props["fill"] = model::color_to_hex(colour);
        json::Json params = json::Json::object();
        params["ids"] = std::move(ids);
        params["props"] = std::move(props);
        if (auto r = execute_command(s, "node.set", params); !r) return fail(r.error());
    }
    auto& recent = s.tools.recent_colors;
    recent.erase(std::remove(recent.begin(), recent.end(), colour), recent.end());
    recent.insert(recent.begin(), colour);
    if (recent.size() > kMaxRecentColors) recent.resize(kMaxRecentColors);
    std::string hex = model::color_to_hex6(colour);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s.tools.status_message = fmt::format("Picked #{}", hex);
    set_tool(s, Tool::move);
    return {};
}

}  // namespace brendosta::engine
