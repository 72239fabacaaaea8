#pragma once
// Underline and strikethrough pieces of a finished layout, with ink skipping and coloured decorations.

#include <vector>

#include "text/text_itemise.h"
#include "text/text_layout.h"

namespace brendosta::text {

// Appends to `layout.decorations` and, for coloured decorations, to `layout.styles`.
void add_decorations(const Itemisation& items, TextLayout& layout);

}  // namespace brendosta::text
