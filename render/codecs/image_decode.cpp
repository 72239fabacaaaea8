/*
 * Turns encoded bytes into premultiplied pixels in the working profile and supplies the pixel
 * operations used on them afterwards. Both public decode functions go through decode_at, which
 * lets the decoder shrink the image as far as it can, box-reduces by what is left, and passes the
 * straight pixels to finish for colour conversion and premultiplying. Reduction before that point
 * works on straight pixels and must weight by alpha; box_reduce_pixmap works on premultiplied ones
 * and takes plain means. No state is shared except the two working profiles, which are built once.
 */
#include "render/codecs/image_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/colour_profile.h"
#include "render/codecs/colour_management.h"

namespace brendosta::render {
namespace {

// Both profiles are built on the first call, whichever is asked for, with the thread-safe
// initialisation of local statics. The returned reference stays valid after the call.
const std::vector<std::uint8_t>& working_profile(bool wide) {
    static const std::vector<std::uint8_t> srgb = model::build_icc_profile(model::ColorProfile::srgb);
    static const std::vector<std::uint8_t> p3 = model::build_icc_profile(model::ColorProfile::displayP3);
    return wide ? p3 : srgb;
}

std::optional<DecodedImage> finish(const Raster& raster, const std::optional<EmbeddedProfile>& profile,
                                   bool wide) {
    std::optional<std::vector<std::uint8_t>> rgba;
    bool untagged = true;
    if (profile && profile->profile) {
        rgba = convert_with_embedded_profile(*profile, raster, wide);
        // A profile that cannot be applied counts as none: the pixels are then taken unchanged and
        // flagged, so the caller knows they are still to be treated as sRGB.
        untagged = !rgba.has_value();
    }
    if (!rgba) rgba = raster_to_rgba(raster);
    auto pixmap = premultiply_to_pixmap(*rgba, raster.width, raster.height);
    if (!pixmap) return std::nullopt;
    return DecodedImage{std::move(*pixmap), untagged};
}

std::optional<DecodedImage> decode_at(std::span<const std::uint8_t> bytes, bool wide, unsigned level) {
    auto decoder = ImageDecoder::open(bytes, image_decode_limits());
    if (!decoder) return std::nullopt;
    const auto profile = read_embedded_profile(bytes, *decoder);
    // A JPEG reduces itself by up to 8 while decoding, a PNG by any level as its rows are read, a still
    // WebP by any level through its scaler: far cheaper than decoding at full size.
    const unsigned hint = decoder->format() == ImageFormat::jpeg ? std::min(level, 3u) : level;
    auto raster = decoder->decode(hint);
    if (!raster) return std::nullopt;
    unsigned done = 0;
    // The hint is only a request, so the size of the result shows what the decoder did. The
    // deepest matching level wins. A 1000 × 600 JPEG at level 5 is asked for level 3; 125 × 75
    // comes back and done becomes 3.
    for (unsigned h = hint; h > 0; --h) {
        if (raster->width == reduced_side(decoder->width(), h) &&
            raster->height == reduced_side(decoder->height(), h)) {
            done = h;
            break;
        }
    }
    // A result that is neither full size nor an exact reduction cannot be brought to the right
    // size by whole levels, so it is refused.
    if (done == 0 && (raster->width != decoder->width() || raster->height != decoder->height()))
        return std::nullopt;
    // Makes up the levels the decoder did not do: in the example two more, from 125 × 75 to 32 ×
    // 19, the same size as 1000 × 600 reduced by 32 at once with sides rounded up.
    if (level > done) *raster = box_reduce_raster(*raster, level - done);
    return finish(*raster, profile, wide);
}

}  // namespace

DecodeLimits image_decode_limits() {
    return DecodeLimits{kMaxDecodeSide, kMaxDecodeSide, kMaxDecodeBytes};
}

std::optional<DecodedImage> decode_full_image(std::span<const std::uint8_t> bytes, bool wide_gamut) {
    return decode_at(bytes, wide_gamut, 0);
}

std::optional<DecodedImage> decode_reduced_image(std::span<const std::uint8_t> bytes, bool wide_gamut,
                                                 unsigned level) {
    return decode_at(bytes, wide_gamut, std::min(level, kMaxImageLevel));
}

std::optional<std::vector<std::uint8_t>> convert_with_embedded_profile(const EmbeddedProfile& profile,
                                                                       const Raster& image, bool wide_gamut) {
    if (!profile.profile) return std::nullopt;
    // Grey pixels go through a grey profile only, colour pixels through an RGB one; a mismatch leaves
    // the image untagged.
    const bool gray_image = layout_is_gray(image.layout);
    if (profile.gray != gray_image) return std::nullopt;
    const std::size_t n = std::size_t{image.width} * image.height;
    // A buffer shorter than its stated size is refused here, before the loops below index into it.
    if (image.data.size() < n * layout_channels(image.layout)) return std::nullopt;
    std::vector<std::uint8_t> source;
    const bool as_gray = gray_image;
    if (as_gray) {
        // The grey path uses two bytes per pixel, grey then alpha, and gives images without alpha
        // an opaque 255. Colour goes through four-byte RGBA.
        source.resize(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            source[i * 2] = image.data[i * layout_channels(image.layout)];
            source[i * 2 + 1] = image.layout == RasterLayout::gray_alpha ? image.data[i * 2 + 1] : 255;
        }
    } else {
        source = raster_to_rgba(image);
    }
    return transform_pixels(*profile.profile, as_gray, working_profile(wide_gamut), source, n);
}

std::optional<Pixmap> premultiply_to_pixmap(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxPixmapSide || height > kMaxPixmapSide) return std::nullopt;
    Pixmap out(width, height);
    // Limits the loop to whole pixels that both buffers hold, so i + 3 stays in range in each.
    const std::size_t n = std::min(out.data.size(), rgba.size() / 4 * 4);
    std::uint8_t* d = out.data.data();
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned a = rgba[i + 3];
        // For opaque pixels the formula below returns the colour unchanged, so copying them is
        // only faster. Otherwise colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        if (a == 255) {
            std::memcpy(d + i, rgba.data() + i, 4);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            d[i + k] = static_cast<std::uint8_t>((rgba[i + k] * a + 127) / 255);
        d[i + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

void apply_image_filters(Pixmap& pixmap, const model::ImageFilters& f) {
    // NaN becomes 0, meaning no change, because std::clamp would pass it on and it would spread to
    // every pixel.
    auto clamp1 = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    // Exposure runs over two stops each way: 1 multiplies by 4, -1 divides by 4.
    const float gain = std::exp2(2.0f * clamp1(f.exposure));
    const float cf = 1.0f + clamp1(f.contrast);
    const float sf = 1.0f + clamp1(f.saturation);
    const float t = 0.15f * clamp1(f.temperature);
    const float ti = 0.15f * clamp1(f.tint);
    const float h = 0.3f * clamp1(f.highlights);
    const float s = 0.3f * clamp1(f.shadows);
    std::uint8_t* p = pixmap.data.data();
    for (std::size_t i = 0; i + 3 < pixmap.data.size(); i += 4) {
        const unsigned A = p[i + 3];
        // A fully transparent pixel has no colour to recover, and the division by alpha below
        // would be by zero.
        if (A == 0) continue;
        const float alpha = static_cast<float>(A) / 255.0f;
        float c[3];
        for (int k = 0; k < 3; ++k) {
            // Undoes the premultiplying, so that the filters treat a half-transparent pixel like
            // an opaque one of the same colour.
            c[k] = static_cast<float>(p[i + k]) / 255.0f / alpha;
            // Contrast pivots on mid grey: at contrast 0.5, a value of 0.7 becomes 0.2 × 1.5 + 0.5
            // = 0.8. Results may leave 0..1 here and are clamped only at the end, so later steps
            // can bring them back.
            c[k] = (c[k] * gain - 0.5f) * cf + 0.5f;
        }
        const float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        // Saturation scales the distance from luminance y, and -1 leaves pure grey. Temperature
        // then pushes red and blue in opposite directions, and tint moves green alone.
        c[0] = (c[0] - y) * sf + y + t;
        c[1] = (c[1] - y) * sf + y + ti;
        c[2] = (c[2] - y) * sf + y - t;
        // Luminance is taken again because the steps above changed it, and clamped so that the
        // weights below stay within 0..1.
        const float d = std::clamp(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.0f, 1.0f);
        // Highlights weigh by the square of brightness, shadows by the square of darkness. At 0.5
        // both count a quarter; at 1 only highlights act, at 0 only shadows.
        const float lift = h * d * d + s * (1.0f - d) * (1.0f - d);
        for (int k = 0; k < 3; ++k) {
            // Clamping to 1 before multiplying by alpha keeps each colour no larger than its
            // alpha, as premultiplied pixels require.
            const float v = std::round(std::clamp(c[k] + lift, 0.0f, 1.0f) * alpha * 255.0f);
            p[i + k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

std::optional<Pixmap> pad_pixmap(const Pixmap& src) {
    if (!src.valid()) return std::nullopt;
    // Two over the largest side a pixmap may have otherwise: built by hand, not through the constructor.
    Pixmap out;
    out.width = src.width + 2;
    out.height = src.height + 2;
    // The zero fill is what makes the border transparent; the copy below writes only the inner
    // rows, starting at column 1.
    out.data.assign(std::size_t{out.width} * out.height * 4, 0);
    for (std::uint32_t y = 0; y < src.height; ++y)
        std::memcpy(out.pixel(1, y + 1), src.row(y), src.stride());
    return out;
}

std::optional<Pixmap> unpad_pixmap(const Pixmap& src) {
    // The smallest padded size is 3 × 3, around a single inner pixel.
    if (!src.valid() || src.width < 3 || src.height < 3) return std::nullopt;
    Pixmap out;
    out.width = src.width - 2;
    out.height = src.height - 2;
    out.data.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::memcpy(out.row(y), src.pixel(1, y + 1), out.stride());
    return out;
}

Raster box_reduce_raster(const Raster& image, unsigned level) {
    if (level == 0) return image;
    RasterReducer reducer(image.width, image.height, image.layout, level);
    const std::size_t stride = std::size_t{image.width} * layout_channels(image.layout);
    // With too little data no row is fed in, and the result is an all-zero raster of the reduced
    // size.
    if (image.data.size() >= stride * image.height)
        for (std::uint32_t y = 0; y < image.height; ++y)
            reducer.add_row(image.data.data() + y * stride);
    return reducer.take();
}

Pixmap box_reduce_pixmap(const Pixmap& src, unsigned level) {
    if (level == 0 || !src.valid()) return src;
    level = std::min(level, kMaxImageLevel);
    Pixmap out(reduced_side(src.width, level), reduced_side(src.height, level));
    const std::uint32_t f = 1u << level;
    std::vector<std::uint64_t> sum(std::size_t{out.width} * 4);
    std::vector<std::uint64_t> count(out.width);
    for (std::uint32_t oy = 0; oy < out.height; ++oy) {
        std::fill(sum.begin(), sum.end(), 0);
        std::fill(count.begin(), count.end(), 0);
        // The last block may be cut off by the edge, so it ends at the image height. With height 5
        // and level 1 the blocks hold 2, 2 and 1 rows.
        const std::uint32_t y1 = std::min<std::uint64_t>(src.height, std::uint64_t{oy + 1} * f);
        for (std::uint32_t y = oy * f; y < y1; ++y) {
            const std::uint8_t* row = src.row(y);
            for (std::uint32_t x = 0; x < src.width; ++x) {
                const std::uint32_t ox = x >> level;
                ++count[ox];
                for (int k = 0; k < 4; ++k)
                    sum[std::size_t{ox} * 4 + k] += row[std::size_t{x} * 4 + k];
            }
        }
        for (std::uint32_t ox = 0; ox < out.width; ++ox) {
            // The pixels really seen, not the full block area, so cut-off edge blocks keep their
            // brightness. It is never 0, because sides are rounded up only when some pixel is left
            // over.
            const std::uint64_t n = count[ox];
            for (int k = 0; k < 4; ++k) {
                // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
                // Colours need no alpha weighting here, since premultiplied values already carry
                // it.
                out.pixel(ox, oy)[k] = static_cast<std::uint8_t>(
                    std::min<std::uint64_t>(255, (sum[std::size_t{ox} * 4 + k] + n / 2) / n));
            }
        }
    }
    return out;
}

}  // namespace brendosta::render
