#include "render/codecs/image_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/colour_profile.h"
#include "render/codecs/colour_management.h"

namespace brendosta::render {
namespace {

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
    // A JPEG reduces itself by up to 8 while decoding, far cheaper than decoding at full size.
    const unsigned hint = std::min(level, 3u);
    auto raster = decoder->decode(hint);
    if (!raster) return std::nullopt;
    unsigned done = 0;
    for (unsigned h = hint; h > 0; --h) {
        if (raster->width == reduced_side(decoder->width(), h) &&
            raster->height == reduced_side(decoder->height(), h)) {
            done = h;
            break;
        }
    }
    if (done == 0 && (raster->width != decoder->width() || raster->height != decoder->height()))
        return std::nullopt;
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
    if (image.data.size() < n * layout_channels(image.layout)) return std::nullopt;
    std::vector<std::uint8_t> source;
    const bool as_gray = gray_image;
    if (as_gray) {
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
    const std::size_t n = std::min(out.data.size(), rgba.size() / 4 * 4);
    std::uint8_t* d = out.data.data();
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned a = rgba[i + 3];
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
    auto clamp1 = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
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
        if (A == 0) continue;
        const float alpha = static_cast<float>(A) / 255.0f;
        float c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = static_cast<float>(p[i + k]) / 255.0f / alpha;
            c[k] = (c[k] * gain - 0.5f) * cf + 0.5f;
        }
        const float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        c[0] = (c[0] - y) * sf + y + t;
        c[1] = (c[1] - y) * sf + y + ti;
        c[2] = (c[2] - y) * sf + y - t;
        const float d = std::clamp(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.0f, 1.0f);
        const float lift = h * d * d + s * (1.0f - d) * (1.0f - d);
        for (int k = 0; k < 3; ++k) {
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
    out.data.assign(std::size_t{out.width} * out.height * 4, 0);
    for (std::uint32_t y = 0; y < src.height; ++y)
        std::memcpy(out.pixel(1, y + 1), src.row(y), src.stride());
    return out;
}

std::optional<Pixmap> unpad_pixmap(const Pixmap& src) {
    if (!src.valid() || src.width < 3 || src.height < 3) return std::nullopt;
    Pixmap out;
    out.width = src.width - 2;
    out.height = src.height - 2;
    out.data.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::memcpy(out.row(y), src.pixel(1, y + 1), out.stride());
    return out;
}

std::uint32_t reduced_side(std::uint32_t side, unsigned level) {
    if (level >= 32) return 1;
    const std::uint64_t f = std::uint64_t{1} << level;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (std::uint64_t{side} + f - 1) / f));
}

Raster box_reduce_raster(const Raster& image, unsigned level) {
    if (level == 0) return image;
    level = std::min(level, kMaxImageLevel);
    const unsigned ch = layout_channels(image.layout);
    const bool has_alpha = image.layout == RasterLayout::gray_alpha || image.layout == RasterLayout::rgba;
    const unsigned colours = layout_is_gray(image.layout) ? 1 : 3;
    Raster out;
    out.width = reduced_side(image.width, level);
    out.height = reduced_side(image.height, level);
    out.layout = image.layout;
    out.data.assign(std::size_t{out.width} * out.height * ch, 0);
    if (image.data.size() < std::size_t{image.width} * image.height * ch) return out;
    const std::uint32_t f = 1u << level;
    std::vector<std::uint64_t> sum_ca(std::size_t{out.width} * colours);
    std::vector<std::uint64_t> sum_a(out.width);
    std::vector<std::uint64_t> count(out.width);
    for (std::uint32_t oy = 0; oy < out.height; ++oy) {
        std::fill(sum_ca.begin(), sum_ca.end(), 0);
        std::fill(sum_a.begin(), sum_a.end(), 0);
        std::fill(count.begin(), count.end(), 0);
        const std::uint32_t y1 = std::min<std::uint64_t>(image.height, std::uint64_t{oy + 1} * f);
        for (std::uint32_t y = oy * f; y < y1; ++y) {
            const std::uint8_t* row = image.data.data() + std::size_t{y} * image.width * ch;
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const std::uint8_t* p = row + std::size_t{x} * ch;
                const std::uint32_t ox = x >> level;
                const unsigned a = has_alpha ? p[ch - 1] : 255;
                sum_a[ox] += a;
                ++count[ox];
                for (unsigned k = 0; k < colours; ++k)
                    sum_ca[std::size_t{ox} * colours + k] += std::uint64_t{p[k]} * a;
            }
        }
        std::uint8_t* orow = out.data.data() + std::size_t{oy} * out.width * ch;
        for (std::uint32_t ox = 0; ox < out.width; ++ox) {
            std::uint8_t* q = orow + std::size_t{ox} * ch;
            const std::uint64_t n = count[ox], sa = sum_a[ox];
            for (unsigned k = 0; k < colours; ++k) {
                q[k] = sa == 0 ? 0
                               : static_cast<std::uint8_t>(std::min<std::uint64_t>(
                                     255, (sum_ca[std::size_t{ox} * colours + k] + sa / 2) / sa));
            }
            if (has_alpha)
                q[ch - 1] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sa + n / 2) / n));
        }
    }
    return out;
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
            const std::uint64_t n = count[ox];
            for (int k = 0; k < 4; ++k) {
                out.pixel(ox, oy)[k] = static_cast<std::uint8_t>(
                    std::min<std::uint64_t>(255, (sum[std::size_t{ox} * 4 + k] + n / 2) / n));
            }
        }
    }
    return out;
}

}  // namespace brendosta::render
