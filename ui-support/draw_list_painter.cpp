#include "ui-support/draw_list_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <SDL_opengl.h>
#include <imgui_internal.h>

#include "ui-support/item_keys.h"
#include "ui-support/shape_coverage.h"

namespace brendosta::ui_support {

void keep_current_window_in_front() {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
        if (popup.Window) ImGui::BringWindowToDisplayFront(popup.Window);
}
namespace {

std::vector<DrawnText>* g_drawn_texts = nullptr;

ImU32 im(Colour c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}
ImVec2 im(Point p) {
    return ImVec2(p.x, p.y);
}

void to_path(ImDrawList* list, std::span<const Point> points) {
    list->_Path.resize(static_cast<int>(points.size()));
    ImVec2* out = list->_Path.Data;
    for (Point p : points)
        *out++ = im(p);
}

// Shapes drawn with the atlas page's texture and its white cell instead of the ImGui font texture, so
// that a run of text and shapes stays one draw call: each change of texture is a draw call of its own,
// and a software GL pays dearly for each. Lines then take geometric anti-aliasing.
class ShapeTexture {
  public:
    ShapeTexture(ImDrawList* list, ImTextureID texture) : list_(list) {
        if (!texture) return;
        active_ = true;
        list_->PushTextureID(texture);
        auto* data = const_cast<ImDrawListSharedData*>(list_->_Data);  // the context owns it, not const
        saved_uv_ = data->TexUvWhitePixel;
        data->TexUvWhitePixel = ImVec2(kAtlasWhiteUv, kAtlasWhiteUv);
        saved_flags_ = list_->Flags;
        list_->Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
    }
    ~ShapeTexture() {
        if (!active_) return;
        list_->Flags = saved_flags_;
        const_cast<ImDrawListSharedData*>(list_->_Data)->TexUvWhitePixel = saved_uv_;
        list_->PopTextureID();
    }
    ShapeTexture(const ShapeTexture&) = delete;
    ShapeTexture& operator=(const ShapeTexture&) = delete;

  private:
    ImDrawList* list_;
    bool active_ = false;
    ImVec2 saved_uv_;
    ImDrawListFlags saved_flags_ = 0;
};

// `n` vertices from `from` to `to`, their positions moved by `by`; texture coordinates and colours are
// copied bit for bit.
void copy_moved(const ImDrawVert* from, ImDrawVert* to, std::size_t n, Point by) {
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(ImDrawVert) == 20, "x, y, u, v, colour");
    // Four vertices are five vectors of four lanes; the positions sit at the same lanes in every four.
    const float x = by.x, y = by.y;
    const __m128 add[5] = {_mm_setr_ps(x, y, 0, 0), _mm_setr_ps(0, x, y, 0), _mm_setr_ps(0, 0, x, y),
                           _mm_setr_ps(0, 0, 0, x), _mm_setr_ps(y, 0, 0, 0)};
    const auto mask = [](int a, int b, int c, int d) { return _mm_castsi128_ps(_mm_setr_epi32(a, b, c, d)); };
    const __m128 lanes[5] = {mask(-1, -1, 0, 0), mask(0, -1, -1, 0), mask(0, 0, -1, -1), mask(0, 0, 0, -1),
                             mask(-1, 0, 0, 0)};
    const auto* src = reinterpret_cast<const float*>(from);
    auto* dst = reinterpret_cast<float*>(to);
    for (; i + 4 <= n; i += 4, src += 20, dst += 20)
        for (int k = 0; k < 5; ++k) {
            const __m128 v = _mm_loadu_ps(src + 4 * k);
            // Added lanes where a position is, the bits as they were elsewhere (a colour read as a float
            // can be a NaN or −0, which an addition would change).
            const __m128 moved = _mm_add_ps(v, add[k]);
            _mm_storeu_ps(dst + 4 * k, _mm_or_ps(_mm_and_ps(lanes[k], moved), _mm_andnot_ps(lanes[k], v)));
        }
#endif
    for (; i < n; ++i) {
        ImDrawVert v = from[i];
        v.pos.x += by.x;
        v.pos.y += by.y;
        to[i] = v;
    }
}

}  // namespace

