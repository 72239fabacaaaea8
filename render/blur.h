#pragma once
// The Gaussian blur every blurred effect uses: three successive box blurs per axis by running sums, so
// the cost does not depend on the deviation; and the progressive blur, which blends a few uniform blur
// levels by a per-pixel deviation.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "render/pixmap.h"

namespace brendosta::render {

// Deviations at or below this leave the pixels as they are.
inline constexpr double kMinBlurSigma = 0.3;
inline constexpr double kMaxBlurSigma = 1000000;

// The three box sizes (odd, at least 1) that approximate the deviation; none when nothing is blurred.
std::optional<std::array<std::uint32_t, 3>> gaussian_box_sizes(double sigma);

// How far the blur of a pixel reaches: the sum of its three box radii (0 when nothing is blurred).
std::uint32_t gaussian_blur_extent(double sigma);

// Blurs in place; deviations that are not finite or at most 0.3 do nothing.
void gaussian_blur(Pixmap& p, double sigma);
// As gaussian_blur, right only within [x0, x1) × [y0, y1): the rest is left half blurred.
void gaussian_blur_within(Pixmap& p, double sigma, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                          std::uint32_t y1);

// One horizontal box pass of radius r over width x height pixels (4 bytes each), src to dst (distinct
// buffers). Pixels past the edges count as transparent; sums are divided by 2r + 1, truncating.
void box_blur_rows(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, std::uint32_t height,
                   std::uint32_t r);

// The blur levels a progressive blur between the two deviations uses, ascending (at most 8).
std::vector<double> progressive_levels(double sigma_a, double sigma_b);

// The deviation runs linearly from sigma_start at `start` to sigma_end at `end` (pixels), constant
// beyond the two points.
void progressive_blur(Pixmap& p, double sigma_start, double sigma_end, geom::Point start, geom::Point end);

}  // namespace brendosta::render
