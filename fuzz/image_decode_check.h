/*
 * Takes one input through the whole path from raw bytes to premultiplied pixels, checking each
 * stage's size against the one before. Bytes that look like another format are left alone, which
 * keeps a target on its own decoder. Failing to open or to decode is an accepted outcome; only a
 * success with wrong results fails.
 */
#pragma once
// The shared oracle of the image decoder targets: bytes of one format open under small limits, their
// profile and pixels read; whatever decodes has the size its header declared, and nothing over the
// limits is decoded.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "render/codecs/embedded_profile.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/image_decoder.h"

namespace brendosta::fuzz {

inline void check_image_decode(const std::uint8_t* data, std::size_t size, render::ImageFormat format) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (render::guess_image_format(bytes) != format) return;
    // The sides are the tighter bound: 2048 by 2048 at four bytes a pixel is 16 MiB, half of the
    // 32 MiB allowed.
    const render::DecodeLimits limits{2048, 2048, 32u << 20};
    auto decoder = render::ImageDecoder::open(bytes, limits);
    if (!decoder) return;
    FUZZ_CHECK(decoder->width() >= 1 && decoder->width() <= 2048, "an opened image is within the side limit");
    FUZZ_CHECK(decoder->height() >= 1 && decoder->height() <= 2048,
               "an opened image is within the side limit");
    // Widening the first factor makes the whole product 64-bit, so it can't wrap and slip under
    // the limit.
    FUZZ_CHECK(std::uint64_t{decoder->width()} * decoder->height() * 4 <= limits.max_alloc,
               "an opened image is within the memory limit");
    (void)decoder->icc_profile();
    (void)render::read_embedded_profile(bytes, *decoder);
    for (unsigned hint : {0u, 2u}) {
        auto raster = decoder->decode(hint);
        if (!raster) continue;
        const std::uint32_t w = render::reduced_side(decoder->width(), hint);
        const std::uint32_t h = render::reduced_side(decoder->height(), hint);
        // A decoder may ignore the hint and return full size, but both sides must agree: one full
        // and one reduced side fails.
        const bool full = raster->width == decoder->width() && raster->height == decoder->height();
        FUZZ_CHECK(full || (raster->width == w && raster->height == h), "pixels come at the declared size");
        FUZZ_CHECK(raster->data.size() ==
                       std::size_t{raster->width} * raster->height * render::layout_channels(raster->layout),
                   "the pixel buffer matches the size and layout");
        const auto reduced = render::box_reduce_raster(*raster, 1);
        FUZZ_CHECK(reduced.width == render::reduced_side(raster->width, 1), "a reduction halves the width");
        auto pixmap =
            render::premultiply_to_pixmap(render::raster_to_rgba(*raster), raster->width, raster->height);
        FUZZ_CHECK(pixmap.has_value() && pixmap->valid(), "decoded pixels premultiply");
        // Steps by four because the pixels were turned into RGBA first, whatever the raster's
        // layout. A colour of 200 at alpha 128 becomes about 100, below its alpha.
        for (std::size_t i = 0; i < pixmap->data.size(); i += 4) {
            const std::uint8_t a = pixmap->data[i + 3];
            FUZZ_CHECK(pixmap->data[i] <= a && pixmap->data[i + 1] <= a && pixmap->data[i + 2] <= a,
                       "premultiplied colour never exceeds alpha");
        }
    }
}

}  // namespace brendosta::fuzz
