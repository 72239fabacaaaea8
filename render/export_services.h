#pragma once
// What the vector writers ask of the renderer when they embed pixels: a layer's backdrop image, noise
// grain over a rendered layer, the silhouettes shadows are drawn from and cut out by, and the decode of
// stored image bytes. Each is a thin name over the drawing code the canvas uses, so an embedded raster
// shows what the canvas shows.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/effect.h"
#include "model/node.h"
#include "render/backdrop_images.h"
#include "render/outlines.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

// What the listed layers paint beneath the layer, with its background blur and glass applied; exactly
// the view's size, or none. With `work`, within what is left of it (render_backdrop_effect_image).
std::optional<Pixmap> render_backdrop_image(const model::Document& doc, std::span<const model::NodeId> roots,
                                            model::NodeId id, const RenderView& view,
                                            const std::optional<geom::Rect>& clip = std::nullopt,
                                            BackdropWork* work = nullptr);

// The grain of one noise effect over the source's opaque pixels; `transform` maps the layer's units to
// the source's pixels. None when nothing would be drawn.
std::optional<Pixmap> noise_overlay_image(const Pixmap& source, const model::Noise& noise,
                                          const geom::Affine& transform, std::uint32_t seed);

// The layer's outlines a spread shadow grows from (a fill that is visible with opacity above 0).
std::optional<std::vector<OutlinePath>> node_silhouette_paths(const model::Document& doc,
                                                              const model::Node& node);
// The outlines a drop shadow is cut out behind; none when no shadow is cut or outlines cannot say what
// the layer paints.
std::optional<std::vector<OutlinePath>> shadow_knockout_paths(const model::Document& doc,
                                                              const model::Node& node);

// PNG, JPEG, GIF, WebP, TIFF or BMP bytes to a premultiplied pixmap within the decoder's limits.
std::optional<Pixmap> decode_image_bytes(std::span<const std::uint8_t> bytes);

}  // namespace brendosta::render
