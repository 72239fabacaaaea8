#pragma once
// Small text functions the commands share: cutting a text to a number of characters (optionally without
// control characters), a text layer's name from its characters, the snake_case field name of a camelCase text
// property key, and the path data of two built-in templates. Lengths and positions count Unicode scalar
// values, never bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brendosta::engine {

// The first n characters; a character is never split.
std::string take_chars(std::string_view text, std::size_t n);
// The first n characters that are not C0 or C1 control characters (below U+0020, U+007F..U+009F; tab,
// line feed and carriage return included), the control characters dropped and not counted; a broken
// UTF-8 sequence comes out as U+FFFD, so cutting again gives the same text.
std::string take_printable_chars(std::string_view text, std::size_t n);
// A text layer's name from its characters: the first line cut to 64 characters, "Text" when that holds
// only white space.
std::string text_layer_name(std::string_view characters);

// Each ASCII capital becomes '_' and its lower case: "lineHeight" -> "line_height", "URL" -> "_u_r_l".
std::string snake_case_key(std::string_view key);

// For i in [first, end), x = 20 i: "M{x} 0 V{side} M0 {x} H{side} " (shortest round-trip numbers, whole
// values without a fraction).
std::string grid_lines_path(std::int32_t first, std::int32_t end, double side);
// For each value v at position k = first + its index: "M" at position 0, else " L", then x = k * step and
// y = height - v * height, each with one decimal.
std::string polyline_path(std::span<const double> values, std::uint64_t first, double step, double height);

}  // namespace brendosta::engine