void AtlasTextures::sync(GlyphAtlas& atlas) {
    for (std::size_t i = 0; i < atlas.page_count(); ++i) {
        const AtlasPage& page = atlas.page(i);
        if (i >= pages_.size()) {
            pages_.push_back(std::make_unique<Texture>());
            pages_.back()->allocate(kAtlasPageSide, kAtlasPageSide);
            sent_rows_.push_back(0);
        }
        const DirtyRect& changed = page.dirty;
        std::uint32_t& sent = sent_rows_[i];
        if (changed.empty() && sent > 0) continue;
        // One texel more on each side: filtering reads the clear border around a glyph's cell.
        DirtyRect r;
        if (!changed.empty())
            r = {changed.x0 > 0 ? changed.x0 - 1 : 0, changed.y0 > 0 ? changed.y0 - 1 : 0,
                 std::min(changed.x1 + 1, kAtlasPageSide), std::min(changed.y1 + 1, kAtlasPageSide)};
        // Only the changed texels go up, but rows never sent read undefined in a fresh texture: rows
        // reached for the first time go up whole, down past the shelf they belong to.
        if (sent == 0 || r.y1 > sent)
            r = {0, sent == 0 ? 0 : std::min(r.y0, sent), kAtlasPageSide,
                 std::min(std::max(r.y1, page.shelf_y + page.shelf_h + 2), kAtlasPageSide)};
        if (!r.empty()) {
            page_texels_rgba(page, r, staging_);
            pages_[i]->update_rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, staging_.data());
            sent = std::max(sent, r.y1);
        }
        atlas.clear_dirty(i);
    }
}

void DrawListPainter::fill_rect(Rect r, Colour c, float radius) {
    if (radius > 0 && c.a > 0 && rounded_from_images(r, c, radius, 0)) return;
    const ShapeTexture texture(list_, shape_texture());
    list_->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), im(c), radius);
}

void DrawListPainter::fill_rects(std::span<const Rect> rects, std::span<const Colour> colours) {
    const std::size_t n = std::min(rects.size(), colours.size());
    // Clear ones add nothing, as the list's fill leaves them out.
    int quads = 0;
    for (std::size_t i = 0; i < n; ++i)
        quads += colours[i].a > 0;
    if (quads == 0) return;
    const ShapeTexture texture(list_, shape_texture());
    list_->PrimReserve(quads * 6, quads * 4);
    for (std::size_t i = 0; i < n; ++i)
        if (colours[i].a > 0)
            list_->PrimRect(ImVec2(rects[i].x0, rects[i].y0), ImVec2(rects[i].x1, rects[i].y1),
                            im(colours[i]));
}

const AtlasGlyph* DrawListPainter::edge_image(float radius, std::uint32_t margin, std::uint32_t side,
                                              std::uint32_t rows, float stroke) {
    // Radius, rows, scale, fringe and stroke decide the texels; the tag keeps the keys apart from shapes'.
    const float height = static_cast<float>(rows), columns = static_cast<float>(side);
    const std::uint64_t key =
        shape_key(0x52C0F7E5A1D3B9ull, {radius, height, ppp_, list_->_FringeScale, stroke, columns});
    if (const ShapeImages::Image* image = images_->find(key)) return image->kept ? &image->glyph : nullptr;
    if (images_->full()) return nullptr;
    // The list's own fill (or outline) of a rectangle wide enough to keep the radius and two straight
    // columns past the corner, its left columns (the fringe outside included) as coverage: a whole end
    // when `rows` spans the height, else the top-left corner of a square.
    ImDrawList scratch(list_->_Data);
    scratch._ResetForNewFrame();
    // Lines as the shapes' texture draws them: geometric anti-aliasing.
    scratch.Flags = list_->Flags & ~ImDrawListFlags_AntiAliasedLinesUseTex;
    scratch._FringeScale = list_->_FringeScale;
    scratch.PushClipRectFullScreen();
    const std::uint32_t cols = margin + side + kStraightTexels;
    const float wide = 2 * static_cast<float>(cols) / ppp_ + 2;
    const bool end = rows != cols;
    const float tall = end ? static_cast<float>(rows - 2 * margin) / ppp_ : wide;
    if (stroke > 0) {
        const float h = stroke * 0.5f;  // as stroke_rect insets it
        scratch.AddRect(ImVec2(h, h), ImVec2(wide - h, tall - h), IM_COL32_WHITE, radius, 0, stroke);
    } else {
        scratch.AddRectFilled(ImVec2(0, 0), ImVec2(wide, tall), IM_COL32_WHITE, radius);
    }
    const ShapeCoverage coverage = shape_coverage(
        {scratch.VtxBuffer.Data, static_cast<std::size_t>(scratch.VtxBuffer.Size)},
        {scratch.IdxBuffer.Data, static_cast<std::size_t>(scratch.IdxBuffer.Size)}, ImVec2(0, 0), ppp_);
    std::vector<std::uint8_t> texels(std::size_t{cols} * rows, 0);
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < cols; ++x) {
            const std::int64_t cx = std::int64_t{x} - margin - coverage.left;
            const std::int64_t cy = std::int64_t{y} - margin - coverage.top;
            if (cx >= 0 && cy >= 0 && cx < coverage.width && cy < coverage.height)
                texels[std::size_t{y} * cols + x] =
                    coverage
                        .texels[static_cast<std::size_t>(cy) * coverage.width + static_cast<std::size_t>(cx)];
        }
    ShapeImages::Image made;
    if (const std::optional<AtlasGlyph> placed = atlas_.add_coverage(cols, rows, texels)) {
        made.kept = true;
        made.glyph = *placed;
        textures_.sync(atlas_);
    }
    (void)images_->add(key, made);
    const ShapeImages::Image* image = images_->find(key);
    return image && image->kept ? &image->glyph : nullptr;
}

