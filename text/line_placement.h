#pragma once
// Fourth stage of text layout: line metrics, vertical stacking, list markers, visual order and the
// positioned glyphs and lines.

#include <vector>

#include "model/text.h"
#include "text/line_breaking.h"
#include "text/text_layout.h"

namespace brendosta::text {

struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double line_height = 0;
    double cap_height = 0;
};

// Metrics of distinct style `style`, from its primary face or else the first style's.
LineMetrics style_metrics(const Itemisation& items, unsigned style);

// Fills `glyphs` and `lines` (x stays 0), `width`, `height` and `truncated` by the line-count limit;
// returns the first line's cap height.
double place_lines(const model::TextData& text, const Itemisation& items,
                   const std::vector<ShapedItem>& shaped, const ParagraphSettings& settings,
                   const std::vector<LineSpan>& spans, TextLayout& out);

}  // namespace brendosta::text
