#pragma once
// The painter over an ImGui draw list, with the atlas pages as GL textures. Made and used on the UI
// thread while the window's GL context is current.

#include <memory>
#include <utility>
#include <vector>

#include <imgui.h>

#include "ui-support/glyph_atlas.h"
#include "ui-support/painter.h"
#include "ui-support/texture.h"

namespace brendosta::ui_support {

// One texture per atlas page; only the rows glyphs were added to are sent again.
class AtlasTextures {
  public:
    void sync(GlyphAtlas& atlas);
    ImTextureID page(std::size_t i) const { return i < pages_.size() ? pages_[i]->id() : ImTextureID{}; }

  private:
    std::vector<std::unique_ptr<Texture>> pages_;
    std::vector<std::uint8_t> staging_;
};

class DrawListPainter final : public Painter {
  public:
    DrawListPainter(ImDrawList* list, GlyphAtlas& atlas, AtlasTextures& textures, float ppp)
        : list_(list), atlas_(atlas), textures_(textures), ppp_(ppp > 0 ? ppp : 1) {}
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
    // The first shape of a key is painted and its vertices kept; the later ones are copies, moved.
    void stamp(std::uint64_t key, Point at, const std::function<void(Painter&, Point)>& shape) override;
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

    ImDrawList* list_;
    GlyphAtlas& atlas_;
    AtlasTextures& textures_;
    float ppp_;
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