bool DrawListPainter::rounded_from_images(Rect r, Colour c, float radius, float stroke, bool draw,
                                          const Rect* under) {
    const ImDrawListFlags aa =
        stroke > 0 ? ImDrawListFlags_AntiAliasedLines : ImDrawListFlags_AntiAliasedFill;
    if (!images_ || !(list_->Flags & aa)) return false;
    if (stroke > 0 && !(stroke <= 8)) return false;
    // Only where the list would keep the radius (it shrinks one too big for the rectangle) and the
    // edges sit on whole pixels, so that the texels fall on the pixels they were made for. An outline's
    // path runs half its width and half a point more inside.
    const float inset = stroke > 0 ? 2 * (stroke * 0.5f + 0.5f) : 0;
    if (!(radius <= (r.x1 - r.x0 - inset) * 0.5f - 1 && radius <= (r.y1 - r.y0 - inset) * 0.5f - 1))
        return false;
    const auto whole = [this](float v) {
        const float p = v * ppp_;
        return std::fabs(p - std::round(p)) < 1e-3f;
    };
    if (!whole(r.x0) || !whole(r.y0) || !whole(r.x1) || !whole(r.y1)) return false;
    // An outline's corner ends past the radius by its inset, and its joins lean a little further.
    const float corner = stroke > 0 ? radius + stroke + 1 : radius;
    const float side_px = std::ceil(corner * ppp_ - 1e-3f);
    if (!(side_px >= 1 && side_px <= kMaxCornerPixels)) return false;
    // A fill's fringe reaches half its width past each edge, an outline's at most its whole width past
    // its middle: the pixels whose centres it covers.
    const float reach = (stroke > 0 ? 1.0f : 0.5f) * list_->_FringeScale * ppp_;
    const float margin_px = std::max(0.0f, std::ceil(reach - 0.5f - 1e-3f));
    if (!(margin_px <= 4)) return false;
    const auto side = static_cast<std::uint32_t>(side_px), margin = static_cast<std::uint32_t>(margin_px);
    const std::uint32_t cols = margin + side + kStraightTexels;
    const float height_px = std::round((r.y1 - r.y0) * ppp_);
    if (!(std::round((r.x1 - r.x0) * ppp_) >= 2 * static_cast<float>(side + kStraightTexels))) return false;
    // A low rectangle (a field, a button) takes whole ends: three quads. A taller one takes nine.
    const bool ends = height_px <= kMaxEndPixels;
    const auto rows = ends ? static_cast<std::uint32_t>(height_px) + 2 * margin : cols;
    if (!ends && !(height_px >= 2 * static_cast<float>(side + kStraightTexels))) return false;
    const AtlasGlyph* image = edge_image(radius, margin, side, rows, stroke);
    if (!image) return false;
    if (!draw) return true;
    if (!synced_) textures_.sync(atlas_);
    synced_ = true;
    // Images and middle on the image's page, whose white cell the middle samples: one texture.
    shape_page_ = image->page;
    const ShapeTexture texture(list_, shape_texture());
    const ImU32 col = im(c);
    const float k = side_px / ppp_, m = margin_px / ppp_;
    constexpr float page = kAtlasPageSide;
    // Texel column 0 is the outer edge; column `inner` ends the corner, `straight` is the centre of a
    // column past it, which the edges between corners repeat. The right and bottom read it mirrored.
    const float u0 = static_cast<float>(image->x) / page, v0 = static_cast<float>(image->y) / page;
    const float u_in = static_cast<float>(image->x + margin + side) / page;
    const float u_straight = (static_cast<float>(image->x + margin + side + kStraightTexels) - 0.5f) / page;
    const float x0 = r.x0 - m, x1 = r.x1 + m, y0 = r.y0 - m, y1 = r.y1 + m;
    if (ends) {
        const float v1 = static_cast<float>(image->y + rows) / page;
        // The middle's rows inside `under` keep its colour whatever their coverage: only the rows above
        // or below it are drawn. Its rows are the image's, one texel a pixel.
        float my0 = y0, my1 = y1;
        if (under && stroke == 0 && c.a == 255 && under->x0 <= r.x0 + k && under->x1 >= r.x1 - k &&
            whole(under->y0) && whole(under->y1)) {
            if (under->y0 <= my0) my0 = std::max(my0, under->y1);
            if (under->y1 >= my1) my1 = std::min(my1, under->y0);
        }
        const bool middle = my1 > my0;
        const auto v_at = [&](float y) { return v0 + std::round((y - y0) * ppp_) / page; };
        list_->PrimReserve((middle ? 3 : 2) * 6, (middle ? 3 : 2) * 4);
        list_->PrimRectUV(ImVec2(x0, y0), ImVec2(r.x0 + k, y1), ImVec2(u0, v0), ImVec2(u_in, v1), col);
        if (middle)
            list_->PrimRectUV(ImVec2(r.x0 + k, my0), ImVec2(r.x1 - k, my1), ImVec2(u_straight, v_at(my0)),
                              ImVec2(u_straight, v_at(my1)), col);
        list_->PrimRectUV(ImVec2(r.x1 - k, y0), ImVec2(x1, y1), ImVec2(u_in, v0), ImVec2(u0, v1), col);
        return true;
    }
    const float v_in = static_cast<float>(image->y + margin + side) / page;
    const float v_straight = (static_cast<float>(image->y + margin + side + kStraightTexels) - 0.5f) / page;
    const float ix0 = r.x0 + k, ix1 = r.x1 - k, iy0 = r.y0 + k, iy1 = r.y1 - k;
    // An outline leaves the middle empty, and its straight edges end where its coverage does: its path
    // runs half a point and half its width inside, its fringe reaches at most half its width and a
    // fringe further. A tall card's edges are then a few pixels deep rather than a corner's width, texels
    // that are all clear left out.
    float e = k, ue = u_in, ve = v_in;
    if (stroke > 0) {
        const float deep_px = std::min(side_px, std::ceil((stroke + 0.5f + list_->_FringeScale) * ppp_) + 1);
        e = deep_px / ppp_;
        ue = static_cast<float>(image->x + margin) / page + deep_px / page;
        ve = static_cast<float>(image->y + margin) / page + deep_px / page;
    }
    const int pieces = stroke > 0 ? 8 : 9;
    list_->PrimReserve(pieces * 6, pieces * 4);
    list_->PrimRectUV(ImVec2(x0, y0), ImVec2(ix0, iy0), ImVec2(u0, v0), ImVec2(u_in, v_in), col);
    list_->PrimRectUV(ImVec2(ix1, y0), ImVec2(x1, iy0), ImVec2(u_in, v0), ImVec2(u0, v_in), col);
    list_->PrimRectUV(ImVec2(x0, iy1), ImVec2(ix0, y1), ImVec2(u0, v_in), ImVec2(u_in, v0), col);
    list_->PrimRectUV(ImVec2(ix1, iy1), ImVec2(x1, y1), ImVec2(u_in, v_in), ImVec2(u0, v0), col);
    list_->PrimRectUV(ImVec2(ix0, y0), ImVec2(ix1, r.y0 + e), ImVec2(u_straight, v0), ImVec2(u_straight, ve),
                      col);
    list_->PrimRectUV(ImVec2(ix0, r.y1 - e), ImVec2(ix1, y1), ImVec2(u_straight, ve), ImVec2(u_straight, v0),
                      col);
    list_->PrimRectUV(ImVec2(x0, iy0), ImVec2(r.x0 + e, iy1), ImVec2(u0, v_straight), ImVec2(ue, v_straight),
                      col);
    list_->PrimRectUV(ImVec2(r.x1 - e, iy0), ImVec2(x1, iy1), ImVec2(ue, v_straight), ImVec2(u0, v_straight),
                      col);
    if (stroke > 0) return true;
    const ImVec2 white(kAtlasWhiteUv, kAtlasWhiteUv);
    list_->PrimRectUV(ImVec2(ix0, iy0), ImVec2(ix1, iy1), white, white, col);
    return true;
}

