#pragma once
// The effect steps of an isolated layer: its processed backdrop under the content, inner shadows over its
// fills, its own-pixel effects, and its drop shadows on the parent canvas before the layer goes there.

#include "geom/geom.h"
#include "model/node.h"
#include "render/draw.h"
#include "render/pixmap.h"
#include "render/shadows.h"

namespace brendosta::render {

// What the tiles of a layer that reads its backdrop (or holds layers that do) read instead of the parent
// canvas, which the tiles before them drew over: copies of its part at (x, y), as it was before the layer
// and with every tile's drop shadows on it (the same copy where nothing reads the first after the shadows).
struct TileBackdrop {
    Pixmap* before = nullptr;
    Pixmap* shadowed = nullptr;
    int x = 0, y = 0;
    // The first of two passes over the tiles, for a layer whose backdrop shows its own drop shadows: only
    // the shadows go onto the canvas. The second draws the layer without them.
    bool shadows_only = false;
};

// Whether the layer's drop shadows go onto the canvas before its backdrop is read.
bool backdrop_shows_drop_shadows(const model::Node& node);

// `layer` is the layer's empty pixmap at (x, y) of `dst`, `tl` the layer transform into it. Draws the
// content with its effects and composites the layer onto `dst`; with `kept` (in `dst`'s pixels), only what
// falls there, the layer pixmap being one tile of a layer too large for one.
void draw_layer_with_effects(const DrawContext& c, Pixmap& dst, const model::Node& node,
                             const geom::Affine& tl, int x, int y, Pixmap& layer, int depth,
                             const std::optional<PixelArea>& kept = std::nullopt,
                             const TileBackdrop* tiles = nullptr);

}  // namespace brendosta::render
