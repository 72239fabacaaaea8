#pragma once
// Text style values: decoration looks, the style a text keeps when its family changes, weights,
// the styles of a range of characters, and the texts by which property comparison tells text
// layers apart.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/node.h"
#include "model/text.h"

namespace brendosta::engine {

enum class DecorationMetric : std::uint8_t { thickness, offset };

// Replaces one metric (none: automatic; a number: pixels); a style without a look starts from the
// default one, and a look that ends up all default is dropped.
void set_decoration_metric(model::TextStyle& style, DecorationMetric which, std::optional<double> value);

// Replaces the colour (none: "auto", the text's own colour), with the same rules.
void set_decoration_color(model::TextStyle& style, std::optional<model::Color> color);

// The family is set; the style name is kept when the family has no styles or offers it, else the
// family's style whose weight is nearest the current weight (the first on equal distance).
void apply_font_family(model::TextStyle& style, std::string_view family, std::span<const std::string> styles);

// The weight the style asks for ("wght" when set and finite, else its name's weight) in decimal.
std::string weight_text(const model::TextStyle& style);

enum class TextCompareProp : std::uint8_t {
    fontFamily,
    fontStyle,
    fontWeight,
    fontSize,
    lineHeight,
    letterSpacing
};

// The property over the base style and every styled range, joined with ","; none for other layers.
std::optional<std::string> text_compare_text(const model::Node& layer, TextCompareProp prop);

// One style per position of [start, end): the first run holding it, else the base style.
std::vector<model::TextStyle> char_styles_in_range(const model::TextData& text, std::uint64_t start,
                                                   std::uint64_t end);

}  // namespace brendosta::engine
