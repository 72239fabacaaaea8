#pragma once
// The interface's glyph atlas: pages of 2048 × 2048 texels that glyphs are packed into on first use,
// one entry per (face, glyph, size, sub-pixel phase). Coverage pages hold one byte per texel, c standing
// for (c, c, c, c), white with premultiplied alpha c; colour pages hold premultiplied RGBA for colour
// glyphs (COLR layers, bitmap strikes). The bitmap hook is asked first for outlines; when it declines
// the atlas rasterises the outline itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "text/font_face.h"
#include "ui-support/glyph_hooks.h"

namespace brendosta::ui_support {

inline constexpr std::uint32_t kAtlasPageSide = 2048;
// Every page holds a white 2 × 2 cell at pixels (1, 1)-(2, 2), clear around it: shapes drawn with the
// page's texture sample it at the cell's centre, so text and shapes share one draw call.
inline constexpr float kAtlasWhiteUv = 2.0f / kAtlasPageSide;
inline constexpr int kSubpixelPhases = 4;
// Pages grow by this many rows at a time.
inline constexpr std::uint32_t kAtlasRowStep = 64;

// The texels of a page changed since it was last uploaded: one rectangle around them all.
struct DirtyRect {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const DirtyRect&) const = default;
};

// A page holds texels only for its top `rows` rows, grown as shelves are added: the rows below read as
// clear. Most pages never fill, and a whole one is 4 MiB of coverage (16 MiB of colour).
struct AtlasPage {
    bool colour = false;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> coverage;  // rows × kAtlasPageSide bytes of a coverage page
    std::vector<std::uint8_t> rgba;      // rows × kAtlasPageSide × 4 bytes of a colour page, premultiplied
    std::uint32_t shelf_x = 0, shelf_y = 0, shelf_h = 0;
    DirtyRect dirty;
    std::uint64_t generation = 0;  // bumped whenever glyphs were added
    // Rectangles of a coverage page whose texels c stand for opaque grey (c, c, c, 255) instead: images
    // of their own brightness, drawn from the same texture as the glyphs beside them.
    std::vector<DirtyRect> grey;
};

// The texels of `r` on `page` as straight RGBA, row by row, into `out` (resized to fit): coverage c as
// white with alpha c (opaque grey c in a grey rectangle), premultiplied colour unmultiplied; rows the page
// holds no texels for are clear.
void page_texels_rgba(const AtlasPage& page, DirtyRect r, std::vector<std::uint8_t>& out);

// One glyph image. The box's top-left corner is (left, top) pixels from the pen position on the
// baseline (y downward); an empty box draws nothing.
struct AtlasGlyph {
    std::uint16_t page = 0;
    std::uint32_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::int32_t left = 0, top = 0;
    bool from_hook = false;
    bool colour = false;  // the texels carry their own colour
    bool empty() const { return width == 0 || height == 0; }
};

struct AtlasCounts {
    std::size_t glyphs = 0;
    std::size_t hook_asked = 0;
    std::size_t hook_taken = 0;
};

class GlyphAtlas {
  public:
    explicit GlyphAtlas(const GlyphHooks& hooks = glyph_hooks(), std::size_t max_pages = 8);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph at `size` physical pixels and sub-pixel phase 0…3 (quarters of a pixel); none when
    // the face cannot be read or the atlas is full.
    const AtlasGlyph* glyph(const text::FontFace& face, const text::NormCoords& coords,
                            std::uint32_t glyph_id, float size, int phase);

    // An image of coverage texels of its own (a shape kept like a glyph), `width` × `height` row by
    // row, on a coverage page; none when the atlas is full or the texels are too few.
    std::optional<AtlasGlyph> add_coverage(std::uint32_t width, std::uint32_t height,
                                           std::span<const std::uint8_t> texels);
    // The same on a coverage page, each texel c standing for opaque grey (c, c, c, 255).
    std::optional<AtlasGlyph> add_grey(std::uint32_t width, std::uint32_t height,
                                       std::span<const std::uint8_t> texels);

    std::size_t page_count() const { return pages_.size(); }
    const AtlasPage& page(std::size_t i) const { return *pages_[i]; }
    void clear_dirty(std::size_t i) { pages_[i]->dirty = {}; }
    // The premultiplied texel at a page position.
    std::array<std::uint8_t, 4> texel(std::size_t page, std::uint32_t x, std::uint32_t y) const;
    AtlasCounts counts() const { return counts_; }

  private:
    struct Face;
    struct Key {
        const void* face = nullptr;
        std::uint64_t coords = 0;
        std::uint32_t glyph = 0;
        std::uint32_t size_step = 0;
        std::uint8_t phase = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    Face* face_for(const text::FontFace& face);
    std::optional<AtlasGlyph> place(std::uint32_t width, std::uint32_t height, bool colour);
    std::optional<AtlasGlyph> colour_glyph(Face& f, const text::FontFace& face,
                                           const text::NormCoords& coords, std::uint32_t glyph_id, float size,
                                           int phase);
    const AtlasGlyph* store(const Key& key, std::optional<AtlasGlyph> g);

    const GlyphHooks& hooks_;
    std::size_t max_pages_;
    void* library_ = nullptr;
    std::unordered_map<const void*, std::unique_ptr<Face>> faces_;
    std::unordered_map<Key, std::optional<AtlasGlyph>, KeyHash> glyphs_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    AtlasCounts counts_;
};

}  // namespace brendosta::ui_support
