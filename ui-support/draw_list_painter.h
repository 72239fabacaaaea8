#pragma once
// The painter over an ImGui draw list, with the atlas pages as GL textures. Made and used on the UI
// thread while the window's GL context is current.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "ui-support/glyph_atlas.h"
#include "ui-support/painter.h"
#include "ui-support/texture.h"

namespace brendosta::ui_support {

// A galley as a frame drew it, for checking the drawn screen by rule: its text, its layout box and the
// box of its ink, in points; the clip it was drawn under; its colour; the draw list it went to.
struct DrawnText {
    std::string text;
    Rect box;
    Rect ink;
    Rect clip;
    Colour colour;
    const ImDrawList* list = nullptr;
};
// While a log is set (UI thread), every galley a draw-list painter draws is noted in it; none stops that.
void set_drawn_text_log(std::vector<DrawnText>* log);

// Brings the current window above the others, as a floating window does each frame, and then the open
// pop-ups back above it: a list the window itself opened stays on top and takes the pointer.
void keep_current_window_in_front();

// One texture per atlas page; only the texels glyphs were added to are sent again.
class AtlasTextures {
  public:
    void sync(GlyphAtlas& atlas);
    ImTextureID page(std::size_t i) const { return i < pages_.size() ? pages_[i]->id() : ImTextureID{}; }

  private:
    std::vector<std::unique_ptr<Texture>> pages_;
    std::vector<std::uint32_t> sent_rows_;  // per page: the rows from the top its texture holds
    std::vector<std::uint8_t> staging_;
};

// Kept shapes as coverage images in the atlas, by key, for as long as the atlas lives.
class ShapeImages {
  public:
    struct Image {
        bool kept = false;  // false: the shape can't be kept (several colours, textures) and is painted
        AtlasGlyph glyph;   // left and top: physical pixels from the shape's origin; empty draws nothing
    };
    const Image* find(std::uint64_t key) const {
        const auto it = images_.find(key);
        return it == images_.end() ? nullptr : &it->second;
    }
    // When full, shapes not kept yet are painted each time.
    bool full() const { return images_.size() >= kMaxImages; }
    bool add(std::uint64_t key, Image image) {
        if (full()) return false;
        images_.emplace(key, image);
        return true;
    }
    std::size_t size() const { return images_.size(); }

  private:
    static constexpr std::size_t kMaxImages = 8192;
    std::unordered_map<std::uint64_t, Image> images_;
};

class DrawListPainter final : public Painter {
  public:
    DrawListPainter(ImDrawList* list, GlyphAtlas& atlas, AtlasTextures& textures, float ppp,
                    ShapeImages* images = nullptr)
        : list_(list), atlas_(atlas), textures_(textures), ppp_(ppp > 0 ? ppp : 1), images_(images) {}
    void fill_rect(Rect r, Colour c, float radius) override;
    void stroke_rect(Rect r, Colour c, float radius, float width) override;
    void line(Point a, Point b, Colour c, float width) override;
    void polyline(std::span<const Point> points, Colour c, float width, bool closed) override;
    void fill_convex(std::span<const Point> points, Colour c) override;
    void circle(Point centre, float radius, Colour c, float stroke_width) override;
    void galley(const SharedGalley& g, Point at, Colour c) override;
    void push_clip(Rect r) override;
    void pop_clip() override;
    void mesh(std::span<const Point> vertices, std::span<const Colour> colours,
              std::span<const std::uint32_t> indices) override;
    // A rectangle in an opaque colour replacing whatever lies under it, cleared on the GPU inside the clip
    // when its edges lie on whole pixels (a software GL shades and blends every pixel of a fill, and
    // clears them for next to nothing); else filled.
    void cover_rect(Rect r, Colour c) override;
    // A low rounded rectangle drawn from kept coverage leaves out the rows of its middle that `under`
    // spans; anything else is filled whole.
    void fill_rect_over(Rect r, Colour c, float radius, Rect under) override;
    // With its top and bottom on whole pixels, one quad in the colours across times a kept grey ramp of
    // one texel a pixel row, on the page the shapes are drawn from: opaque, no black under it to clear and
    // no draw call of its own. Else as the default.
    void darkening_rect(Rect r, Colour left, Colour right) override;
    // The quads the list's own fills would add, in one texture switch and one reservation.
    void fill_rects(std::span<const Rect> rects, std::span<const Colour> colours) override;
    // The first shape of a key is painted and its vertices kept; the later ones are copies, moved.
    void stamp(std::uint64_t key, Point at, const std::function<void(Painter&, Point)>& shape) override;
    // The copies of a run in one reservation.
    void stamps(std::uint64_t key, std::span<const Point> at,
                const std::function<void(Painter&, Point)>& shape) override;
    // Kept as an image after the first time when the painter has a store of images.
    void kept_shape(std::uint64_t key, Point at, Colour tint,
                    const std::function<void(Painter&, Point)>& shape) override;
    // The corner or end images the rectangle would be drawn from, made and kept.
    void prepare_rounded_rect(Rect r, float radius, float stroke) override;
    // The list's vertex count; turning moves the vertices added since, glyph quads included.
    std::size_t shape_mark() const override;
    void rotate_since(std::size_t mark, Point pivot, float angle) override;
    // A texture over the rectangle, coordinates (0, 0)–(1, 1), tinted.
    void image(ImTextureID texture, Rect r, Colour tint);
    // Draws into another list from now on (a pop-up window's); the list drawn into until now.
    ImDrawList* swap_list(ImDrawList* list) {
        stamps_.clear();
        return std::exchange(list_, list);
    }

