#include "engine/cmd/file/png_strips.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/gcc_warnings.h"
#include "model/colour_profile.h"
#include "model/tree.h"
#include "text/layout_cache.h"
#include "text/paragraph_layout.h"

namespace brendosta::engine {
namespace {

// Every strip draws the texts from their kept layouts; the shaped paragraphs kept beside them serve only
// a layout at another width, which an export never asks for, so they go once the layouts are made (the
// visible texts' here; one the drawing still lays out is shaped again and kept again).
void release_shaped_paragraphs(const model::Document& doc, std::span<const model::NodeId> ids) {
    bool any = false;
    for (model::NodeId top : ids) {
        // Pre-order: a hidden layer's descendants come after it, and are hidden with it.
        std::unordered_set<model::NodeId> hidden;
        for (model::NodeId id : model::node_and_descendants(doc, top)) {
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

tl::expected<void, std::string> stream_png_rows(const FileSink& sink, std::uint32_t width,
                                                std::uint32_t height, const render::PremultipliedRows& rows,
                                                bool display_p3) {
    return render::export_png_rows(
        [&](std::span<const std::uint8_t> made) {
            return sink(std::string_view(reinterpret_cast<const char*>(made.data()), made.size()));
        },
        width, height, rows, display_p3);
}

PngStrips::PngStrips(const model::Document& doc, std::vector<model::NodeId> layers, render::RegionRows rows)
    : doc_(&doc), layers_(std::move(layers)), rows_(std::move(rows)) {}

std::optional<PngStrips> PngStrips::make(const model::Document& doc, std::span<const model::NodeId> layers,
                                         const geom::Rect& area, double scale) {
    auto rows = render::RegionRows::make(doc, layers, area, scale);
    if (!rows) return std::nullopt;
    return PngStrips(doc, std::vector<model::NodeId>(layers.begin(), layers.end()), std::move(*rows));
}

PngStrips PngStrips::page(const model::Document& doc, model::NodeId page, const render::RenderView& view) {
    const model::Node* n = doc.nodes.find(page);
    return PngStrips(doc, n ? n->children.to_vector() : std::vector<model::NodeId>{},
                     render::RegionRows::page(doc, page, view));
}

tl::expected<void, std::string> PngStrips::encode(
    const std::function<bool(std::span<const std::uint8_t>)>& out) {
    return render::export_png_rows(
        out, rows_.width(), rows_.height(), [&](std::uint32_t y) { return rows_.row(y); },
        doc_->color_profile == model::ColorProfile::displayP3);
}

tl::expected<std::string, std::string> PngStrips::bytes() {
    // Room for the file at its largest (zlib's bound over the filtered rows), up to a cap: the pages a
    // small file leaves unused are never touched, and the file is not copied as it grows.
    std::string file;
    const std::uint64_t filtered = std::uint64_t{height()} * (std::uint64_t{width()} * 4 + 1);
    file.reserve(std::min<std::uint64_t>(filtered + filtered / 1000 + 4096, std::uint64_t{256} << 20));
    auto done = encode([&](std::span<const std::uint8_t> made) {
        file.append(made.begin(), made.end());
        return true;
    });
    if (!done) return tl::unexpected(std::move(done.error()));
    return file;
}

tl::expected<void, std::string> PngStrips::stream_to(const FileSink& sink) {
    release_shaped_paragraphs(*doc_, layers_);
    return stream_png_rows(
        sink, rows_.width(), rows_.height(), [&](std::uint32_t y) { return rows_.row(y); },
        doc_->color_profile == model::ColorProfile::displayP3);
}

// g++ 12: the error of an inlined expected taken for unset.
PELTO_GCC12_QUIET_UNSET
EngineResult<std::uint64_t> PngStrips::write(std::string_view path) {
    std::uint64_t size = 0;
    auto written = write_file_streamed_checked(path, [&](const FileSink& sink) {
        return stream_to([&](std::string_view bytes) {
            size += bytes.size();
            return sink(bytes);
        });
    });
    if (!written) return tl::unexpected(std::move(written.error()));
    return size;
}
PELTO_GCC12_END

}  // namespace brendosta::engine
