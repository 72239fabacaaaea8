#pragma once
// Fourth stage of text layout: line metrics, vertical stacking, list markers, visual order and the
// positioned glyphs and lines.

#include <optional>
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

// The space above a paragraph after a hard break; `listed` when it is in a list.
double gap_before_paragraph(const model::TextData& text, bool listed, bool previous_listed);

// What a line measures before it is placed at a height.
struct LineShape {
    LineMetrics metrics;       // the largest of its styles'
    unsigned visible_end = 0;  // item index past the last item that is neither a space nor a separator
    double visible_width = 0;  // those items' advances, less the letter spacing after the last
    unsigned spaces = 0;       // among them
    unsigned first_char = 0;   // the character count for a line without items
    bool rtl = false;
    double indent = 0;
    double hang_start = 0;
    double hang_end = 0;
    bool ends_with_newline = false;
    double width() const { return visible_width + indent - hang_start - hang_end; }
};
LineShape shape_line(const Itemisation& items, const std::vector<ShapedItem>& shaped,
                     const ParagraphSettings& settings, const std::vector<LineMetrics>& metrics,
                     const LineSpan& span);

// Places lines one at a time as they are cut, into `glyphs` and `lines` of the layout (x stays 0); a
// line past the line-count limit is refused and marks the layout truncated. The text, items, shaped
// items, settings and layout must outlive the placer.
class LinePlacer final : public LineSink {
  public:
    LinePlacer(const model::TextData& text, const Itemisation& items, const std::vector<ShapedItem>& shaped,
               const ParagraphSettings& settings, TextLayout& out, std::size_t expected_lines);
    bool line(const LineSpan& span) override;
    // Sets `width` and `height`; returns the first line's cap height.
    double finish();

  private:
    const GlyphFont* run_font_record(unsigned run);

    const model::TextData& text_;
    const Itemisation& items_;
    const std::vector<ShapedItem>& shaped_;
    const ParagraphSettings& settings_;
    TextLayout& out_;
    std::vector<LineMetrics> metrics_;
    std::vector<const GlyphFont*> run_fonts_;  // each run's font record, made on its first glyph
    std::vector<double> sizes_;                // per style
    bool limit_ = false;
    std::size_t placed_ = 0;
    LineSpan previous_;
    double y_ = 0;
    double first_cap_height_ = 0;
};

// What cut_lines into a LinePlacer gives, in one walk that places each item as it is measured, for the
// usual text that needs nothing else of them: one style, one paragraph outside a list, no bidi, no line
// separator, no hanging punctuation, no justification and no line-count limit. Returns the first line's
// cap height, or none for any other text, leaving `out` as it was.
std::optional<double> place_simple_lines(const model::TextData& text, const Itemisation& items,
                                         const std::vector<ShapedItem>& shaped,
                                         const ParagraphSettings& settings, TextLayout& out);

// Fills `glyphs` and `lines` (x stays 0), `width`, `height` and `truncated` by the line-count limit;
// returns the first line's cap height.
double place_lines(const model::TextData& text, const Itemisation& items,
                   const std::vector<ShapedItem>& shaped, const ParagraphSettings& settings,
                   const std::vector<LineSpan>& spans, TextLayout& out);

}  // namespace brendosta::text
