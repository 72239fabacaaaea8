#pragma once
// Colour forms of glyphs: COLR/CPAL layer stacks, cached per face, and the resampling of RGBA pictures.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geom/geom.h"
#include "text/font_face.h"

namespace brendosta::text {

inline constexpr std::size_t kColourCacheLimit = 4096;

// The glyph's layers, bottom first; none when the face has no COLR record for it.
std::optional<LayerList> colr_layers(const FontFace& face, std::uint16_t glyph);

inline constexpr std::size_t kBitmapCacheEntries = 8192;
inline constexpr std::size_t kBitmapCacheBytes = 33554432;

// The glyph's picture from the best bitmap strike for `size` pixels per em, scaled to that size
// (at most 512 pixels a side), from sbix, CBLC/CBDT or EBLC/EBDT strikes in that order.
std::optional<std::shared_ptr<const GlyphImage>> bitmap_glyph_image(const FontFace& face, std::uint16_t glyph,
                                                                    const NormCoords& coords, double size);

// Decodes a PNG (each side 1..4096) to premultiplied RGBA; none when it is anything else.
std::optional<std::vector<std::uint8_t>> decode_png_premultiplied(std::span<const std::uint8_t> png,
                                                                  std::uint32_t& width,
                                                                  std::uint32_t& height);

// Box filter when either side shrinks, bilinear when both grow; a short buffer reads as transparent.
std::vector<std::uint8_t> resize_rgba(std::span<const std::uint8_t> pixels, std::uint32_t sw,
                                      std::uint32_t sh, std::uint32_t tw, std::uint32_t th);

// What the renderer needs of one placed glyph.
struct PlacedGlyph {
    SharedFace face;
    std::uint16_t glyph_id = 0;
    NormCoords coords;
    double x = 0, y = 0;
    double font_size = 12;
    geom::Affine transform;
};

struct LayeredGlyph {
    LayerList layers;
};
struct BitmapGlyph {
    std::shared_ptr<const GlyphImage> image;
    geom::Affine transform;  // image pixels -> layout space
};
using ColorGlyphImage = std::variant<LayeredGlyph, BitmapGlyph>;

// The pixel size a bitmap glyph is asked for at a drawing scale: round(scale × font_size) in [1, 512].
double bitmap_pixel_size(double scale, double font_size);

std::optional<ColorGlyphImage> color_glyph_image(const PlacedGlyph& glyph, double scale);

}  // namespace brendosta::text
