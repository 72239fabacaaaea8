#pragma once
// Edits of a text style, each on a copy the caller owns: what the typography section and the text style
// editor change the same way (a font's family, style, size, spacing and line height).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "model/text.h"

namespace brendosta::ui {

void set_font_style_edit(std::string_view style_name, model::TextStyle& style);
void set_font_size_edit(double size, model::TextStyle& style);
void set_letter_spacing_edit(const model::LetterSpacing& value, model::TextStyle& style);
void set_line_height_edit(const model::LineHeight& value, model::TextStyle& style);
// With the family's style names as the font database gives them.
void set_font_family_edit(std::string_view family, std::span<const std::string> family_styles,
                          model::TextStyle& style);
// The same asking the font database.
void set_font_family_edit(std::string_view family, model::TextStyle& style);
// A font size within 1..5000; none when not finite.
std::optional<double> clamped_font_size(double size);

}  // namespace brendosta::ui
