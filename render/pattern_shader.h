#pragma once
// Pattern fills: one period of the tiling of a source layer rendered into a tile pixmap, and the
// repeating shader that lays the tile over the painted layer's box.

#include <cstdint>
#include <optional>

#include "model/document.h"
#include "model/paint.h"
#include "render/pixmap.h"
#include "render/raster.h"

namespace brendosta::render {

inline constexpr std::uint32_t kMaxPatternTileSide = 2048;
// Tiles being rendered on one thread at once; a deeper one (a pattern reaching itself) draws nothing.
inline constexpr int kMaxPatternNesting = 2;

struct PatternTile {
    Pixmap pixmap;
    model::PatternTileLayout layout;
    double fx = 1;  // tile pixels per layer unit
    double fy = 1;
};

// None for a missing or page source, a degenerate layout, or a nesting too deep.
std::optional<PatternTile> render_pattern_tile(const model::Document& doc, const model::PatternPaint& pattern,
                                               double box_width, double box_height, double device_scale,
                                               double time);

std::optional<Shader> pattern_shader(const model::Document& doc, const model::PatternPaint& pattern,
                                     double box_width, double box_height, double device_scale, double time,
                                     float opacity);

}  // namespace brendosta::render
