#pragma once
// Weight and slant from font style names, letter case applied to text, and the short display texts of
// numbers, line heights and letter spacings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/text.h"

namespace brendosta::model {

// 100..900 from the style name ("Semi Bold" 600, "Extra-Light" 200); 400 when nothing matches.
std::uint16_t font_style_weight(std::string_view style_name);
// From a finite "wght" axis (rounded, clamped to 1..1000), else from the style name.
std::uint16_t text_style_weight(const TextStyle& style);
bool style_is_italic(const TextStyle& style);

// `previous` is the character before `text` in the whole content (none at its start); title case needs it
// when text is cased piece by piece.
std::string apply_text_case(TextCase text_case, std::string_view text, std::optional<char32_t> previous);

// The display rule of every short number text: two decimals with halves away from zero, whole numbers
// without a decimal point, never a negative zero and never an exponent.
std::string display_number(double x);
// "Auto", "24" or "150%".
std::string format_line_height(const LineHeight& value);
// "0.13" or "-2.5%".
std::string format_letter_spacing(const LetterSpacing& value);

}  // namespace brendosta::model
