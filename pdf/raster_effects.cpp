// What PDF can't draw, as images made by the canvas renderer: whole layers with a layer blur, noise or
// texture, drop and inner shadows, and the backdrop of background blur and glass. Every image covers
// at most the page with its bleed and at most 4096 pixels a side.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/log.h"
#include "model/node_geometry.h"
#include "pdf/walk_context.h"
#include "render/backdrop_images.h"
#include "render/codecs/raster_export.h"
#include "render/outlines.h"
#include "render/render.h"
#include "render/shadows.h"

namespace brendosta::pdf {
namespace {

// Ends the climb in full_transform even if the parent links form a loop.
constexpr std::size_t kMaxAncestors = 10001;

// The renderer gets the same corner, scale and size that image_of later uses for placement, so
// pixels and page position agree.
render::RenderView view_of(const RasterArea& a) {
    return {a.x0, a.y0, a.scale, a.width, a.height};
}

// Embeds the pixels and works out where they go from the real pixel count, not the requested size.
// An area 10.3 wide at scale 2 is rounded up to 21 pixels and placed 10.5 wide, so the picture is
// not squeezed.
std::optional<PlacedImage> image_of(PdfWalkContext& context, const render::Pixmap& pixels,
                                    const RasterArea& a) {
    if (!pixels.valid()) return std::nullopt;
    const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(pixels);
    auto img = image_from_pixels(*context.writer, context.cmyk(), straight, pixels.width, pixels.height);
    if (!img) return std::nullopt;
    const double s = std::max(a.scale, 1e-9);
    return PlacedImage{*img,         a.x0,         a.y0, a.x0 + pixels.width / s, a.y0 + pixels.height / s,
                       pixels.width, pixels.height};
}

// Takes layer units to document units. It starts with the layer's own transform, unlike the page
// builder's ancestors_transform, because the shadow code does not go through draw_layer.
geom::Affine full_transform(const model::Document& doc, const model::Node& n) {
    geom::Affine t = n.transform;
    std::optional<model::NodeId> at = n.parent;
    for (std::size_t i = 0; at && i < kMaxAncestors; ++i) {
        const model::Node* p = doc.nodes.find(*at);
        if (!p || model::is_kind<model::Page>(p->kind)) break;
        t = p->transform * t;
        at = p->parent;
    }
    return t;
}

// Mean enlargement, the square root of the area factor: stretching by 2 and 8 gives 4. A flattened
// or non-finite transform counts as 1.
double scale_of(const geom::Affine& t) {
    const double k = std::sqrt(std::fabs(t.determinant()));
    return std::isfinite(k) && k > 0 ? k : 1;
}

}  // namespace

// A non-finite setting falls back to 2, the default of the export options; others are held between
// 0.25 and 8.
double clamped_raster_scale(double scale) {
    return std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 2.0;
}

// Cuts the bounds to the page with its bleed, both in document units, and chooses the pixel size.
// An empty result means nothing of the layer lies on the page, or its box is unusable, and callers
// then skip the image.
std::optional<RasterArea> raster_area(const PdfWalkContext& context, const geom::Rect& bounds) {
    const geom::Rect& b = context.bleed_rect;
    // A NaN side gives way to the other rectangle's, so bounds that are partly unknown reach to
    // the page's edge.
    auto larger = [](double x, double y) { return std::isnan(x) ? y : std::isnan(y) ? x : std::max(x, y); };
    auto smaller = [](double x, double y) { return std::isnan(x) ? y : std::isnan(y) ? x : std::min(x, y); };
    const double x0 = larger(bounds.x0, b.x0), y0 = larger(bounds.y0, b.y0);
    const double x1 = smaller(bounds.x1, b.x1), y1 = smaller(bounds.y1, b.y1);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::nullopt;
    const double w = x1 - x0, h = y1 - y0;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    double s = clamped_raster_scale(context.options->raster_scale);
    // An area 5000 wide at scale 2 would need 10000 pixels; with a cap of 4096 the scale becomes
    // 0.8192. Sharpness is given up, not coverage.
    if (std::max(w, h) * s > kMaxRasterSide) s = kMaxRasterSide / std::max(w, h);
    // Rounding up keeps the last partial pixel, and the clamp holds the cap when w * s comes out a
    // hair above it.
    auto side = [](double v) {
        const double c = std::ceil(v);
        return static_cast<std::uint32_t>(
            std::clamp(std::isfinite(c) ? c : 1.0, 1.0, double(kMaxRasterSide)));
    };
    return RasterArea{x0, y0, s, side(w * s), side(h * s)};
}

namespace {

void warn_work_exhausted(PdfWalkContext& context) {
    // Rendering can fail for other reasons, so the budget itself is tested. The flag lives in the
    // context, which spans all pages, so the log gets one warning for each rendering attempt of
    // the document.
    if (!context.backdrop_work.exhausted || context.backdrop_work_warned) return;
    context.backdrop_work_warned = true;
    base::log("brendosta_pdf", base::LogLevel::Warn,
              fmt::format("PDF export: backdrop images and effects exceed {} megapixels of drawing; the rest "
                          "are left out",
                          render::kExportBackdropWorkPixels >> 20));
}

}  // namespace

// Replaces a whole layer with one picture of it. When the bounds, the area or the pixels are
// missing, the layer is left out and the export goes on.
void rasterize_layer_image(PdfWalkContext& context, Writer& writer, model::NodeId id) {
    const model::Document& doc = *context.document;
    const model::Node* n = doc.nodes.find(id);
    if (!n) return;
    // Bounds that include the effects, so a blur spreading past the outline is not cut off.
    auto bounds = render::node_bounds_with_effects(doc, id);
    if (!bounds) return;
    auto area = raster_area(context, *bounds);
    if (!area) return;
    // The layer's own effects count with the backdrops' work.
    auto pixels = render::rasterize_node_within(doc, id, view_of(*area), context.backdrop_work);
    if (!pixels) {
        warn_work_exhausted(context);
        return;
    }
    auto placed = image_of(context, *pixels, *area);
    if (!placed) return;
    // The blend mode is applied at placement because it needs what already lies beneath on the
    // page, which the layer's own picture does not contain.
    place_raster_image(context, writer, *placed, 1.0, n->blend);
}

// Renders the layer's silhouette once and makes its visible shadows from it, on one shared area,
// in the order of the effects. Drop shadows keep their blend mode beside the image. An empty
// result means the silhouette could not be made; a shadow that fails by itself is just missing
// from the lists.
std::optional<ShadowImages> shadow_images(PdfWalkContext& context, model::NodeId id) {
    const model::Document& doc = *context.document;
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    const geom::Affine full = full_transform(doc, *n);
    double reach = 0;
    for (const model::Effect& e : n->effects) {
        if (!e.visible) continue;
        // An effect holds one kind at a time, so at most one of the two lookups sets s; other
        // effects leave it null and are skipped.
        const model::Shadow* s = nullptr;
        if (const auto* d = std::get_if<model::DropShadow>(&e.kind)) s = d;
        if (const auto* i = std::get_if<model::InnerShadow>(&e.kind)) s = i;
        if (!s) continue;
        // A generous limit on how far a shadow extends, in layer units. Offset 4,6 with radius 10
        // and spread 2 gives 4 + 6 + 20 + 8 = 38. The largest is kept, not the sum, since shadows
        // are cast by the layer and not by each other.
        const double r = std::fabs(s->offset.x) + std::fabs(s->offset.y) + 2 * std::fabs(s->radius) +
                         4 * std::fabs(s->spread);
        if (std::isfinite(r)) reach = std::max(reach, r);
    }
    const double k = scale_of(full);
    auto bounds = model::node_render_bounds(doc, id);
    if (!bounds) return std::nullopt;
    // Reach is in layer units and the bounds in document units, hence the factor k. A reach of 38
    // on a layer enlarged twice grows the box by 77.
    const double grow = k * reach + 1;
    const geom::Rect grown{bounds->x0 - grow, bounds->y0 - grow, bounds->x1 + grow, bounds->y1 + grow};
    auto area = raster_area(context, grown);
    if (!area) return std::nullopt;
    auto silhouette = render::rasterize_node(doc, id, view_of(*area), true);
    if (!silhouette) return std::nullopt;
    // Layer units to pixels, matching view_of: with x0 = 50 and a scale of 2, document x = 60
    // becomes 120 - 100 = 20. If the two differed, shadows would slip against the silhouette.
    const geom::Affine pixel = geom::Affine::translate(-area->x0 * area->scale, -area->y0 * area->scale) *
                               geom::Affine::scale(area->scale, area->scale) * full;
    const render::ShadowContext source =
        render::prepare_shadow_context(doc, *n, *silhouette, pixel, area->scale);
    const std::optional<render::OutlinePath> outline = render::node_geometry(doc, *n);
    ShadowImages out;
    for (const model::Effect& e : n->effects) {
        if (!e.visible) continue;
        if (const auto* d = std::get_if<model::DropShadow>(&e.kind)) {
            if (auto px = render::drop_shadow_effect(source, *d))
                if (auto img = image_of(context, *px, *area)) out.drop.emplace_back(*img, d->blend);
        } else if (const auto* i = std::get_if<model::InnerShadow>(&e.kind)) {
            std::optional<render::Pixmap> px;
            // A layer with an outline gets its inner shadow from that. A group has none of its own
            // when the outline is missing, so the silhouette's pixels serve instead; other kinds
            // then get no inner shadow.
            if (outline)
                px = render::inner_shadow_effect(*outline, area->width, area->height, pixel, area->scale, *i);
            else if (model::is_kind<model::Group>(n->kind))
                px = render::inner_shadow_from_pixels(*silhouette, area->scale, *i);
            if (px)
                if (auto img = image_of(context, *px, *area)) out.inner.push_back(*img);
        }
    }
    return out;
}

// Makes the picture that lies behind a layer with background blur or glass, from the page's
// layers. It covers the layer's geometry alone, and its drawing is charged to the same budget as
// rasterize_layer_image, so heavy use of one leaves less for the other.
std::optional<PlacedImage> backdrop_image(PdfWalkContext& context, model::NodeId id) {
    const model::Document& doc = *context.document;
    auto bounds = render::node_geometry_bounds(doc, id);
    if (!bounds) return std::nullopt;
    auto area = raster_area(context, *bounds);
    if (!area) return std::nullopt;
    auto pixels = render::render_backdrop_effect_image(doc, context.page_layers, id, view_of(*area),
                                                       std::nullopt, &context.backdrop_work);
    if (!pixels) {
        warn_work_exhausted(context);
        return std::nullopt;
    }
    return image_of(context, *pixels, *area);
}

}  // namespace brendosta::pdf
