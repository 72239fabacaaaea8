/*
 * Sizes the image a canvas asks for and decides when one already asked for or on show will do.
 * canvas_request turns a view into a pixel size, a scale and a margin, and view_covered holds that
 * result against the last request's geometry. preview_redundant makes a similar comparison for the
 * image on show, and canvas_render_options picks what is drawn beside the page.
 */
#include "ui/canvas/canvas_request.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brendosta::ui {

namespace {

// The negated test sends NaN to 0 along with zero and negatives, and the upper test caps infinity.
// Casting a double outside the 32-bit range would be undefined.
std::uint32_t saturate_u32(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::uint32_t add_saturating(std::uint32_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::uint8_t pixel_preview_scale(std::uint8_t stored) {
    return stored >= 2 ? 2 : 1;
}

bool pixel_preview_active(const engine::ViewState& view) {
    return view.pixel_preview && view.zoom > pixel_preview_scale(view.pixel_scale);
}

CanvasRequest canvas_request(double centre_x, double centre_y, double zoom, float canvas_width,
                             float canvas_height, float ppp, std::uint32_t max_texture_side,
                             std::optional<std::uint8_t> pixel_scale) {
    CanvasRequest out;
    const double z = std::max(zoom, 1e-9);
    out.view_x = centre_x - canvas_width / (2 * z);
    out.view_y = centre_y - canvas_height / (2 * z);
    double scale = zoom * ppp;
    const double d = pixel_scale ? pixel_preview_scale(*pixel_scale) : 0;
    if (pixel_scale && zoom > d) {
        // At zoom 8 and scale 2 one image pixel covers 4 screen points, so an 800-point canvas
        // needs 200 pixels, 202 with the spare two. Flooring the origin to the pixel grid moves it
        // by less than one pixel, which the spare covers.
        out.view_x = std::floor(out.view_x * d) / d;
        out.view_y = std::floor(out.view_y * d) / d;
        const double s = z / d;  // screen points per image pixel
        out.view_width = add_saturating(saturate_u32(std::ceil(canvas_width / s)), 2);
        out.view_height = add_saturating(saturate_u32(std::ceil(canvas_height / s)), 2);
        scale = d;
    } else {
        out.view_width = std::max<std::uint32_t>(saturate_u32(std::ceil(ppp * canvas_width)), 1);
        out.view_height = std::max<std::uint32_t>(saturate_u32(std::ceil(ppp * canvas_height)), 1);
    }
    const std::uint32_t limit =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>(max_texture_side, 16384) - 1);
    // Half of what is left below the limit may go to each side. A 1600 × 1000 view under a limit
    // of 16383 has room 7391, an eighth of 1000 gives margin 125, and the request becomes 1850 ×
    // 1250.
    const std::uint32_t larger = std::max(out.view_width, out.view_height);
    const std::uint32_t room = limit > larger ? (limit - larger) / 2 : 0;
    const std::uint32_t margin =
        std::min({kMaxOverscan, std::min(out.view_width, out.view_height) / 8, room});
    RequestGeometry& r = out.request;
    r.margin = margin;
    r.scale = scale;
    r.origin_x = out.view_x - margin / scale;
    r.origin_y = out.view_y - margin / scale;
    r.width = std::min(limit, add_saturating(out.view_width, 2ull * margin));
    r.height = std::min(limit, add_saturating(out.view_height, 2ull * margin));
    return out;
}

bool view_covered(const RequestGeometry& last, const CanvasRequest& now) {
    const double scale = now.request.scale;
    // The scale divides below, so zero, subnormal, infinite and NaN values end here, as does a
    // request made at another scale.
    if (!std::isnormal(scale) || scale < 0 || scale != last.scale) return false;
    const double slack_x = last.width > now.view_width ? last.width - now.view_width : 0.0;
    const double slack_y = last.height > now.view_height ? last.height - now.view_height : 0.0;
    // For a 1600-pixel view in an 1850-pixel request the slack is 250 and 62.5 pixels must stay
    // free at each edge, so a pan of up to 62.5 pixels asks for nothing new.
    const double mx = std::min(96.0, slack_x / 4) / scale;
    const double my = std::min(96.0, slack_y / 4) / scale;
    return last.origin_x + mx <= now.view_x && last.origin_y + my <= now.view_y &&
           last.origin_x + last.width / scale - mx >= now.view_x + now.view_width / scale &&
           last.origin_y + last.height / scale - my >= now.view_y + now.view_height / scale;
}

bool preview_redundant(const std::optional<ShownImage>& shown, std::uint64_t tab, model::NodeId page,
                       const std::optional<RequestGeometry>& pending) {
    if (!shown || shown->preview || shown->tab != tab || shown->page != page || !pending) return false;
    const RequestGeometry& s = shown->area;
    const RequestGeometry& p = *pending;
    if (p.scale != s.scale) return false;
    const double scale = std::max(s.scale, 1e-9);
    const double eps = 1e-6 / scale;
    return s.origin_x <= p.origin_x + eps && s.origin_y <= p.origin_y + eps &&
           s.origin_x + s.width / scale >= p.origin_x + p.width / scale - eps &&
           s.origin_y + s.height / scale >= p.origin_y + p.height / scale - eps;
}

render::RenderOptions canvas_render_options(const engine::DocumentTab& tab, const model::Document& doc) {
    render::RenderOptions o;
    if (tab.focus) {
        const model::Node* node = doc.nodes.find(*tab.focus);
        // The step limit ends the walk even if parents form a loop. The focus is set only when the
        // walk stops on the tab's own page; a missing parent or the limit leaves it unset.
        for (int steps = 0; node && steps < kMaxFocusWalk; ++steps) {
            if (model::is_kind<model::Page>(node->kind) || !node->parent) break;
            node = doc.nodes.find(*node->parent);
        }
        if (node && model::is_kind<model::Page>(node->kind) && node->id == tab.page) o.focus_node = tab.focus;
    }
    if (tab.view.outlines_selection) o.outline_ids = tab.selection;
    o.outlines = tab.view.outlines;
    o.outline_hidden = tab.view.outlines_hidden;
    o.outline_bounds = tab.view.outlines_object_bounds;
    // Zoomed out, layers of a pixel or two are drawn as the tiny-layer approximation.
    o.lod = true;
    return o;
}

}  // namespace brendosta::ui
