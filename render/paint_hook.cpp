#include "render/shaders.h"

namespace brendosta::render {

// Image placement and pattern tiling belong to the image layer of the renderer; an image or pattern
// paint draws nothing until it is there.
std::optional<Shader> image_or_pattern_shader(const model::Paint&, double, double, double,
                                              const model::Document&, double, float) {
    return std::nullopt;
}

}  // namespace brendosta::render