void DrawListPainter::prepare_rounded_rect(Rect r, float radius, float stroke) {
    if (radius > 0 && stroke >= 0) (void)rounded_from_images(r, {255, 255, 255, 255}, radius, stroke, false);
}

namespace {

// Clears the command's clip rectangle to the colour packed in its callback data, as the back ends turn a
// clip into a scissor; the clear colour is put back.
void clear_clip(const ImDrawList*, const ImDrawCmd* cmd) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
    const float x0 = (cmd->ClipRect.x - off.x) * scale.x, y0 = (cmd->ClipRect.y - off.y) * scale.y;
    const float x1 = (cmd->ClipRect.z - off.x) * scale.x, y1 = (cmd->ClipRect.w - off.y) * scale.y;
    if (!(x1 > x0 && y1 > y0)) return;
    const auto height = static_cast<int>(data->DisplaySize.y * scale.y);
    const auto packed = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData));
    GLfloat saved[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
              static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
    const auto channel = [packed](int shift) { return static_cast<GLfloat>((packed >> shift) & 0xFF) / 255; };
    glClearColor(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(saved[0], saved[1], saved[2], saved[3]);
}

}  // namespace

void DrawListPainter::cover_rect(Rect r, Colour c) {
    const auto whole = [this](float v) {
        const float p = v * ppp_;
        return std::fabs(p - std::round(p)) < 1e-3f;
    };
    if (c.a != 255 || !whole(r.x0) || !whole(r.y0) || !whole(r.x1) || !whole(r.y1)) return fill_rect(r, c, 0);
    if (!(r.x1 > r.x0 && r.y1 > r.y0)) return;
    // The clip narrowed to the rectangle is what the callback clears: pixels the fill would have covered.
    list_->PushClipRect(im(Point{r.x0, r.y0}), im(Point{r.x1, r.y1}), true);
    list_->AddCallback(clear_clip, reinterpret_cast<void*>(static_cast<std::uintptr_t>(im(c))));
    list_->PopClipRect();
}

