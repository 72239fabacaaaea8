#pragma once
// The effects that rework a layer's own pixels: layer blur, noise grain and texture displacement. Grain
// is laid in cells of the layer's own space, seeded by the layer's id, so it follows the layer's
// transform and repeats exactly from render to render.

#include <cstdint>
#include <optional>

#include "geom/geom.h"
#include "model/effect.h"
#include "model/node.h"
#include "render/pixmap.h"

namespace brendosta::render {

// The well-mixed hash of one grain cell.
std::uint64_t cell_hash(std::uint64_t seed, std::int64_t cx, std::int64_t cy);

// The grain seed of a layer: the low 32 bits of its id.
inline std::uint64_t effect_seed(model::NodeId id) {
    return id & 0xFFFFFFFFu;
}

void blur_effect(Pixmap& p, const model::Blur& blur, double layer_width, double layer_height,
                 const geom::Affine& transform, double scale);
// None when nothing would be drawn.
std::optional<Pixmap> noise_layer(const Pixmap& layer, const model::Noise& noise,
                                  const geom::Affine& transform, std::uint64_t seed);
void noise_effect(Pixmap& layer, const model::Noise& noise, const geom::Affine& transform,
                  std::uint64_t seed);
void texture_effect(Pixmap& layer, const model::Texture& texture, const geom::Affine& transform, double scale,
                    std::uint64_t seed);

// Every visible layer blur, noise and texture of the layer in list order: in place, or on a copy.
void apply_layer_effects_in_place(double scale, Pixmap& layer, const model::Node& node, model::NodeId id,
                                  const geom::Affine& transform);
Pixmap apply_layer_effects(const Pixmap& layer, const model::Node& node, const geom::Affine& transform,
                           double scale, model::NodeId id);

}  // namespace brendosta::render
