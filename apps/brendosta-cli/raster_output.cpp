// Pages and layers to PNG, JPEG and WebP bytes: drawn by the renderer and labelled with the document's
// colour profile by the raster exporter.

#include <fmt/format.h>

#include "apps/brendosta-cli/files.h"
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "render/scene_rows.h"

namespace brendosta::cli {
namespace {

using model::NodeId;

bool is_raster(model::ExportFormat format) {
    return format == model::ExportFormat::png || format == model::ExportFormat::jpg ||
           format == model::ExportFormat::webp;
}

}  // namespace

TextResult<std::string> raster_bytes(const render::Pixmap& pixmap, const model::Document& doc,
                                     model::ExportFormat format) {
    auto bytes = render::export_raster(pixmap, format, doc.color_profile == model::ColorProfile::displayP3);
    if (!bytes) return text_error(std::move(bytes.error()));
    return std::string(bytes->begin(), bytes->end());
}

namespace {

// The page's content at the scale: where it starts and its size in pixels.
TextResult<render::RenderView> page_view(const model::Document& doc, NodeId page, double scale) {
    auto size = render_size_for(doc, page, scale);
    if (!size) return text_error(std::move(size.error()));
    auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return text_error("the page is empty: nothing to render");
    return render::RenderView{bounds->x0, bounds->y0, size->scale, size->width, size->height};
}

// A PNG written from rows as they are drawn: a long image is never held whole.
TextResult<std::string> png_bytes(render::SceneRows& rows, const model::Document& doc) {
    auto bytes = render::export_png_rows(
        rows.width(), rows.height(), [&](std::uint32_t y) { return rows.row(y); },
        doc.color_profile == model::ColorProfile::displayP3);
    if (!bytes) return text_error(std::move(bytes.error()));
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

TextResult<render::Pixmap> render_page_image(const model::Document& doc, NodeId page, double scale) {
    auto view = page_view(doc, page, scale);
    if (!view) return text_error(std::move(view.error()));
    render::Pixmap pixmap = render::render_scene(doc, page, *view, render::RenderOptions{});
    if (!pixmap.valid()) return text_error("render failed");
    return pixmap;
}

TextResult<std::string> render_page_bytes(const model::Document& doc, NodeId page, double scale,
                                          model::ExportFormat format) {
    // A size the encoder refuses is refused before anything is drawn.
    if (auto size = render_size_for(doc, page, scale))
        if (auto refused = render::export_size_error(format, size->width, size->height))
            return text_error(std::move(*refused));
    if (format != model::ExportFormat::png) {
        auto pixmap = render_page_image(doc, page, scale);
        if (!pixmap) return text_error(std::move(pixmap.error()));
        return raster_bytes(*pixmap, doc, format);
    }
    // A PNG takes the page's rows as they are drawn: a long page is never held whole.
    auto view = page_view(doc, page, scale);
    if (!view) return text_error(std::move(view.error()));
    render::SceneRows rows(doc, page, *view, render::RenderOptions{});
    return png_bytes(rows, doc);
}

TextResult<std::string> export_layers_to_bytes(const LayerExport& request, const std::vector<NodeId>& ids) {
    if (request.format == model::ExportFormat::pdf || request.format == model::ExportFormat::svg)
        return export_vector_layers(request, ids);
    if (!is_raster(request.format))
        return text_error(
            fmt::format("exporting layers as {} is not built yet: this build has no layer exporter",
                        format_extension(request.format)));
    if (!request.document) return text_error("nothing to export");
    const model::Document& doc = *request.document;
    // Contents only: the listed layers together over their painted area, nothing behind them.
    auto painted = render::painted_layers(doc, ids);
    if (!painted) return text_error("nothing to export");
    if (const auto size = render::region_pixel_size(painted->area, request.scale))
        if (auto refused = render::export_size_error(request.format, size->width, size->height))
            return text_error(std::move(*refused));
    const auto too_large = [] {
        return text_error(fmt::format("the export is too large: a side would exceed {} pixels at this scale",
                                      render::kMaxPixmapSide));
    };
    if (request.format == model::ExportFormat::png) {
        auto rows = render::SceneRows::of_region(doc, painted->ids, painted->area, request.scale);
        if (!rows) return too_large();
        return png_bytes(*rows, doc);
    }
    auto pixmap = render::render_region(doc, painted->ids, painted->area, request.scale);
    if (!pixmap) return too_large();
    return raster_bytes(*pixmap, doc, request.format);
}

}  // namespace brendosta::cli
