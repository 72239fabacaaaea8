#pragma once
// Drop and inner shadows, and the coverage silhouettes they are cut from. A shadow comes either from
// geometry (the layer's outlines filled, the spread stroked around them) or from the layer's rendered
// pixels (the spread as a dilation or erosion of the alpha). Every result is a pixmap aligned with the
// layer pixmap it belongs to.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/effect.h"
#include "model/node.h"
#include "render/effect_scratch.h"
#include "render/outlines.h"
#include "render/pixmap.h"

namespace brendosta::render {

// The spread outline cache is emptied when an insertion finds this many entries.
inline constexpr std::size_t kSpreadCacheLimit = 1025;
// The widest dilation or erosion of rendered alpha, in pixels.
inline constexpr int kMaxSpreadPixels = 400;

// White coverage (r = g = b = a) of the outlines under the transform, grown (spread > 0) or shrunk by the
// spread in layer units; none for an empty or oversized pixmap.
std::optional<ScratchPixmap> node_silhouette(std::span<const OutlinePath> outlines, double spread,
                                             const geom::Affine& transform, std::uint32_t width,
                                             std::uint32_t height);

// The layer's shape for shadows: its fill outline (when a paint passes the test) and its stroke outline;
// none when outlines cannot describe what the layer paints.
std::optional<std::vector<OutlinePath>> shadow_outlines(const model::Document& doc, const model::Node& node,
                                                        const std::function<bool(const model::Paint&)>& test);
std::optional<std::vector<OutlinePath>> spread_outlines(const model::Document& doc, const model::Node& node);
std::optional<std::vector<OutlinePath>> knockout_outlines(const model::Document& doc,
                                                          const model::Node& node);

// Dilates (n > 0) or erodes (n < 0) the alpha by |n| pixels (at most 400) with a square window; the
// result is white coverage.
void spread_alpha(Pixmap& p, int n);

// A part of the source's pixel area: [x0, x1) × [y0, y1).
struct PixelArea {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ShadowContext {
    std::optional<std::vector<OutlinePath>> spread_outlines;
    std::optional<ScratchPixmap> knockout;
    const Pixmap* source = nullptr;  // the layer's pixels after its own effects
    geom::Affine transform;
    double scale = 1;
};

// A shadow's pixels and where they go in the source's area.
struct PlacedShadow {
    Pixmap pixmap;
    std::uint32_t x = 0, y = 0;
};

ShadowContext prepare_shadow_context(const model::Document& doc, const model::Node& node,
                                     const Pixmap& source, const geom::Affine& transform, double scale);
// A pixmap of the source's size, or none.
std::optional<Pixmap> drop_shadow_effect(const ShadowContext& context, const model::Shadow& shadow);
// The shadow over `shown` (the part of the source's area where it meets the canvas; none: all of it) and
// the blur's reach around it: the same pixels as drop_shadow_effect's there, for the blur's work over that
// part rather than the whole source.
std::optional<PlacedShadow> drop_shadow_shown(const ShadowContext& context, const model::Shadow& shadow,
                                              const std::optional<PixelArea>& shown);

std::optional<Pixmap> inner_shadow_effect(const OutlinePath& outline, std::uint32_t width,
                                          std::uint32_t height, const geom::Affine& transform, double scale,
                                          const model::Shadow& shadow);
std::optional<Pixmap> inner_shadow_from_pixels(const Pixmap& layer, double scale,
                                               const model::Shadow& shadow);
std::optional<Pixmap> inner_shadow_layer(Pixmap& mask, int margin, const Pixmap& clip, double scale,
                                         const model::Shadow& shadow);
void draw_inner_shadows(Pixmap& target, const model::Node& node, const OutlinePath* outline,
                        std::uint32_t width, std::uint32_t height, const geom::Affine& transform,
                        double scale);

std::size_t spread_outline_cache_size();
void clear_spread_outline_cache();

}  // namespace brendosta::render
