#pragma once
// The glass effect: the backdrop behind a layer frosted, bent inwards near the layer's edges like a
// bevelled lens, split slightly into colour fringes and lit along the edges that face the light. The
// bevel comes from an exact Euclidean distance field of the layer's silhouette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/effect.h"
#include "render/outlines.h"
#include "render/pixmap.h"

namespace brendosta::render {

// The sanitised parameters and what follows from them at one render scale.
struct GlassGeometry {
    double theta = 0;        // light angle, radians
    double intensity = 0;    // I
    double refraction = 0;   // Rf
    double dispersion = 0;   // J
    double frost = 0;        // deviation of the frost, layer units
    double splay = 0;        // S
    double depth_px = 1;     // Dp
    double falloff = 1;      // Uf
    double light_reach = 0;  // Kl
    std::uint32_t band = 0;
    int smoothing = 1;  // r
    std::uint32_t pad = 0;
};
GlassGeometry glass_geometry(const model::Glass& glass, double scale);

// `backdrop` is larger than the result by `margin` pixels on every side; `transform` maps the layer's
// coordinates to the result's pixels. None when the silhouette cannot be made or the size is unusable.
std::optional<Pixmap> glass_effect(const model::Glass& glass, const OutlinePath& outline,
                                   const Pixmap& backdrop, std::uint32_t margin, std::uint32_t width,
                                   std::uint32_t height, const geom::Affine& transform, double scale);

// Per pixel of the mask, the distance in pixels to the nearest pixel outside the shape (alpha below 128),
// less half a pixel; 0 outside. Computed over the box of the covered pixels only.
std::vector<float> distance_field(const Pixmap& mask);

// The squared-distance transform of one line (lower envelope of parabolas); the work arrays hold n, n
// and n + 1 entries. Does nothing when they are shorter.
void distance_transform_1d(std::span<const float> f, std::size_t n, std::span<float> d,
                           std::span<std::int32_t> v, std::span<double> z);

// Bilinear sample with pixel centres at +0.5; taps outside the pixmap are transparent.
std::array<float, 4> sample_bilinear(const Pixmap& p, double x, double y);

}  // namespace brendosta::render
