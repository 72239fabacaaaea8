#pragma once
// What the vector writers need to embed a layer's background blur or glass as a raster image: whether
// the layer has such an effect, where its outline lies on the page, the snapshot of everything painted
// before it, and the finished image of its backdrop effects over that snapshot.

#include <optional>
#include <span>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

bool has_blur_or_glass(const model::Node& node);
std::optional<geom::Rect> node_geometry_bounds(const model::Document& doc, model::NodeId id);
// Hides the layer and everything painted after it within the roots (strokes of its ancestors too).
void conceal_node_and_above(model::Document& doc, model::NodeId id, std::span<const model::NodeId> roots);
Pixmap render_node_backdrop(const model::Document& doc, std::span<const model::NodeId> roots,
                            model::NodeId id, const RenderView& view);
// What the backdrop renders of one export may still do, in pixels of work: the backdrop, the pixmaps of
// the layers drawn into it and of their effects, the area each of those layers covers, and the backdrop
// effects. Each render takes what it used; one that runs out gives no image, nor does any after it.
struct BackdropWork {
    std::uint64_t pixels_left = 0;
    bool exhausted = false;
};
// The work the vector writers allow the backdrops of one export: each backdrop draws the layers beneath
// it again, so without a bound the work grows with the square of the blurred layers. A full-HD frame under
// one full-size blur takes about 67 million; this leaves room for many such, and stops a pile of
// hundreds after some seconds.
inline constexpr std::uint64_t kExportBackdropWorkPixels = std::uint64_t{1} << 30;
// Exactly the view's size; none for a missing layer or outline, a view side of 0 or above 16384, effects
// that give nothing, or work run out.
std::optional<Pixmap> render_backdrop_effect_image(const model::Document& doc,
                                                   std::span<const model::NodeId> roots, model::NodeId id,
                                                   const RenderView& view,
                                                   const std::optional<geom::Rect>& clip = std::nullopt,
                                                   BackdropWork* work = nullptr);

// rasterize_node (effects kept) within what is left of `work`, which it takes what it used from; none,
// with the work marked exhausted, when it runs out.
std::optional<Pixmap> rasterize_node_within(const model::Document& doc, model::NodeId id,
                                            const RenderView& view, BackdropWork& work);

}  // namespace brendosta::render
