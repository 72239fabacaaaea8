// Pages and layers to PNG, JPEG and WebP bytes: drawn by the renderer and labelled with the document's
// colour profile by the raster exporter.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/files.h"
#include "engine/cmd/file/png_strips.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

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

TextResult<render::RenderView> render_view_for(const model::Document& doc, NodeId page, double scale) {
    auto size = render_size_for(doc, page, scale);
    if (!size) return text_error(std::move(size.error()));
    auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return text_error("the page is empty: nothing to render");
    return render::RenderView{bounds->x0, bounds->y0, size->scale, size->width, size->height};
}

TextResult<render::Pixmap> render_page_image(const model::Document& doc, NodeId page, double scale) {
    auto view = render_view_for(doc, page, scale);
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
    auto pixmap = render_page_image(doc, page, scale);
    if (!pixmap) return text_error(std::move(pixmap.error()));
    return raster_bytes(*pixmap, doc, format);
}

namespace {

TextResult<void> too_large() {
    return text_error(fmt::format("the export is too large: a side would exceed {} pixels at this scale",
                                  render::kMaxPixmapSide));
}

// The layers a raster export draws, refused before anything is drawn or written: no document, nothing
// painted, or a size the encoder refuses.
TextResult<render::PaintedLayers> raster_layers(const LayerExport& request, const std::vector<NodeId>& ids) {
    if (!request.document) return text_error("nothing to export");
    auto painted = render::painted_layers(*request.document, ids);
    if (!painted) return text_error("nothing to export");
    if (const auto size = render::region_pixel_size(painted->area, request.scale))
        if (auto refused = render::export_size_error(request.format, size->width, size->height))
            return text_error(std::move(*refused));
    return std::move(*painted);
}

// The PNG's rows, a strip at a time into the encoder: a tall image is never held whole.
TextResult<engine::PngStrips> png_strips(const LayerExport& request, const render::PaintedLayers& painted) {
    auto strips = engine::PngStrips::make(*request.document, painted.ids, painted.area, request.scale);
    if (!strips) return tl::unexpected(too_large().error());
    return std::move(*strips);
}

}  // namespace

TextResult<std::string> export_layers_to_bytes(const LayerExport& request, const std::vector<NodeId>& ids) {
    if (request.format == model::ExportFormat::pdf || request.format == model::ExportFormat::svg)
        return export_vector_layers(request, ids);
    if (!is_raster(request.format))
        return text_error(
            fmt::format("exporting layers as {} is not built yet: this build has no layer exporter",
                        format_extension(request.format)));
    // Contents only: the listed layers together over their painted area, nothing behind them.
    auto painted = raster_layers(request, ids);
    if (!painted) return tl::unexpected(std::move(painted.error()));
    const model::Document& doc = *request.document;
    if (request.format == model::ExportFormat::png) {
        auto strips = png_strips(request, *painted);
        if (!strips) return tl::unexpected(std::move(strips.error()));
        auto bytes = strips->bytes();
        if (!bytes) return text_error(std::move(bytes.error()));
        return std::move(*bytes);
    }
    auto pixmap = render::render_region(doc, painted->ids, painted->area, request.scale);
    if (!pixmap) return tl::unexpected(too_large().error());
    return raster_bytes(*pixmap, doc, request.format);
}

TextResult<void> export_layers_to_file(const LayerExport& request, const std::vector<NodeId>& ids,
                                       const std::string& path) {
    if (request.format != model::ExportFormat::png) {
        auto bytes = export_layers_to_bytes(request, ids);
        if (!bytes) return tl::unexpected(std::move(bytes.error()));
        return write_output_file(path, *bytes);
    }
    // Everything that can be refused is refused before the file is begun; then each strip's bytes go to
    // the staging file as the encoder makes them, and the file is never held whole.
    auto painted = raster_layers(request, ids);
    if (!painted) return tl::unexpected(std::move(painted.error()));
    auto strips = png_strips(request, *painted);
    if (!strips) return tl::unexpected(std::move(strips.error()));
    return write_output_streamed(path, [&](const engine::FileSink& sink) -> TextResult<void> {
        auto done = strips->stream_to(sink);
        if (!done) return text_error(std::move(done.error()));
        return {};
    });
}

}  // namespace brendosta::cli
