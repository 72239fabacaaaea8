#pragma once
// One paint as a rasteriser shader for a layer's box, and the compositing of finished layer pixmaps with
// the document's blend modes.

#include <optional>

#include "model/document.h"
#include "model/paint.h"
#include "render/raster.h"

namespace brendosta::render {

// None when the paint draws nothing. `device_scale`: device pixels per layer unit.
std::optional<Shader> paint_shader(const model::Paint& paint, double box_width, double box_height,
                                   double device_scale, const model::Document& doc, double time = 0);

// The shader of an image or pattern paint (`opacity` already clamped to 0..1).
std::optional<Shader> image_or_pattern_shader(const model::Paint& paint, double box_width, double box_height,
                                              double device_scale, const model::Document& doc, double time,
                                              float opacity);

// The source drawn whole at an integer offset with the opacity and the document blend mode.
void composite_pixmap(Pixmap& dst, int x, int y, const Pixmap& src, float opacity, model::BlendMode blend);

}  // namespace brendosta::render
