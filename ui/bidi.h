#pragma once
// Right-to-left interface text: the test for whether a text needs it, the visual runs of a one-line
// galley with their extents, and the mapping between logical cursor positions and x.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "ui-support/galley.h"

namespace brendosta::ui {

// True when a character of the text is of a right-to-left script or a right-to-left mark, embedding,
// override or isolate; stops at the first.
bool text_has_rtl(std::string_view text);

struct VisualRun {
    unsigned logical_start = 0, logical_end = 0;  // characters of the logical text
    unsigned display_start = 0, display_end = 0;  // glyphs of the galley
    bool rtl = false;
    bool operator==(const VisualRun&) const = default;
};

struct RunExtent {
    double x0 = 0, x1 = 0;  // points from the galley's left edge
    bool operator==(const RunExtent&) const = default;
};

struct BidiLayout {
    std::vector<VisualRun> runs;  // left to right
    std::vector<RunExtent> run_extents;
    unsigned char_count = 0;
    ui_support::SharedGalley galley;
};

// The runs of the galley's first row, in visual order.
BidiLayout bidi_layout(const ui_support::SharedGalley& galley);

// The x of a cursor before logical character `index` (clamped to the text).
double cursor_x(const BidiLayout& layout, unsigned index);
// The cursor position for a pointer at x.
unsigned hit_index(const BidiLayout& layout, double x);

// Letters, digits and the combining marks that belong inside words (Latin, Hebrew points, Arabic
// vowel marks).
bool is_word_char(char32_t c);
// The word around a cursor position as [start, end) characters; the single character at it when it
// touches no word.
std::pair<unsigned, unsigned> word_around(std::u32string_view text, unsigned index);

}  // namespace brendosta::ui
