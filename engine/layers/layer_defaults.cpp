/*
 * Builds a section from the model's defaults, then overrides its fill, stroke and corners.
 */
#include "engine/layers/layer_defaults.h"

#include "model/paint.h"

namespace brendosta::engine {

model::Node new_section_node(model::NodeId id, std::string name, double width, double height) {
    model::Node n = model::new_node(id, model::Section{}, std::move(name), width, height);
    // Colour channels run from 0 to 1, so 230 becomes about 0.902.
    constexpr float grey = 230.0f / 255.0f;
    n.fills = {model::paint_solid(model::Color{1, 1, 1, 1})};
    n.strokes = {model::paint_solid(model::Color{grey, grey, grey, 1})};
    n.corners.radii = {2, 2, 2, 2};
    return n;
}

}  // namespace brendosta::engine
