#pragma once
// The document colour profiles (sRGB, Display P3): conversion of colours and premultiplied RGBA pixels
// between them, out-of-gamut tests, the sRGB transfer curve and the ICC profiles the raster exporter embeds.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "model/colour.h"

namespace brendosta::model {

enum class ColorProfile { srgb, displayP3 };
inline constexpr std::array<std::string_view, 2> kColorProfileNames = {"srgb", "displayP3"};
base::EnumNames<kColorProfileNames> enum_names(ColorProfile);

// 3 x 3, row-major.
using Matrix3 = std::array<double, 9>;

// "sRGB", "Display P3", "display-p3", "p3", ... (spaces, '-' and '_' dropped, case-insensitive).
std::optional<ColorProfile> parse_color_profile(std::string_view text);

// The sRGB transfer curve in 64-bit floats.
double srgb_decode(double encoded);
double srgb_encode(double linear);

// Rows X, Y, Z; columns red, green, blue.
Matrix3 rgb_to_xyz_matrix(ColorProfile profile);
// Linear RGB of `from` to linear RGB of `to`; none when the profiles are equal.
std::optional<Matrix3> profile_conversion_matrix(ColorProfile from, ColorProfile to);

// Without a matrix the colour is returned untouched (not even clamped).
Color convert_color_profile(const std::optional<Matrix3>& m, const Color& c);
// Premultiplied RGBA bytes, converted in place; a trailing partial pixel is ignored.
void convert_pixels_profile(const std::optional<Matrix3>& m, std::span<std::uint8_t> pixels);
bool color_out_of_gamut(const std::optional<Matrix3>& m, const Color& c);
std::vector<bool> pixels_out_of_gamut(const std::optional<Matrix3>& m, std::span<const std::uint8_t> pixels);

// Entry j is the 8-bit encoded value of linear j/4095.
std::array<std::uint8_t, 4096> linear_to_srgb_table();

// A version 4.3 display-class ICC profile (584 bytes for sRGB, 596 for Display P3).
std::vector<std::uint8_t> build_icc_profile(ColorProfile profile);

}  // namespace brendosta::model
