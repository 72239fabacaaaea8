/*
 * Routes a paint to the image or the pattern shader builder by the kind it holds, handing on box,
 * scale, time and opacity unchanged. Other kinds give none, as pattern_shader also does when its
 * tile cannot be rendered.
 */
#include "render/image_shader.h"
#include "render/pattern_shader.h"
#include "render/shaders.h"

namespace brendosta::render {

std::optional<Shader> image_or_pattern_shader(const model::Paint& paint, double box_width, double box_height,
                                              double device_scale, const model::Document& doc, double time,
                                              float opacity) {
    if (const auto* image = model::paint_if<model::ImagePaint>(&paint.kind))
        return image_shader(*image, box_width, box_height, device_scale, doc, time, opacity);
    if (const auto* pattern = model::paint_if<model::PatternPaint>(&paint.kind))
        return pattern_shader(doc, *pattern, box_width, box_height, device_scale, time, opacity);
    return std::nullopt;
}

}  // namespace brendosta::render
