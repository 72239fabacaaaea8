#pragma once
// Interface text drawn from our own glyph atlas: a text is laid out by the text module (shaping,
// bidi, fallback), each glyph is rasterised once with FreeType at its pixel size and packed into one
// alpha atlas, and a drawn text is a list of quads into it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brendosta::ui {

inline constexpr std::uint32_t kAtlasSide = 1024;

// One glyph's place on screen (points, from the text's top-left) and in the atlas (pixels).
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t ax = 0, ay = 0, aw = 0, ah = 0;
};

struct TextQuads {
    std::vector<GlyphQuad> quads;
    float width = 0, height = 0;  // of the laid-out text, points
};

class GlyphAtlas {
  public:
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Lays out `text` in the interface font at `size` points, wrapped at `wrap_width` points when it is
    // positive; glyphs that do not fit into the full atlas are left out. `ppp` is pixels per point.
    TextQuads layout(std::string_view text, float size, float wrap_width, float ppp);

    // White with the glyphs' coverage as alpha, kAtlasSide × kAtlasSide RGBA.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Bumped whenever glyphs were added; the texture is uploaded again then.
    std::uint64_t generation() const { return generation_; }

  private:
    struct Face;
    struct Slot {
        std::uint32_t x = 0, y = 0, w = 0, h = 0;
        int left = 0, top = 0;  // bearing, pixels
        bool fits = false;
    };
    const Slot* glyph(const void* face_key, std::uint32_t glyph_id, std::uint32_t pixel_size,
                      const std::shared_ptr<const void>& face_hold, const std::uint8_t* bytes,
                      std::size_t size, std::uint32_t index);

    void* library_ = nullptr;
    std::unordered_map<const void*, std::unique_ptr<Face>> faces_;
    std::unordered_map<std::uint64_t, Slot> slots_;  // (face number, glyph, pixel size)
    std::vector<std::uint8_t> pixels_;
    std::uint32_t shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace brendosta::ui
