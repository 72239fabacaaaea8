#pragma once
// Image fills as rasteriser shaders: where the image lies in the layer's box for each scale mode, which
// reduction level and border to decode it at for the size it is drawn, and the shader that samples the
// decoded (or, at a time above 0, animated) pixels.

#include <cstdint>
#include <optional>

#include "geom/geom.h"
#include "model/document.h"
#include "model/paint.h"
#include "render/raster.h"

namespace brendosta::render {

// Maps image pixels (w × h, each taken as at least 1) into the box.
geom::Affine image_paint_transform(const model::ImagePaint& paint, double image_width, double image_height,
                                   double box_width, double box_height);

struct ImageLevel {
    unsigned level = 0;  // 0..12
    bool padded = false;
    bool operator==(const ImageLevel&) const = default;
};

// The coarsest level not smaller than the drawn size, and whether the image edge lies inside the box
// (then a transparent border lets the pad spread fade it out). None for an image without a size.
std::optional<ImageLevel> choose_image_level(const model::ImagePaint& paint, std::uint32_t image_width,
                                             std::uint32_t image_height, double box_width, double box_height,
                                             double device_scale);

// None when the image cannot be found, decoded or placed. `opacity` is already clamped to 0..1.
std::optional<Shader> image_shader(const model::ImagePaint& paint, double box_width, double box_height,
                                   double device_scale, const model::Document& doc, double time,
                                   float opacity);

}  // namespace brendosta::render
