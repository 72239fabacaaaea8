#pragma once
// Text shown in the font it stands for: a sample rendered by the document renderer on a throw-away
// preview document (never the open one), cached for the whole editor under a key of what changes its
// pixels, at most a few new ones a frame; and where a preview image lands when painted.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/text.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxFontPreviews = 2000;
inline constexpr int kPreviewsPerFrame = 2;

// Family, style, size, text, display scale, line height, letter spacing, decoration, case and
// variations; fills, link, decoration look and style id do not take part.
std::uint64_t font_preview_key(const model::TextStyle& style, std::string_view text, float ppp);

// An uploaded image: the interface's texture handle and its size in physical pixels.
struct PreviewImage {
    std::uint64_t texture = 0;
    std::uint32_t width = 0, height = 0;
    bool operator==(const PreviewImage&) const = default;
};

// Straight RGBA pixels of a rendered sample.
struct PreviewPixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
// The sample as a text layer of a throw-away document, at its natural size (at most 400 × 60), rendered
// at the display scale within 1..3; none when it cannot be measured or rendered.
std::optional<PreviewPixels> render_font_preview(const model::TextStyle& style, std::string_view text,
                                                 float ppp);

// The cache (a texture or "no image" per key), emptied only when an entry is stored past 2000.
class FontPreviewCache {
  public:
    // A hit: the image or none; a miss: std::nullopt outside.
    std::optional<std::optional<PreviewImage>> lookup(std::uint64_t key) const;
    void store(std::uint64_t key, std::optional<PreviewImage> image);
    std::size_t size() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::optional<PreviewImage>> entries_;
};
// The editor's one cache, in the toolkit's memory under "font_previews".
FontPreviewCache& font_preview_cache(ui_support::WidgetMemory& memory);

struct PreviewServices {
    std::function<std::optional<PreviewPixels>(const model::TextStyle&, std::string_view, float)> render =
        render_font_preview;
    std::function<std::optional<std::uint64_t>(const PreviewPixels&)> upload;  // none: no image
    std::function<void()> request_repaint;
};
// A cached preview; on a miss with budget left one is rendered (taking one from the budget) and stored,
// with none left a repaint is asked for and none returned.
std::optional<PreviewImage> font_preview_image(FontPreviewCache& cache, const model::TextStyle& style,
                                               std::string_view text, float ppp, int& budget,
                                               const PreviewServices& services);

// Where a preview lands: the rectangle and the texture coordinates that keep its left part and its
// middle, within the maximum size.
struct PreviewPlacement {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float width = 0;  // shown width
};
PreviewPlacement preview_placement(const PreviewImage& image, float ppp, float x, float y, float max_width,
                                   float max_height);
// The sample size of a style: its size within 6..max.
double sample_font_size(double font_size, double max_size);
// The style that previews a family's name in its regular face (else its first), none when the database
// falls back to another family or the face lacks a glyph of the name (spaces aside).
std::optional<model::TextStyle> family_name_preview_style(std::string_view family, double size);

}  // namespace brendosta::ui
