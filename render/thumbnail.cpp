/*
 * Measures the content of a document's first page, draws it through render_scene at a scale that
 * fits the preview, and encodes the pixels as PNG. A step that yields nothing ends in nullopt, so
 * a caller gets a whole image or none.
 */
#include "render/thumbnail.h"

#include <algorithm>
#include <cmath>

#include "model/export_settings.h"
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace brendosta::render {

namespace {

std::uint32_t thumbnail_side(double v) {
    const double c = std::ceil(v);
    // Negated so that NaN also gives 1; the clamp precedes the cast because converting an
    // out-of-range double is undefined.
    if (!(c >= 1)) return 1;
    return std::uint32_t(std::min(c, double(kMaxPixmapSide)));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> render_thumbnail(const model::Document& doc) {
    if (doc.pages.empty()) return std::nullopt;
    const model::NodeId page = doc.pages.front();
    const auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return std::nullopt;
    const double w = bounds->width(), h = bounds->height();
    const double m = std::max(w, h);
    if (!std::isfinite(m) || !std::isfinite(bounds->x0) || !std::isfinite(bounds->y0)) return std::nullopt;
    // Content 1000 by 500 scales by 0.4 to 400 by 200; 100 by 50 stops at 2, giving 200 by 100.
    const double scale = std::min(kThumbnailSide / std::max(m, 1.0), kThumbnailMaxScale);
    const RenderView view{bounds->x0, bounds->y0, scale, thumbnail_side(w * scale),
                          thumbnail_side(h * scale)};
    // A preview: layers smaller than a pixel are drawn as the level of detail approximates them.
    RenderOptions options;
    options.lod = true;
    const Pixmap pixmap = render_scene(doc, page, view, options);
    if (!pixmap.valid()) return std::nullopt;
    auto png =
        export_raster(pixmap, model::ExportFormat::png, doc.color_profile == model::ColorProfile::displayP3);
    if (!png) return std::nullopt;
    return std::move(*png);
}

}  // namespace brendosta::render
