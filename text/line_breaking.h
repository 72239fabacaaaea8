#pragma once
// Third stage of text layout: paragraph list settings, the list indent and the cutting of shaped
// items into lines.

#include <string>
#include <vector>

#include "model/text.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"

namespace brendosta::text {

struct ParagraphSettings {
    std::vector<model::ParaList> paragraphs;  // one per '\n'-separated paragraph
    std::vector<std::string> markers;         // one per paragraph, empty outside a list
    double list_indent = 0;
    double hanging_offset = 0;
    double paragraph_indent = 0;
    bool hang_start = false;  // hanging punctuation at line starts (left-to-right paragraphs only)
    bool hang_end = false;
    bool wrap = false;
    double width = 0;
    model::TextAlignH align = model::TextAlignH::left;
};

ParagraphSettings paragraph_settings(const model::TextData& text, const Itemisation& items, bool width_given,
                                     double width);
// The same from the paragraph count and the text's first style and its face (null when none), which set
// the list indent.
ParagraphSettings paragraph_settings(const model::TextData& text, std::size_t paragraph_count,
                                     const model::TextStyle* first_style, const SharedFace& first_face,
                                     bool width_given, double width);

// Indent of a line of `paragraph`; `first_line` follows a hard break or starts the text.
double line_indent(const ParagraphSettings& settings, unsigned paragraph, bool first_line, bool rtl);

bool hangs_at_start(char32_t c);
bool hangs_at_end(char32_t c);

struct LineSpan {
    unsigned start = 0;  // item indexes, end exclusive
    unsigned end = 0;
    bool hard = false;
    unsigned paragraph = 0;
    bool first_line = true;
    bool operator==(const LineSpan&) const = default;
};

// Takes the lines as they are cut; false stops the cutting.
class LineSink {
  public:
    virtual bool line(const LineSpan& span) = 0;

  protected:
    ~LineSink() = default;
};

// Cuts the items into lines and hands each to `sink` as soon as it is cut, while its items are still in
// cache.
void cut_lines(const std::vector<ShapedItem>& shaped, const Itemisation& items,
               const ParagraphSettings& settings, LineSink& sink);

// The lines cut_lines hands out.
std::vector<LineSpan> break_lines(const std::vector<ShapedItem>& shaped, const Itemisation& items,
                                  const ParagraphSettings& settings);

}  // namespace brendosta::text