void DrawListPainter::fill_rect_over(Rect r, Colour c, float radius, Rect under) {
    if (radius > 0 && c.a == 255 && rounded_from_images(r, c, radius, 0, true, &under)) return;
    fill_rect(r, c, radius);
}

const AtlasGlyph* DrawListPainter::darkening_ramp(std::uint32_t rows) {
    if (!images_ || rows == 0 || rows + 4 > kAtlasPageSide) return nullptr;
    const std::uint64_t key = shape_key(0xDA4C0C011ull, {static_cast<float>(rows)});
    if (const ShapeImages::Image* image = images_->find(key)) return image->kept ? &image->glyph : nullptr;
    if (images_->full()) return nullptr;
    // Lying along a shelf rather than across it, the ramp keeps the shelf as low as the glyphs' own.
    const std::uint32_t width = rows + 2;
    std::vector<std::uint8_t> texels(std::size_t{width} * 3);
    for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint32_t row = std::clamp<std::uint32_t>(i, 1, rows) - 1;
        const float brightness = 1 - (static_cast<float>(row) + 0.5f) / static_cast<float>(rows);
        texels[i] = texels[width + i] = texels[2 * width + i] =
            static_cast<std::uint8_t>(std::lround(brightness * 255));
    }
    ShapeImages::Image made;
    if (const std::optional<AtlasGlyph> placed = atlas_.add_grey(width, 3, texels)) {
        made.kept = true;
        made.glyph = *placed;
    }
    (void)images_->add(key, made);
    const ShapeImages::Image* image = images_->find(key);
    return image && image->kept ? &image->glyph : nullptr;
}

void DrawListPainter::darkening_rect(Rect r, Colour left, Colour right) {
    const auto whole = [this](float v) {
        const float p = v * ppp_;
        return std::fabs(p - std::round(p)) < 1e-3f;
    };
    const float rows = std::round(r.height() * ppp_);
    const AtlasGlyph* ramp = left.a == 255 && right.a == 255 && r.x1 > r.x0 && rows >= 1 &&
                                     rows < static_cast<float>(kAtlasPageSide) && whole(r.y0) && whole(r.y1)
                                 ? darkening_ramp(static_cast<std::uint32_t>(rows))
                                 : nullptr;
    if (!ramp) return Painter::darkening_rect(r, left, right);
    textures_.sync(atlas_);
    synced_ = true;
    // The quad reads the ramp down its length: each pixel row at the centre of its own texel, the
    // brightness of that row, times the colour across. Nothing shows through.
    shape_page_ = ramp->page;
    const ShapeTexture texture(list_, shape_texture());
    constexpr float side = kAtlasPageSide;
    const float u0 = static_cast<float>(ramp->x + 1) / side,
                u1 = (static_cast<float>(ramp->x + 1) + rows) / side;
    const float v = (static_cast<float>(ramp->y) + 1.5f) / side;
    list_->PrimReserve(6, 4);
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    list_->PrimWriteVtx(ImVec2(r.x0, r.y0), ImVec2(u0, v), im(left));
    list_->PrimWriteVtx(ImVec2(r.x1, r.y0), ImVec2(u0, v), im(right));
    list_->PrimWriteVtx(ImVec2(r.x0, r.y1), ImVec2(u1, v), im(left));
    list_->PrimWriteVtx(ImVec2(r.x1, r.y1), ImVec2(u1, v), im(right));
    for (const int i : {0, 1, 2, 1, 3, 2})
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

void DrawListPainter::image(ImTextureID texture, Rect r, Colour tint) {
    list_->AddImage(texture, ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), ImVec2(0, 0), ImVec2(1, 1), im(tint));
}

