#pragma once
// Second stage of text layout: each run becomes one shaped item per glyph, in logical order, and each
// line separator one newline item.

#include <cstdint>
#include <vector>

#include "model/text.h"
#include "text/text_itemise.h"

namespace brendosta::text {

struct ShapedItem {
    NormCoords coords;                  // the run's normalised variation coordinates, never null
    double scale = 1;                   // 0.72 for synthetic small capitals
    double advance = 0;                 // pixels, letter spacing included
    double spacing = 0;                 // the letter-spacing part of `advance`
    double x_offset = 0, y_offset = 0;  // pixels, y up as in the font
    unsigned cluster_start = 0, cluster_end = 0;
    unsigned style = 0;
    SharedFace face;
    std::uint32_t glyph_id = 0;
    char32_t ch = 0;
    std::uint8_t level = 0;
    bool newline = false;
};

// Appends the items of one run to `out`.
void shape_run(const Itemisation& items, const model::TextData& text, const TextRun& run,
               std::vector<ShapedItem>& out);
std::vector<ShapedItem> shape_runs(const Itemisation& items, const model::TextData& text);

}  // namespace brendosta::text
