#pragma once
// A tall text layer, 300 × 9000 at scale 1 (its image far past the size drawn whole, so exports draw it
// in strips), in words that compress poorly enough for a PNG of several hundred kilobytes.

#include <cstdint>

#include "model/document.h"
#include "model/paint.h"
#include "model/tree.h"

namespace brendosta::model::testing {

inline NodeId add_tall_text(Document& doc, NodeId page) {
    TextData t;
    std::uint32_t seed = 7;
    while (t.characters.size() < 16000) {
        seed = seed * 1103515245u + 12345u;
        for (unsigned i = 0, n = 1 + (seed >> 16) % 9; i < n; ++i)
            t.characters += char('a' + (seed >> (i + 3)) % 26);
        t.characters += (seed >> 4) % 11 == 0 ? ". " : " ";
    }
    t.style.font_size = 12;
    t.auto_resize = TextAutoResize::none;  // wrapped at the box's width
    const NodeId words = *add_new_node(doc, page, Text{t}, "Words", 0, 0, 300, 9000);
    node_mut(doc, words)->fills = {paint_solid(Color{0.1f, 0.2f, 0.6f, 1})};
    return words;
}

}  // namespace brendosta::model::testing
