#pragma once
// The text layout driver: itemisation, shaping, line breaking, line placement, decorations and placement
// along a path of one text.

#include "model/text.h"
#include "text/font_queries.h"
#include "text/text_layout.h"

namespace brendosta::text {

TextLayout shape_and_break_lines(const model::TextData& text, bool width_given, double width,
                                 bool height_given, double height, FontStore& store = global_font_store());

}  // namespace brendosta::text
