#pragma once
// Background blur and glass read what lies behind a layer. The backdrop is rebuilt from the canvas being
// drawn and the pending layer canvases above it (flattened as they will be composited), the effects run
// over it, and one pixmap of the layer's size comes back to be placed under the layer's content.

#include <cstdint>
#include <optional>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "render/draw.h"
#include "render/effect_scratch.h"
#include "render/outlines.h"
#include "render/pixmap.h"

namespace brendosta::render {

inline constexpr std::uint32_t kMaxBackdropMargin = 2048;
// How far the layer's backdrop effects read beyond it, in pixels at the scale: 0..kMaxBackdropMargin.
std::uint32_t backdrop_margin(const model::Node& node, double scale);

struct BackdropContext {
    const OutlinePath* outline = nullptr;  // the node effect outline
    double scale = 1;
    const LayerStackEntry* layer_stack = nullptr;
    const model::Node* node = nullptr;
    int x = 0, y = 0;  // the layer pixmap's origin in the parent canvas
    std::uint32_t width = 0, height = 0;
    geom::Affine transform;  // layer units to layer pixmap pixels
    // Where the parent canvas given lies in the one the layer goes onto, when it is a copy of a part of it.
    int canvas_x = 0, canvas_y = 0;
};

std::optional<Pixmap> draw_backdrop_effects(const BackdropContext& context, const Pixmap& parent_canvas);
// The backdrop is left as the last effect that reads it leaves it (a blur blurs it in place).
std::optional<Pixmap> apply_backdrop_effects(const model::Node& node, const OutlinePath& outline,
                                             Pixmap& backdrop, int margin, std::uint32_t width,
                                             std::uint32_t height, const geom::Affine& transform,
                                             double scale);
std::optional<ScratchPixmap> flatten_layer_stack(ScratchPixmap region, int x, int y,
                                                 const LayerStackEntry* entry);
// The source's pixels over the rectangle, transparent where it leaves the source.
std::optional<ScratchPixmap> crop_pixmap(const Pixmap& src, int x, int y, std::uint32_t width,
                                         std::uint32_t height);
// The source placed at (x, y); with a mask, its value for source pixel (sx, sy) is the mask's at
// (sx + mx, sy + my), 0 outside it.
void copy_pixmap_masked(Pixmap& dst, int x, int y, const Pixmap& src, const Mask* mask, int mx, int my);
void multiply_by_mask_alpha(Pixmap& pixels, const Pixmap& mask, bool invert);
bool subtree_reads_backdrop(const model::Document& doc, model::NodeId id);
std::optional<OutlinePath> node_effect_outline(const model::Document& doc, const model::Node& node);

}  // namespace brendosta::render