  private:
    // The texture shapes are drawn with: the atlas page text was last drawn from (its white cell), none
    // before the atlas has a page.
    ImTextureID shape_texture();
    // The shape painted into a list of its own and turned into coverage; not kept when it isn't one run
    // of triangles in `tint`'s colour.
    ShapeImages::Image keep_shape(Point at, Colour tint, const std::function<void(Painter&, Point)>& shape);
    void draw_image(const AtlasGlyph& g, Point at, Colour tint);
    // A grey ramp for `rows` pixel rows, made once and kept: a strip three texels high whose texels
    // 1 … rows of the middle row are the brightness at the middle of each row, white to black, the end
    // ones repeated beside them. None without a store or room for it.
    const AtlasGlyph* darkening_ramp(std::uint32_t rows);
    // A rounded rectangle from kept coverage, filled (`stroke` 0) or outlined `stroke` wide: a low one as
    // its two ends and the middle (six triangles), a taller one as nine pieces (eighteen; an outline eight
    // and sixteen), where the list's anti-aliased path takes tens of thin ones that a software GL pays
    // for one by one. False where it can't be. Without `draw`, only the images are made. A fill's middle
    // leaves out the rows `under` (opaque, in its colour already, on whole pixels) spans across it.
    bool rounded_from_images(Rect r, Colour c, float radius, float stroke, bool draw = true,
                             const Rect* under = nullptr);
    // The list's own rounded fill or outline from `margin` pixels outside its left edge to two columns
    // past the corner (`side` pixels), kept: a whole end when `rows` spans the height and its margins,
    // else the top-left corner. None when the store or the atlas is full.
    const AtlasGlyph* edge_image(float radius, std::uint32_t margin, std::uint32_t side, std::uint32_t rows,
                                 float stroke);
    static constexpr float kMaxCornerPixels = 48, kMaxEndPixels = 64;
    static constexpr std::uint32_t kStraightTexels = 2;

    ImDrawList* list_;
    GlyphAtlas& atlas_;
    AtlasTextures& textures_;
    float ppp_;
    ShapeImages* images_;
    std::size_t shape_page_ = 0;
    bool synced_ = false;
    // A stamp's vertices around its origin and its indices from 0, with the texture they were made
    // for; none kept (`copyable` false) when painting it split the list's vertex run.
    struct Stamp {
        std::uint64_t key = 0;
        ImTextureID texture{};
        bool copyable = false;
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
    };
    std::vector<Stamp> stamps_;
};

}  // namespace brendosta::ui_support