void DrawListPainter::stroke_rect(Rect r, Colour c, float radius, float width) {
    if (radius > 0 && width > 0 && c.a > 0 && rounded_from_images(r, c, radius, width)) return;
    const ShapeTexture texture(list_, shape_texture());
    // Inside the rectangle, so a 1-point outline stays within its cell.
    const float h = width * 0.5f;
    list_->AddRect(ImVec2(r.x0 + h, r.y0 + h), ImVec2(r.x1 - h, r.y1 - h), im(c), radius, 0, width);
}

void DrawListPainter::line(Point a, Point b, Colour c, float width) {
    const ShapeTexture texture(list_, shape_texture());
    list_->AddLine(im(a), im(b), im(c), width);
}

void DrawListPainter::polyline(std::span<const Point> points, Colour c, float width, bool closed) {
    const ShapeTexture texture(list_, shape_texture());
    // The list's own path buffer keeps its capacity from call to call: no allocation per shape.
    to_path(list_, points);
    list_->PathStroke(im(c), closed ? ImDrawFlags_Closed : 0, width);
}

void DrawListPainter::fill_convex(std::span<const Point> points, Colour c) {
    const ShapeTexture texture(list_, shape_texture());
    to_path(list_, points);
    list_->PathFillConvex(im(c));
}

void DrawListPainter::mesh(std::span<const Point> vertices, std::span<const Colour> colours,
                           std::span<const std::uint32_t> indices) {
    const std::size_t n = std::min(vertices.size(), colours.size());
    // A draw-list index is 16 bits wide: a mesh takes at most 65,536 vertices.
    if (n == 0 || n > 65536 || indices.empty()) return;
    for (std::uint32_t i : indices)
        if (i >= n) return;
    const ShapeTexture texture(list_, shape_texture());
    const ImVec2 uv = list_->_Data->TexUvWhitePixel;
    list_->PrimReserve(static_cast<int>(indices.size()), static_cast<int>(n));
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    for (std::size_t i = 0; i < n; ++i)
        list_->PrimWriteVtx(im(vertices[i]), uv, im(colours[i]));
    for (std::uint32_t i : indices)
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

void DrawListPainter::stamp(std::uint64_t key, Point at, const std::function<void(Painter&, Point)>& shape) {
    stamps(key, {&at, 1}, shape);
}

void DrawListPainter::stamps(std::uint64_t key, std::span<const Point> at,
                             const std::function<void(Painter&, Point)>& shape) {
    if (at.empty()) return;
    const ImTextureID texture_now = shape_texture();
    auto kept = std::find_if(stamps_.begin(), stamps_.end(), [&](const Stamp& s) { return s.key == key; });
    if (kept == stamps_.end() || kept->texture != texture_now) {
        // The first one painted and kept; the others copied from it below.
        const int vtx0 = list_->VtxBuffer.Size, idx0 = list_->IdxBuffer.Size;
        const unsigned base = list_->_VtxCurrentIdx;
        shape(*this, at.front());
        Stamp s;
        s.key = key;
        s.texture = texture_now;
        const int vtx = list_->VtxBuffer.Size - vtx0;
        // One run of vertices numbered on from `base`: a shape that started a new run can't be copied.
        s.copyable = vtx > 0 && list_->_VtxCurrentIdx == base + static_cast<unsigned>(vtx);
        if (s.copyable) {
            s.vertices.assign(list_->VtxBuffer.Data + vtx0, list_->VtxBuffer.Data + list_->VtxBuffer.Size);
            for (ImDrawVert& v : s.vertices) {
                v.pos.x -= at.front().x;
                v.pos.y -= at.front().y;
            }
            for (int i = idx0; i < list_->IdxBuffer.Size; ++i)
                s.indices.push_back(static_cast<ImDrawIdx>(list_->IdxBuffer.Data[i] - base));
        }
        if (kept != stamps_.end())
            *kept = std::move(s);
        else
            kept = stamps_.insert(stamps_.end(), std::move(s));
        at = at.subspan(1);
        if (at.empty()) return;
    }
    if (!kept->copyable) {
        for (Point p : at)
            shape(*this, p);
        return;
    }
    // The copies carry their texture coordinates already: only the texture is switched, and not at all
    // while the list draws with it.
    const bool switch_texture = texture_now && list_->_CmdHeader.TextureId != texture_now;
    if (switch_texture) list_->PushTextureID(texture_now);
    const std::size_t nv = kept->vertices.size(), ni = kept->indices.size();
    // Reserved in runs that keep well inside a 16-bit index range.
    const std::size_t per_run = std::max<std::size_t>(1, 16384 / nv);
    for (std::size_t done = 0; done < at.size();) {
        const std::size_t n = std::min(per_run, at.size() - done);
        list_->PrimReserve(static_cast<int>(n * ni), static_cast<int>(n * nv));
        for (std::size_t k = 0; k < n; ++k) {
            const Point p = at[done + k];
            const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
            copy_moved(kept->vertices.data(), list_->_VtxWritePtr, nv, p);
            list_->_VtxWritePtr += nv;
            for (ImDrawIdx i : kept->indices)
                *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + i);
            list_->_VtxCurrentIdx += static_cast<unsigned>(nv);
        }
        done += n;
    }
    if (switch_texture) list_->PopTextureID();
}

