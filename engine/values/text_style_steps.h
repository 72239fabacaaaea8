#pragma once
// The edit steps of the text tool's character-style commands: what one step does to one text style. A
// command decides its inputs once (is the text bold, the new case ...) and runs the same step on every
// style its range touches. Steps cannot fail.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/text.h"

namespace brendosta::engine {

// The line height in whole pixels: auto is 1.21 × the size; negative and NaN values count 0.
double line_height_pixels(const model::TextStyle& style);
// The letter spacing in per cent of the size (pixels over the larger of the size and 1).
double letter_spacing_percent(const model::TextStyle& style);

// "Thin" below 150, "Extra Light", "Light", "Regular", "Medium", "Semi Bold", "Bold", "Extra Bold",
// "Black" from 850, in steps of 100.
std::string_view weight_style_name(std::int64_t weight);
// "Italic" for "Regular", else the name and " Italic"; the name itself when not italic.
std::string with_italic(std::string_view name, bool italic);
// Removes the "wght", "ital" and "slnt" axes.
void clear_weight_axes(model::TextStyle& style);

void font_size_up(model::TextStyle& style);      // + 1, at most 5000
void font_size_down(model::TextStyle& style);    // - 1, at least 1
void line_height_up(model::TextStyle& style);    // pixels, + 1
void line_height_down(model::TextStyle& style);  // pixels, - 1, at least 0
void tracking_up(model::TextStyle& style);       // per cent, + 1
void tracking_down(model::TextStyle& style);     // per cent, - 1
void set_text_case(model::TextStyle& style, model::TextCase text_case);
void set_decoration(model::TextStyle& style, model::TextDecoration decoration);
// Underline (or strikethrough) on, or off when every targeted style already has it.
void toggle_decoration(model::TextStyle& style, model::TextDecoration decoration, bool all_have_it);
void set_link(model::TextStyle& style, std::string_view url);
// Empties the axes first when `replace`; then each entry sets its axis, or removes it without a number.
void set_variations(model::TextStyle& style, bool replace,
                    std::span<const std::pair<std::string, std::optional<double>>> axes);
// One weight name up or down from the effective weight, keeping the slant; the weight axes go.
void weight_step(model::TextStyle& style, bool up);
// "Regular" when the text was found bold, else "Bold", keeping the slant; the weight axes go.
void bold_toggle(model::TextStyle& style, bool found_bold);
// The weight's name, italic unless the text was found italic; the weight axes go.
void slant_toggle(model::TextStyle& style, bool found_italic);

}  // namespace brendosta::engine
