#pragma once
// A rendered pixmap to the bytes of a PNG, JPEG or WebP file, labelled with the document's colour
// profile; and the straight-alpha pixels that the PDF writer and the clipboard take.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "model/colour_profile.h"
#include "model/export_settings.h"
#include "render/pixmap.h"

namespace brendosta::render {

// Straight-alpha RGBA: a = 0 gives (0, 0, 0, 0), otherwise min(255, (c·255 + ⌊a/2⌋) / a).
std::vector<std::uint8_t> unpremultiply_pixels(const Pixmap& pixmap);

// Straight RGBA composited onto opaque white, three bytes a pixel.
std::vector<std::uint8_t> composite_on_white(std::span<const std::uint8_t> rgba);

// Straight pixels, adaptive filtering, fast compression, the profile as iCCP when given.
tl::expected<std::vector<std::uint8_t>, std::string> encode_png(
    const Pixmap& pixmap, std::optional<std::span<const std::uint8_t>> icc = std::nullopt);

// The chunk (length, type, data, CRC-32) right after IHDR; bytes that do not start with a signature and
// IHDR are returned unchanged.
std::vector<std::uint8_t> insert_png_chunk(std::span<const std::uint8_t> png, const std::array<char, 4>& type,
                                           std::span<const std::uint8_t> data);

// PNG (with a cICP chunk for Display P3, an sRGB chunk otherwise), JPEG at quality 90 on white, or
// lossless WebP; Display P3 output embeds the Display P3 profile. Vector formats are refused.
tl::expected<std::vector<std::uint8_t>, std::string> export_raster(const Pixmap& pixmap,
                                                                   model::ExportFormat format,
                                                                   bool display_p3);

// Row y of a premultiplied image, asked for from the top down.
using PremultipliedRows = std::function<const std::uint8_t*(std::uint32_t y)>;
// export_raster's PNG of an image given a row at a time, its bytes given to `out` as they are made: neither
// the image nor the file is held whole. `out` answers false to stop the encoder (its output failed).
tl::expected<void, std::string> export_png_rows(const std::function<bool(std::span<const std::uint8_t>)>& out,
                                                std::uint32_t width, std::uint32_t height,
                                                const PremultipliedRows& rows, bool display_p3);

// What `export_raster` would refuse for an output of this size, known before anything is drawn; none
// when the size can be encoded.
std::optional<std::string> export_size_error(model::ExportFormat format, std::uint32_t width,
                                             std::uint32_t height);

// In place, from the given profile to sRGB (nothing to do for sRGB).
void convert_pixmap_to_srgb(Pixmap& pixmap, model::ColorProfile profile);

}  // namespace brendosta::render
