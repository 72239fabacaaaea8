/*
 * Turns the colour information a raster file carries into one checked profile, or none. An
 * embedded ICC profile comes first; only a PNG without a readable one goes on to its colour
 * chunks, where gamma and chromaticities become either plain sRGB or a newly built profile. Both
 * routes end in the same acceptance test, so an ICC result is one that parsed and has a buildable
 * transform to sRGB.
 */
#include "render/codecs/embedded_profile.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "render/codecs/colour_management.h"
#include "render/codecs/png_chunks.h"

namespace brendosta::render {
namespace {

EmbeddedProfile declared_srgb() {
    return EmbeddedProfile{std::nullopt, false, "sRGB"};
}

std::optional<EmbeddedProfile> from_png_chunks(std::span<const std::uint8_t> bytes) {
    auto chunks = read_png_colour_chunks(bytes);
    if (!chunks) return std::nullopt;
    if (chunks->srgb) return declared_srgb();
    if (!chunks->gama) return std::nullopt;
    // The chunk stores gamma times 100000, so 45455 becomes about 0.45455 and the exponent below
    // 2.2. The range check also keeps zero out of that division.
    const float g = static_cast<float>(*chunks->gama) / 100000.0f;
    if (!(g >= 0.1f && g <= 10.0f)) return std::nullopt;

    std::optional<std::array<double, 8>> chrm;
    if (chunks->chrm) {
        std::array<double, 8> v{};
        bool valid = true;
        for (int i = 0; i < 8; ++i)
            v[i] = (*chunks->chrm)[i] / 100000.0;
        for (int p = 0; p < 4; ++p) {
            const double x = v[2 * p], y = v[2 * p + 1];
            if (!std::isfinite(x) || !std::isfinite(y) || !(y > 0.001) || !(x + y <= 1)) valid = false;
        }
        // Implausible chromaticities are dropped rather than failing the image; the gamma then
        // counts with the standard primaries.
        if (valid) chrm = v;
    }
    static constexpr std::array<double, 8> kStandard = {0.3127, 0.329, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    bool srgb_like = true;
    if (chrm) {
        for (int i = 0; i < 8; ++i) {
            if (!(std::fabs((*chrm)[i] - kStandard[i]) < 0.01)) srgb_like = false;
        }
    }
    // A gamma of 0.45455 gives 2.2 * g = 1.00001 and counts as sRGB, while 0.5 gives 1.1 and gets
    // its own profile, "Gamma 2.00".
    if (srgb_like && std::fabs(2.2f * g - 1.0f) < 0.01f) return declared_srgb();

    const float exponent = 1.0f / g;
    auto icc = build_gamma_profile(chrm, exponent);
    if (!icc) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "Gamma %.2f", static_cast<double>(exponent));
    return accept_embedded_profile(name, std::move(*icc));
}

}  // namespace

std::optional<EmbeddedProfile> accept_embedded_profile(std::string name, std::vector<std::uint8_t> profile) {
    auto summary = inspect_icc_profile(profile);
    if (!summary || summary->space == IccColourSpace::other || !summary->colorants_finite)
        return std::nullopt;
    const bool gray = summary->space == IccColourSpace::gray;
    // A profile can parse and still offer no usable transform, so building one is tried here.
    if (!icc_transforms_to_srgb(profile, gray)) return std::nullopt;
    return EmbeddedProfile{std::move(profile), gray, std::move(name)};
}

std::optional<EmbeddedProfile> read_embedded_profile(std::span<const std::uint8_t> bytes,
                                                     const ImageDecoder& decoder) {
    const auto format = guess_image_format(bytes);
    if (!format || *format == ImageFormat::gif || *format == ImageFormat::bmp) return std::nullopt;
    auto icc = decoder.icc_profile();
    if (icc && *icc) {
        const std::vector<std::uint8_t>& data = **icc;
        if (data.size() > kMaxIccProfileBytes) return std::nullopt;
        auto summary = inspect_icc_profile(data);
        // An ICC profile that is present but unusable ends the search; the PNG chunks are not
        // consulted instead.
        if (!summary) return std::nullopt;
        return accept_embedded_profile(summary->name, data);
    }
    if (*format != ImageFormat::png) return std::nullopt;
    return from_png_chunks(bytes);
}

std::optional<EmbeddedProfile> read_image_profile(std::span<const std::uint8_t> bytes) {
    auto decoder = ImageDecoder::open(bytes, DecodeLimits{0, 0, kMaxDecodeBytes});
    if (!decoder) return std::nullopt;
    return read_embedded_profile(bytes, *decoder);
}

}  // namespace brendosta::render
