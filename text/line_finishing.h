#pragma once
// Fifth stage of text layout: leading trim, truncation to the box's height, the ellipsis and
// horizontal alignment.

#include "model/text.h"
#include "text/text_layout.h"

namespace brendosta::text {

struct FinishParams {
    bool width_given = false;
    double width = 0;
    bool height_given = false;
    double height = 0;
    bool wrap = false;            // lines were wrapped to `width`
    double first_cap_height = 0;  // of the first line
};

void finish_lines(const model::TextData& text, const FinishParams& params, TextLayout& layout);

}  // namespace brendosta::text
