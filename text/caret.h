#pragma once
// Between character positions and a laid-out text: caret places, hit testing, selection rectangles and
// visual caret movement through mixed-direction lines. Read-only; any thread.

#include <optional>
#include <vector>

#include "text/text_layout.h"

namespace brendosta::text {

struct CaretPlace {
    unsigned line = 0;
    double x = 0;
    bool operator==(const CaretPlace&) const = default;
};

struct SelectionRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const SelectionRect&) const = default;
};

CaretPlace caret_position(const TextLayout& layout, unsigned pos);
unsigned hit_test_text(const TextLayout& layout, double x, double y);
std::vector<SelectionRect> text_selection_rects(const TextLayout& layout, unsigned a, unsigned b);
// None: the caller steps logically to the neighbouring grapheme.
std::optional<unsigned> caret_move_visual(const TextLayout& layout, unsigned pos, bool rightward);

}  // namespace brendosta::text
