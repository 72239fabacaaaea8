// Pages and layers to PNG, JPEG and WebP bytes: drawn by the renderer and labelled with the document's
// colour profile by the raster exporter.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/files.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "text/layout_cache.h"
#include "text/paragraph_layout.h"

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

TextResult<render::Pixmap> render_page_image(const model::Document& doc, NodeId page, double scale) {
    auto size = render_size_for(doc, page, scale);
    if (!size) return text_error(std::move(size.error()));
    auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return text_error("the page is empty: nothing to render");
    const render::RenderView view{bounds->x0, bounds->y0, size->scale, size->width, size->height};
    render::Pixmap pixmap = render::render_scene(doc, page, view, render::RenderOptions{});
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
TextResult<render::RegionRows> png_rows(const LayerExport& request, const render::PaintedLayers& painted) {
    auto rows = render::RegionRows::make(*request.document, painted.ids, painted.area, request.scale);
    if (!rows) return tl::unexpected(too_large().error());
    return std::move(*rows);
}

TextResult<void> encode_png_rows(render::RegionRows& rows, const model::Document& doc,
                                 const std::function<bool(std::span<const std::uint8_t>)>& out) {
    auto done = render::export_png_rows(
        out, rows.width(), rows.height(), [&](std::uint32_t y) { return rows.row(y); },
        doc.color_profile == model::ColorProfile::displayP3);
    if (!done) return text_error(std::move(done.error()));
    return {};
}

// Every strip draws the texts from their kept layouts; the shaped paragraphs kept beside them serve only
// a layout at another width, which an export never asks for, so they go once the layouts are made (the
// visible texts' here; one the drawing still lays out is shaped again and kept again).
void release_shaped_paragraphs(const model::Document& doc, std::span<const NodeId> ids) {
    bool any = false;
    for (NodeId top : ids) {
        // Pre-order: a hidden layer's descendants come after it, and are hidden with it.
        std::unordered_set<NodeId> hidden;
        for (NodeId id : model::node_and_descendants(doc, top)) {
            const model::Node* n = doc.nodes.find(id);
            if (!n) continue;
            if (!n->visible || (id != top && n->parent && hidden.contains(*n->parent))) {
                hidden.insert(id);
                continue;
            }
            if (std::holds_alternative<model::Text>(n->kind)) {
                (void)text::layout_node_text(*n);
                any = true;
            }
        }
    }
    if (any) text::clear_paragraph_cache();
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
        auto rows = png_rows(request, *painted);
        if (!rows) return tl::unexpected(std::move(rows.error()));
        // Room for the file at its largest (zlib's bound over the filtered rows), up to a cap: the pages a
        // small file leaves unused are never touched, and the file is not copied as it grows.
        std::string bytes;
        const std::uint64_t filtered = std::uint64_t{rows->height()} * (std::uint64_t{rows->width()} * 4 + 1);
        bytes.reserve(std::min<std::uint64_t>(filtered + filtered / 1000 + 4096, std::uint64_t{256} << 20));
        auto done = encode_png_rows(*rows, doc, [&](std::span<const std::uint8_t> made) {
            bytes.append(made.begin(), made.end());
            return true;
        });
        if (!done) return tl::unexpected(std::move(done.error()));
        return bytes;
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
    auto rows = png_rows(request, *painted);
    if (!rows) return tl::unexpected(std::move(rows.error()));
    release_shaped_paragraphs(*request.document, painted->ids);
    return write_output_streamed(path, [&](const engine::FileSink& sink) {
        return encode_png_rows(*rows, *request.document, [&](std::span<const std::uint8_t> made) {
            return sink(std::string_view(reinterpret_cast<const char*>(made.data()), made.size()));
        });
    });
}

}  // namespace brendosta::cli
