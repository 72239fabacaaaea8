#pragma once
// The effect steps of an isolated layer: its processed backdrop under the content, inner shadows over its
// fills, its own-pixel effects, and its drop shadows on the parent canvas before the layer goes there.

#include "geom/geom.h"
#include "model/node.h"
#include "render/draw.h"
#include "render/pixmap.h"

namespace brendosta::render {

// `layer` is the layer's empty pixmap at (x, y) of `dst`, `tl` the layer transform into it. Draws the
// content with its effects and composites the layer onto `dst`.
void draw_layer_with_effects(const DrawContext& c, Pixmap& dst, const model::Node& node,
                             const geom::Affine& tl, int x, int y, Pixmap& layer, int depth);

}  // namespace brendosta::render
