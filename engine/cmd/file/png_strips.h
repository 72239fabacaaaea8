#pragma once
// A PNG of layers drawn a strip of rows at a time (render::RegionRows) and encoded as the rows come: a
// tall image is never held whole, and the file need not be either. The same bytes as drawing the whole
// region and encoding it at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "engine/errors.h"
#include "engine/file_access.h"
#include "geom/geom.h"
#include "model/document.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace brendosta::engine {

// render::export_png_rows into a file being written: the image's rows from the top down, the file's
// bytes to the sink as they are made.
tl::expected<void, std::string> stream_png_rows(const FileSink& sink, std::uint32_t width,
                                                std::uint32_t height, const render::PremultipliedRows& rows,
                                                bool display_p3);

class PngStrips {
  public:
    // None where render::render_region would refuse the area at the scale (checked before any file is
    // begun). The document must outlive the strips.
    static std::optional<PngStrips> make(const model::Document& doc, std::span<const model::NodeId> layers,
                                         const geom::Rect& area, double scale);
    // The page's image in the view, its background and every layer (render::RegionRows::page).
    static PngStrips page(const model::Document& doc, model::NodeId page, const render::RenderView& view);
    std::uint32_t width() const { return rows_.width(); }
    std::uint32_t height() const { return rows_.height(); }
    // The file's bytes to `out` as the encoder makes them; `out` answers false to stop it. The encoder's
    // error text.
    tl::expected<void, std::string> encode(const std::function<bool(std::span<const std::uint8_t>)>& out);
    // The whole file in memory, with room reserved for it once (never the image).
    tl::expected<std::string, std::string> bytes();
    // encode() into a file being written, the laid-out texts' shaped paragraphs given back first.
    tl::expected<void, std::string> stream_to(const FileSink& sink);
    // stream_to() through the staging write (engine::write_file_streamed_checked, its errors); the size of
    // the file written.
    EngineResult<std::uint64_t> write(std::string_view path);

  private:
    PngStrips(const model::Document& doc, std::vector<model::NodeId> layers, render::RegionRows rows);
    const model::Document* doc_;
    std::vector<model::NodeId> layers_;
    render::RegionRows rows_;
};

}  // namespace brendosta::engine
