#pragma once
// Text laid out paragraph by paragraph: each paragraph (with its line feed) is itemised, shaped and broken
// into lines on its own and kept, and so is each of its runs, so an edit reshapes only the runs it touched
// while the rest is reused. Sizes and layouts equal those of shaping the whole text, to the bit.

#include <cstddef>
#include <optional>

#include "model/text.h"
#include "text/font_queries.h"
#include "text/run_shaping.h"
#include "text/text_layout.h"

namespace brendosta::text {

struct ParagraphMeasure {
    double width = 0;   // the layout's `width`
    double height = 0;  // the layout's `height`
    std::size_t lines = 0;
};

// The size the whole-text layout with this width constraint would have; none for what this does not
// cover (text on a path, truncated text, right-to-left text, no fonts at all, thousands of paragraphs),
// which the whole layout answers.
std::optional<ParagraphMeasure> measure_by_paragraphs(const model::TextData& text,
                                                      std::optional<double> width,
                                                      FontStore& store = global_font_store());

// The layout shape_and_break_lines gives, from the kept paragraphs; paths and truncation included, none
// for right-to-left text, for want of fonts or for thousands of paragraphs. `owner` (not 0): the layer
// whose text this is; the paragraphs of its earlier text that this one does not share are no longer kept.
std::optional<TextLayout> layout_by_paragraphs(const model::TextData& text, bool width_given, double width,
                                               bool height_given, double height,
                                               FontStore& store = global_font_store(),
                                               std::uint64_t owner = 0);

// The items shape_runs_into gives, with each run shaped before (same characters, style, face and
// level) taken from the kept ones.
void shape_runs_keeping(const Itemisation& items, const model::TextData& text, std::vector<ShapedItem>& out);

struct ParagraphCacheStats {
    std::size_t entries = 0;
    std::size_t bytes = 0;
};
ParagraphCacheStats paragraph_cache_stats();
// Drops every kept paragraph (the fonts changed).
void clear_paragraph_cache();

}  // namespace brendosta::text
