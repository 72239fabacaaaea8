#pragma once
// The effect steps of an isolated layer: its processed backdrop under the content, inner shadows over its
// fills, its own-pixel effects, and its drop shadows on the parent canvas before the layer goes there.

#include "geom/geom.h"
#include "model/node.h"
#include "render/draw.h"
#include "render/pixmap.h"
#include "render/shadows.h"

namespace brendosta::render {

// `layer` is the layer's empty pixmap at (x, y) of `dst`, `tl` the layer transform into it. Draws the
// content with its effects and composites the layer onto `dst`; with `kept` (in `dst`'s pixels), only what
// falls there, the layer pixmap being one tile of a layer too large for one.
void draw_layer_with_effects(const DrawContext& c, Pixmap& dst, const model::Node& node,
                             const geom::Affine& tl, int x, int y, Pixmap& layer, int depth,
                             const std::optional<PixelArea>& kept = std::nullopt);

}  // namespace brendosta::render
