#pragma once
// The records of a laid-out text. A TextLayout never changes once built; holders share it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "model/text.h"
#include "text/font_face.h"

namespace brendosta::text {

// The face, variation coordinates and size glyphs are drawn with. The TextLayout holding the glyphs owns
// these, so a glyph carries a plain pointer instead of two counted references and its size.
struct GlyphFont {
    SharedFace face;
    NormCoords coords;  // empty for static faces
    double size = 0;    // the style's; a synthetic small capital draws at kSmallCapScale of it
};

inline constexpr double kSmallCapScale = 0.72;

struct LayoutGlyph {
    const GlyphFont* font = nullptr;  // owned by the layout the glyph belongs to
    double x = 0;                     // pen x of the origin
    double y = 0;                     // baseline y
    double advance = 0;
    unsigned cluster_start = 0, cluster_end = 0;
    // Bit fields: the flags share the style's word, which keeps the record at 48 bytes.
    unsigned style : 30 = 0;
    bool rtl : 1 = false;
    bool small_caps : 1 = false;
    std::uint32_t glyph_id = 0;

    const FontFace* face() const { return font ? font->face.get() : nullptr; }
    // Never null: an empty list when the glyph has no coordinates.
    const NormCoords& coords() const;
    double font_size() const {
        if (!font) return 0;
        return small_caps ? font->size * kSmallCapScale : font->size;
    }
};
// Placement writes one record per glyph, and a long text holds one per character.
static_assert(sizeof(LayoutGlyph) == 48);

struct LayoutLine {
    unsigned glyph_start = 0, glyph_end = 0;
    unsigned char_start = 0, char_end = 0;
    double top = 0;
    double height = 0;
    double baseline = 0;
    double width = 0;  // visible content, indent included
    double x = 0;      // alignment offset
    bool hard_break = false;
    bool ends_with_newline = false;
    bool rtl = false;
    bool operator==(const LayoutLine&) const = default;
};

struct LayoutDecoration {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned style = 0;
    double thickness = 0;
    model::DecorationStyle kind = model::DecorationStyle::solid;
    bool operator==(const LayoutDecoration&) const = default;
};

struct TextPathPlacement {
    std::vector<geom::Point> points;
    std::vector<double> lengths;
    bool closed = false;
    double offset = 0;
    double baseline = 0;
    bool flip = false;
};

struct TextLayout {
    std::vector<LayoutGlyph> glyphs;
    // Keeps every glyph's font alive; copies of a layout share them, so glyph pointers stay valid.
    std::vector<std::shared_ptr<const GlyphFont>> fonts;
    std::vector<LayoutLine> lines;
    std::vector<LayoutDecoration> decorations;
    std::vector<model::TextStyle> styles;
    std::optional<TextPathPlacement> path;
    // Each glyph's placement on the path, by glyph index; empty for text off a path. Kept apart from the
    // glyphs: every other text would carry an identity in each of them.
    std::vector<geom::Affine> glyph_transforms;
    double width = 0;
    double height = 0;
    bool truncated = false;

    // Glyph `i`'s transform: the identity off a path.
    const geom::Affine& transform_of(std::size_t i) const {
        static constexpr geom::Affine identity{};
        return i < glyph_transforms.size() ? glyph_transforms[i] : identity;
    }
};
using SharedTextLayout = std::shared_ptr<const TextLayout>;

// The layout's record for this face, these coordinates and this size, added when it has none yet.
const GlyphFont* layout_font(TextLayout& layout, const SharedFace& face, const NormCoords& coords,
                             double size);

}  // namespace brendosta::text
