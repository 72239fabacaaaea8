#pragma once
// Encoded image bytes to premultiplied pixmaps in the working colour profile, at full size or reduced by
// a power of two, and the pixel steps the image cache applies on top (filters, borders, reductions).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/paint.h"
#include "render/codecs/embedded_profile.h"
#include "render/codecs/image_decoder.h"
#include "render/pixmap.h"

namespace brendosta::render {

struct DecodedImage {
    Pixmap pixmap;
    bool untagged = false;  // no usable profile: the pixels are taken as sRGB
};

// The decoder limits of every image decode: 16,384 per side, 512 MiB.
DecodeLimits image_decode_limits();

// The image at full size (level 0) or reduced by 2^level; none on any failure.
std::optional<DecodedImage> decode_full_image(std::span<const std::uint8_t> bytes, bool wide_gamut);
std::optional<DecodedImage> decode_reduced_image(std::span<const std::uint8_t> bytes, bool wide_gamut,
                                                 unsigned level);

// Straight RGBA in the working profile (Display P3 when wide, else sRGB); none when the profile does not
// apply (a grey profile on a colour image) or the transform cannot be built.
std::optional<std::vector<std::uint8_t>> convert_with_embedded_profile(const EmbeddedProfile& profile,
                                                                       const Raster& image, bool wide_gamut);

// (c × a + 127) / 255 per colour channel; sides outside 1..16,384 give none; a short buffer leaves the
// rest transparent.
std::optional<Pixmap> premultiply_to_pixmap(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height);

// Exposure, contrast, saturation, temperature, tint, highlights and shadows, in place.
void apply_image_filters(Pixmap& pixmap, const model::ImageFilters& filters);

// Two pixels wider and taller, the image at (1, 1) inside a transparent border.
std::optional<Pixmap> pad_pixmap(const Pixmap& pixmap);
// The inner rectangle of a padded pixmap; none when it has no inner pixels.
std::optional<Pixmap> unpad_pixmap(const Pixmap& pixmap);

// Straight pixels in their own layout, blocks of 2^level, alpha-weighted colour; the layout is kept.
Raster box_reduce_raster(const Raster& image, unsigned level);
// Premultiplied pixels, blocks of 2^level, every channel the rounded mean.
Pixmap box_reduce_pixmap(const Pixmap& pixmap, unsigned level);

}  // namespace brendosta::render
