/*
 * Keeps one font record per distinct face, coordinates and size in a layout, and lets glyphs read
 * their coordinates through it, with a shared empty list where there are none.
 */
#include "text/text_layout.h"

#include <bit>

namespace brendosta::text {
namespace {

const NormCoords& empty_coords() {
    static const NormCoords empty = std::make_shared<const std::vector<std::int16_t>>();
    return empty;
}

bool no_coords(const NormCoords& c) {
    return !c || c->empty();
}

}  // namespace

const NormCoords& LayoutGlyph::coords() const {
    return font && font->coords ? font->coords : empty_coords();
}

// Sizes match by bits, so 0.0 and -0.0 get separate records and a NaN finds its own again.
// Coordinates match by pointer, though null and empty count as the same.
const GlyphFont* layout_font(TextLayout& layout, const SharedFace& face, const NormCoords& coords,
                             double size) {
    // A layout holds a handful of fonts; a scan beats a map.
    for (const auto& f : layout.fonts)
        if (f->face == face && std::bit_cast<std::uint64_t>(f->size) == std::bit_cast<std::uint64_t>(size) &&
            (f->coords == coords || (no_coords(f->coords) && no_coords(coords))))
            return f.get();
    layout.fonts.push_back(
        std::make_shared<const GlyphFont>(GlyphFont{face, coords ? coords : empty_coords(), size}));
    return layout.fonts.back().get();
}

}  // namespace brendosta::text
