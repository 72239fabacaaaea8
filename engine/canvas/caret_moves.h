#pragma once
// Caret moves by arrow key in laid-out text.

#include <string_view>

#include "model/document.h"
#include "text/text_layout.h"

namespace brendosta::engine {

// "Right" one place visually right, any other key one place left; the caret stays when the line has no
// visual neighbour.
unsigned caret_move_by_arrow(const text::TextLayout& layout, unsigned caret, std::string_view key);

}  // namespace brendosta::engine