void DrawListPainter::kept_shape(std::uint64_t key, Point at, Colour tint,
                                 const std::function<void(Painter&, Point)>& shape) {
    if (!images_) return shape(*this, at);
    const ShapeImages::Image* image = images_->find(key);
    ShapeImages::Image made;
    if (!image) {
        if (images_->full()) return shape(*this, at);
        made = keep_shape(at, tint, shape);
        (void)images_->add(key, made);
        image = &made;
    }
    if (!image->kept) return shape(*this, at);
    if (!image->glyph.empty()) draw_image(image->glyph, at, tint);
}

ShapeImages::Image DrawListPainter::keep_shape(Point at, Colour tint,
                                               const std::function<void(Painter&, Point)>& shape) {
    ImDrawList scratch(list_->_Data);
    scratch._ResetForNewFrame();
    scratch.Flags = list_->Flags & ~ImDrawListFlags_AntiAliasedLinesUseTex;
    scratch._FringeScale = list_->_FringeScale;
    scratch.PushClipRectFullScreen();
    {
        DrawListPainter inner(&scratch, atlas_, textures_, ppp_);
        shape(inner, at);
    }
    ShapeImages::Image out;
    const int n = scratch.VtxBuffer.Size;
    if (n >= 60000) return out;
    // One colour, and the shapes' white texel throughout: coverage tinted draws the same.
    for (int i = 0; i < n; ++i) {
        const ImDrawVert& v = scratch.VtxBuffer[i];
        if ((v.col & ~IM_COL32_A_MASK) != (IM_COL32(tint.r, tint.g, tint.b, 0))) return out;
        if (v.uv.x != scratch.VtxBuffer[0].uv.x || v.uv.y != scratch.VtxBuffer[0].uv.y) return out;
    }
    for (const ImDrawCmd& cmd : scratch.CmdBuffer)
        if (cmd.VtxOffset != 0) return out;
    out.kept = true;
    const ShapeCoverage coverage = shape_coverage(
        {scratch.VtxBuffer.Data, static_cast<std::size_t>(n)},
        {scratch.IdxBuffer.Data, static_cast<std::size_t>(scratch.IdxBuffer.Size)}, ImVec2(at.x, at.y), ppp_);
    if (coverage.width == 0) return out;
    std::optional<AtlasGlyph> placed = atlas_.add_coverage(coverage.width, coverage.height, coverage.texels);
    if (!placed) {
        out.kept = false;
        return out;
    }
    placed->left = coverage.left;
    placed->top = coverage.top;
    out.glyph = *placed;
    return out;
}

void DrawListPainter::draw_image(const AtlasGlyph& g, Point at, Colour tint) {
    textures_.sync(atlas_);
    synced_ = true;
    const float x0 = at.x + static_cast<float>(g.left) / ppp_, y0 = at.y + static_cast<float>(g.top) / ppp_;
    const float x1 = x0 + static_cast<float>(g.width) / ppp_, y1 = y0 + static_cast<float>(g.height) / ppp_;
    constexpr float side = kAtlasPageSide;
    list_->PushTextureID(textures_.page(g.page));
    shape_page_ = g.page;
    list_->PrimReserve(6, 4);
    list_->PrimRectUV(
        ImVec2(x0, y0), ImVec2(x1, y1),
        ImVec2(static_cast<float>(g.x) / side, static_cast<float>(g.y) / side),
        ImVec2(static_cast<float>(g.x + g.width) / side, static_cast<float>(g.y + g.height) / side),
        IM_COL32(tint.r, tint.g, tint.b, 255));
    list_->PopTextureID();
}

