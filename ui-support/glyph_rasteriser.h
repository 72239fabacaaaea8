#pragma once
// The interface's glyph rasteriser over FreeType: light hinting, greyscale coverage, advances hinted and
// rounded to whole pixels. Installed into the glyph hooks at start-up; callable from any thread, all
// FreeType use serialised under one process-wide lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ui-support/glyph_hooks.h"

namespace brendosta::ui_support {

// The identity of one face in the caches: where its bytes are, how many, which face, and eight 8-byte
// samples of the bytes (so reused memory holding another font is not mistaken for the first).
struct FontKey {
    std::uintptr_t address = 0;
    std::size_t length = 0;
    std::uint32_t face_index = 0;
    std::array<std::uint8_t, 64> fingerprint{};
    bool operator==(const FontKey&) const = default;
};
FontKey font_key(std::span<const std::uint8_t> font_data, std::uint32_t face_index);

// Sizes share an advance when they fall in one 1/64-pixel step: round(size × 64), halves away from zero,
// held to 0…2³²−1.
std::uint32_t advance_size_step(float size);

struct AdvanceKey {
    FontKey font;
    std::uint16_t glyph = 0;
    std::uint32_t size_step = 0;
    bool operator==(const AdvanceKey&) const = default;
};

// The advance cache is cleared when it reaches this many entries (every UI scale adds its own).
inline constexpr std::size_t kAdvanceCacheLimit = 1000000;

struct PositionedGlyph {
    double x = 0;
    std::uint32_t glyph_id = 0;
    double y = 0;  // pixels, y downward
};

// Coverage of the glyphs drawn into a width × height box whose top-left corner sits at
// (origin_x, origin_y) in the glyphs' pixel space. None for an empty run, an unusable font, a glyph id
// above 65535, a bad size or a box past 2³² bytes.
std::optional<std::vector<std::uint8_t>> render_glyph_run(std::span<const std::uint8_t> font_data,
                                                          std::uint32_t face_index, float size,
                                                          std::span<const PositionedGlyph> glyphs,
                                                          double origin_x, double origin_y,
                                                          std::uint32_t width, std::uint32_t height);

// The hinted advance in whole pixels; none for glyph ids above 65535, sizes that are not finite and
// positive (without touching FreeType), and fonts FreeType cannot read.
std::optional<float> glyph_advance(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                   std::uint32_t glyph_id, float size);

// The two callbacks the hooks hold.
std::optional<std::vector<std::uint8_t>> raster_hook(const GlyphBitmapRequest& request);
std::optional<float> advance_hook(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                  std::uint32_t glyph_id, float size);

// What the caches hold, for tests and measurements.
struct RasteriserCounts {
    std::size_t faces = 0;
    std::size_t advances = 0;
    std::size_t face_loads = 0;  // FreeType face creations, unusable ones included
};
RasteriserCounts rasteriser_counts();

}  // namespace brendosta::ui_support
