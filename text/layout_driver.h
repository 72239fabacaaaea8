#pragma once
// The text layout driver: itemisation, shaping, line breaking, line placement, decorations and placement
// along a path of one text.

#include "model/text.h"
#include "text/font_queries.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"
#include "text/text_layout.h"

namespace brendosta::text {

// `faces`: see itemise_text.
TextLayout shape_and_break_lines(const model::TextData& text, bool width_given, double width,
                                 bool height_given, double height, FontStore& store = global_font_store(),
                                 const GivenFaces* faces = nullptr);

// The stages after shaping: lines, their placement, decorations and the path.
TextLayout lay_out_shaped(const model::TextData& text, const Itemisation& items,
                          const std::vector<ShapedItem>& shaped, bool width_given, double width,
                          bool height_given, double height);

}  // namespace brendosta::text
