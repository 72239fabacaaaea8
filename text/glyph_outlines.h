#pragma once
// A laid-out text as vector paths: glyph outlines in layout space, decoration shapes (solid bars, rows of
// dots, wavy bands) and the area the text can paint.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "geom/geom.h"
#include "text/text_layout.h"

namespace brendosta::text {

// Dotted and wavy decorations are bounded however long they are.
inline constexpr std::size_t kMaxDecorationDots = 20000;
inline constexpr std::size_t kMaxWaveIntervals = 20000;

// The outline of glyph `id` of the glyph's face, scaled by its size, placed at its origin and mapped by
// `transform` (its layout's transform_of). Empty when the face has no such glyph.
geom::Path glyph_outline_path(const LayoutGlyph& glyph, std::uint32_t id, const geom::Affine& transform);

// Every glyph's outline in layout order, then every decoration's, as one path. On a path the decorations
// follow it (layout_decoration_path).
geom::Path layout_glyph_paths(const TextLayout& layout);

// The outline of one underline or strikethrough piece in its kind.
geom::Path decoration_path(const LayoutDecoration& decoration);

// The smallest rectangle holding every glyph's padded cell (through its transform) and every decoration
// as drawn; none when nothing finite remains.
std::optional<geom::Rect> layout_bounds(const TextLayout& layout);

}  // namespace brendosta::text
