#pragma once
// The area the canvas asks the render worker for: the view enlarged by an overscan margin, so that a
// small pan reuses the image already asked for.

#include <cstdint>
#include <optional>

#include "engine/session.h"
#include "render/render.h"

namespace brendosta::ui {

inline constexpr std::uint32_t kMaxOverscan = 128;

struct RequestGeometry {
    double origin_x = 0, origin_y = 0;  // page units, the enlarged area's top-left
    double scale = 1;                   // pixels per page unit
    std::uint32_t width = 0, height = 0;
    std::uint32_t margin = 0;  // pixels added on each side
    bool operator==(const RequestGeometry&) const = default;
};

// The view's own size in pixels (before the margin) and the enlarged request. `centre` is the view's
// centre in page units; the canvas size is in points; `ppp` is pixels per point.
struct CanvasRequest {
    double view_x = 0, view_y = 0;  // the un-enlarged origin
    std::uint32_t view_width = 0, view_height = 0;
    RequestGeometry request;
};
// `pixel_scale` is the view's pixel-preview scale (0 counts as 1, above 2 as 2) when pixel preview is on:
// zoomed in beyond it, the page is drawn at that scale on a grid snapped to its pixels, 2 pixels wider
// and taller than the canvas shows, and magnified on screen.
CanvasRequest canvas_request(double centre_x, double centre_y, double zoom, float canvas_width,
                             float canvas_height, float ppp, std::uint32_t max_texture_side,
                             std::optional<std::uint8_t> pixel_scale = std::nullopt);
// The pixel-preview scale of a stored byte: 1 or 2.
std::uint8_t pixel_preview_scale(std::uint8_t stored);
// Whether the view shows a pixel preview: on, and zoomed in beyond its scale.
bool pixel_preview_active(const engine::ViewState& view);

// Whether the view lies inside `last` far enough from its edges (a quarter of the slack, at most 96
// pixels) that no new request is needed.
bool view_covered(const RequestGeometry& last, const CanvasRequest& now);

// The image on the canvas: where it lies on the page, its scale and size, and what it shows.
struct ShownImage {
    RequestGeometry area;  // its margin unused
    std::uint64_t tab = 0;
    model::NodeId page = 0;
    bool preview = false;
};

// A preview for `tab` and `page` is dropped when a refined image of them is on show at the pending
// request's scale and already covers the pending area (within 1e-6 pixels): a refined image is never
// replaced by a preview of the same area.
bool preview_redundant(const std::optional<ShownImage>& shown, std::uint64_t tab, model::NodeId page,
                       const std::optional<RequestGeometry>& pending);

// What the tab's view asks the renderer to draw beside the page: the focus-view layer when it lies on the
// current page (found by a walk up of at most 10000 steps), the selection when only it is outlined, and
// the outline toggles.
inline constexpr int kMaxFocusWalk = 10000;
render::RenderOptions canvas_render_options(const engine::DocumentTab& tab, const model::Document& doc);

}  // namespace brendosta::ui
