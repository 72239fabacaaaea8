#pragma once
// Warnings of node.set when a font style it was given does not exist in a family that will draw it. The
// property is applied anyway; a family that cannot be examined gives no warning.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_queries.h"

namespace brendosta::engine {

// At most one text per family, in family order: "{family} has no `{style}` style: it draws in {face
// style}, the nearest (it has: {styles})".
std::vector<std::string> font_style_warnings(std::span<const std::string> families, std::string_view style,
                                             text::FontStore& store = text::global_font_store());

}  // namespace brendosta::engine
