#include "engine/fig_pattern_tiles.h"

#include "render/codecs/raster_export.h"
#include "render/pattern_shader.h"

namespace brendosta::engine {

namespace {

// Tile pixels per layer unit: sharp on a display of twice the density.
constexpr double kTileDensity = 2;

}  // namespace

format::fig::FigPatternTiles fig_pattern_tiles(const model::Document& doc) {
    return [&doc](const model::PatternPaint& pattern, double width,
                  double height) -> std::optional<format::fig::FigPatternTile> {
        auto tile = render::render_pattern_tile(doc, pattern, width, height, kTileDensity, 0);
        if (!tile || !(tile->fx > 0)) return std::nullopt;
        auto png = render::encode_png(tile->pixmap);
        if (!png) return std::nullopt;
        return format::fig::FigPatternTile{std::move(*png), 1 / tile->fx};
    };
}

}  // namespace brendosta::engine