void DrawListPainter::circle(Point centre, float radius, Colour c, float stroke_width) {
    const ShapeTexture texture(list_, shape_texture());
    if (stroke_width > 0)
        list_->AddCircle(im(centre), radius, im(c), 0, stroke_width);
    else {
        list_->AddCircleFilled(im(centre), radius, im(c));
    }
}

void set_drawn_text_log(std::vector<DrawnText>* log) {
    g_drawn_texts = log;
}

void DrawListPainter::galley(const SharedGalley& g, Point at, Colour c) {
    if (!g || g->glyphs.empty()) return;
    if (g_drawn_texts) {
        const Point p = snap_to_pixel(at, ppp_);
        DrawnText d{g->key.text, {p.x, p.y, p.x + g->width, p.y + g->height}, {}, {}, c, list_};
        bool inked = false;
        for (const GalleyGlyph& q : g->glyphs) {
            if (!(q.x1 > q.x0) || q.colour) continue;
            const Rect r{p.x + q.x0, p.y + q.y0, p.x + q.x1, p.y + q.y1};
            d.ink = inked ? Rect{std::min(d.ink.x0, r.x0), std::min(d.ink.y0, r.y0), std::max(d.ink.x1, r.x1),
                                 std::max(d.ink.y1, r.y1)}
                          : r;
            inked = true;
        }
        const ImVec4 clip =
            list_->_ClipRectStack.Size ? list_->_ClipRectStack.back() : list_->_CmdHeader.ClipRect;
        d.clip = {clip.x, clip.y, clip.z, clip.w};
        if (inked) g_drawn_texts->push_back(std::move(d));
    }
    // Every galley's glyphs are on the GPU before its quads are drawn; pages without new glyphs cost a
    // comparison.
    textures_.sync(atlas_);
    synced_ = true;
    const Point o = snap_to_pixel(at, ppp_);
    const ImU32 colour = im(c);
    // Quads of one page at a time, each page its own texture.
    std::size_t i = 0;
    while (i < g->glyphs.size()) {
        const std::uint16_t page = g->glyphs[i].page;
        std::size_t j = i;
        int quads = 0;
        while (j < g->glyphs.size() && g->glyphs[j].page == page) {
            if (g->glyphs[j].x1 > g->glyphs[j].x0) ++quads;
            ++j;
        }
        if (quads > 0) {
            list_->PushTextureID(textures_.page(page));
            shape_page_ = page;  // the shapes that follow join this page's draw call
            list_->PrimReserve(quads * 6, quads * 4);
            for (std::size_t k = i; k < j; ++k) {
                const GalleyGlyph& q = g->glyphs[k];
                if (!(q.x1 > q.x0)) continue;
                const ImU32 own = q.tinted ? im(Colour{q.tint.r, q.tint.g, q.tint.b,
                                                       static_cast<std::uint8_t>(q.tint.a * c.a / 255)})
                                           : colour;
                list_->PrimRectUV(ImVec2(o.x + q.x0, o.y + q.y0), ImVec2(o.x + q.x1, o.y + q.y1),
                                  ImVec2(q.u0, q.v0), ImVec2(q.u1, q.v1), own);
            }
            list_->PopTextureID();
        }
        i = j;
    }
}

ImTextureID DrawListPainter::shape_texture() {
    if (atlas_.page_count() == 0) return ImTextureID{};
    if (!synced_) {
        textures_.sync(atlas_);
        synced_ = true;
    }
    return textures_.page(shape_page_ < atlas_.page_count() ? shape_page_ : 0);
}

std::size_t DrawListPainter::shape_mark() const {
    return static_cast<std::size_t>(list_->VtxBuffer.Size);
}

void DrawListPainter::rotate_since(std::size_t mark, Point pivot, float angle) {
    if (angle == 0 || !std::isfinite(angle)) return;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = static_cast<int>(mark); i < list_->VtxBuffer.Size; ++i) {
        ImVec2& p = list_->VtxBuffer[i].pos;
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        p = ImVec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
    }
}

void DrawListPainter::push_clip(Rect r) {
    list_->PushClipRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
}
void DrawListPainter::pop_clip() {
    list_->PopClipRect();
}

}  // namespace brendosta::ui_support
