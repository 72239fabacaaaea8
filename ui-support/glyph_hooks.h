#pragma once
// The two places where the interface's text path asks for outside help: the coverage bitmap of a glyph
// about to enter the atlas, and the advance of each shaped glyph. Each is a set-once slot; an empty slot
// or an answer of none leaves the atlas's own rasterising and the shaper's advance as they are.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brendosta::ui_support {

struct GlyphBitmapRequest {
    std::span<const std::uint8_t> font_data;  // the whole font file
    std::uint32_t face_index = 0;
    std::uint32_t glyph_id = 0;
    float size = 0;             // em size, physical pixels
    float subpixel_x = 0;       // 0, 0.25, 0.5 or 0.75
    std::int32_t origin_x = 0;  // left of the pixel box from the pen position, whole pixels
    std::int32_t origin_y = 0;  // top of the pixel box from the baseline, y downward
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// width × height coverage bytes, rows top to bottom; anything else is dropped by the caller.
using GlyphBitmapHook = std::optional<std::vector<std::uint8_t>> (*)(const GlyphBitmapRequest&);
// The advance in physical pixels at the em size.
using GlyphAdvanceHook = std::optional<float> (*)(std::span<const std::uint8_t> font_data,
                                                  std::uint32_t face_index, std::uint32_t glyph_id,
                                                  float size);

// A pair of set-once slots. The process has one (`glyph_hooks`); tests make their own.
class GlyphHooks {
  public:
    // True when this call filled the slot; a filled slot keeps its first function.
    bool set_bitmap_hook(GlyphBitmapHook hook) {
        GlyphBitmapHook expected = nullptr;
        return hook && bitmap_.compare_exchange_strong(expected, hook, std::memory_order_acq_rel);
    }
    bool set_advance_hook(GlyphAdvanceHook hook) {
        GlyphAdvanceHook expected = nullptr;
        return hook && advance_.compare_exchange_strong(expected, hook, std::memory_order_acq_rel);
    }
    GlyphBitmapHook bitmap_hook() const { return bitmap_.load(std::memory_order_acquire); }
    GlyphAdvanceHook advance_hook() const { return advance_.load(std::memory_order_acquire); }

  private:
    std::atomic<GlyphBitmapHook> bitmap_{nullptr};
    std::atomic<GlyphAdvanceHook> advance_{nullptr};
};

GlyphHooks& glyph_hooks();

// Fills the process's slots with the FreeType rasteriser's two callbacks, bitmap first; true only when
// this call stored both.
bool install_text_hooks();
bool install_text_hooks(GlyphHooks& hooks);

}  // namespace brendosta::ui_support
