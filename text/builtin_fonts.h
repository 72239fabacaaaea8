#pragma once
// The font files the program carries: family and style names as the database offers them, and the
// bytes in read-only data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brendosta::text {

inline constexpr std::size_t kBuiltinFontCount = 57;

struct BuiltinFont {
    std::string_view family;
    std::string_view style;
    std::string_view file;  // its name under data/fonts/
    std::span<const std::uint8_t> bytes;
};

std::span<const BuiltinFont> builtin_fonts();

}  // namespace brendosta::text
