/*
 * Renders one period of a pattern into a pixmap and wraps it in a repeating shader. pattern_shader
 * takes the tile from render_pattern_tile and maps its pixels back to layer units by the inverse
 * of the tile's scale. Drawing the source can lead back here through another pattern fill, so a
 * per-thread counter, held by a guard while a tile is drawn, bounds the recursion.
 */
#include "render/pattern_shader.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/tree.h"
#include "render/draw.h"

namespace brendosta::render {

namespace {

thread_local int pattern_nesting = 0;

struct NestingGuard {
    NestingGuard() { ++pattern_nesting; }
    ~NestingGuard() { --pattern_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// The negated test sends NaN to 1 too, and the cap keeps the cast in range: 99.2 gives 100, 5000
// gives 2048.
std::uint32_t tile_side(double v) {
    const double c = std::ceil(v);
    if (!(c >= 1)) return 1;
    return std::uint32_t(std::min(c, double(kMaxPatternTileSide)));
}

}  // namespace

std::optional<PatternTile> render_pattern_tile(const model::Document& doc, const model::PatternPaint& pattern,
                                               double box_width, double box_height, double device_scale,
                                               double time) {
    const model::NodeRecord source = model::node_by_id(doc, pattern.source);
    if (!source || model::is_kind<model::Page>(source->kind)) return std::nullopt;
    auto layout = model::pattern_tile_layout(pattern, source->width, source->height, box_width, box_height);
    if (!layout) return std::nullopt;
    const double cw = layout->cell_width, ch = layout->cell_height;
    const double ds = std::isfinite(device_scale) && device_scale > 0 ? device_scale : 1.0;
    // Very large cells lower the pixel density instead of making a larger tile.
    const double s = std::min(ds, double(kMaxPatternTileSide) / std::max(cw, ch));
    const std::uint32_t tw = tile_side(cw * s), th = tile_side(ch * s);
    // Tested before the guard counts this call, so a third tile in progress is the first refused.
    if (pattern_nesting >= kMaxPatternNesting) return std::nullopt;
    const NestingGuard nesting;

    PatternTile tile;
    tile.pixmap = Pixmap(tw, th);
    if (!tile.pixmap.valid()) return std::nullopt;
    // Taken from the rounded side rather than from s, so the pixmap spans exactly one period: a
    // 10.5-unit cell at s = 1 has 11 pixels and fx = 11 / 10.5.
    tile.fx = tw / cw;
    tile.fy = th / ch;
    const double k = layout->scale;
    const geom::Affine place = geom::Affine::scale(tile.fx * k, tile.fy * k);
    for (const geom::Vec2& offset : layout->offsets) {
        DrawCaches caches;
        PixelBudget budget;
        DrawContext c;
        c.document = &doc;
        c.caches = &caches;
        c.budget = &budget;
        c.time = time;
        c.scale = std::max(tile.fx, tile.fy) * k;
        // Applied right to left: the inverse cancels the source's own transform, then place scales
        // it. The offset is scaled by fx and fy but not by k.
        const geom::Affine parent = geom::Affine::translate(offset.x * tile.fx, offset.y * tile.fy) * place *
                                    source->transform.inverse();
        draw_node(c, tile.pixmap, *source, parent, 0);
    }
    tile.layout = std::move(*layout);
    return tile;
}

std::optional<Shader> pattern_shader(const model::Document& doc, const model::PatternPaint& pattern,
                                     double box_width, double box_height, double device_scale, double time,
                                     float opacity) {
    auto tile = render_pattern_tile(doc, pattern, box_width, box_height, device_scale, time);
    if (!tile) return std::nullopt;
    PatternShader s;
    s.transform = geom::Affine::translate(tile->layout.origin.x, tile->layout.origin.y) *
                  geom::Affine::scale(1 / tile->fx, 1 / tile->fy);
    s.pixmap = std::make_shared<const Pixmap>(std::move(tile->pixmap));
    s.spread = Spread::repeat;
    s.sampling = Sampling::bilinear;
    s.opacity = opacity;
    return s;
}

}  // namespace brendosta::render
