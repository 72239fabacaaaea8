#pragma once
// ICC profiles through lcms2: every call makes its own context with a memory budget, so nothing is
// shared between threads and a hostile profile cannot take more than the budget.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::render {

// Profiles larger than this are not parsed.
inline constexpr std::size_t kMaxIccProfileBytes = 4'194'304;

enum class IccColourSpace { rgb, gray, other };

struct IccSummary {
    IccColourSpace space = IccColourSpace::other;
    bool colorants_finite = true;  // the red, green and blue colorant tags, where present
    std::string name;              // from the description, by the naming rule below
};

// Parses the profile and reads what detection needs; fails on data that does not parse.
tl::expected<IccSummary, std::string> inspect_icc_profile(std::span<const std::uint8_t> icc);

// True when an 8-bit transform from the profile (RGBA or grey-with-alpha layout) to sRGB RGBA can be built.
bool icc_transforms_to_srgb(std::span<const std::uint8_t> icc, bool gray);

// The display name of a profile description tag's raw data ('text', 'desc' or 'mluc'): the English
// entry of a localised text (else its first), the ASCII part of a description record unless it is
// empty (else its Unicode part); then control characters dropped, at most 64 characters kept, white
// space trimmed at both ends.
std::string icc_description_name(std::span<const std::uint8_t> tag);

// An RGB profile with the sRGB primaries and white point (or the given chromaticities: white x, y;
// red x, y; green x, y; blue x, y) and a pure power curve of the given exponent on each channel.
std::optional<std::vector<std::uint8_t>> build_gamma_profile(const std::optional<std::array<double, 8>>& chrm,
                                                             float exponent);

// Converts straight-alpha pixels (RGBA, or grey with alpha when `gray`) from the profile into the target
// profile's RGBA, alpha copied. None when the transform cannot be built.
std::optional<std::vector<std::uint8_t>> transform_pixels(std::span<const std::uint8_t> from_icc, bool gray,
                                                          std::span<const std::uint8_t> to_icc,
                                                          std::span<const std::uint8_t> pixels,
                                                          std::size_t count);

}  // namespace brendosta::render
