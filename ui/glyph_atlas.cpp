/*
 * Turns text into quads over a shared alpha atlas. layout() has the text module shape the text and
 * break its lines, then asks glyph() for the atlas place of a glyph at its device pixel size.
 * glyph() opens a font face on first use, rasterises a glyph once and packs it into pixels_,
 * raising generation_ so that the texture can be refreshed. Faces and slots stay cached for the
 * atlas's lifetime, and nothing is evicted.
 */
#include "ui/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "model/text.h"
#include "text/font_face.h"
#include "text/layout_driver.h"

namespace brendosta::ui {

struct GlyphAtlas::Face {
    FT_Face face = nullptr;
    std::shared_ptr<const void> hold;  // keeps the font's bytes alive while FreeType reads them
    std::uint32_t number = 0;
    // The destructor body runs before the members are released, so FreeType closes the face while
    // hold still owns the bytes.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

GlyphAtlas::GlyphAtlas() : pixels_(std::size_t{kAtlasSide} * kAtlasSide * 4, 0) {
    // Colour is set to white once and alpha starts at 0; later writes touch only alpha.
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    FT_Library lib = nullptr;
    // If FreeType can't start, library_ stays null and layout() still measures text but returns no
    // quads.
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphAtlas::~GlyphAtlas() {
    // Faces must go first: FT_Done_FreeType also destroys the library's faces, and closing them
    // afterwards would free them twice.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

const GlyphAtlas::Slot* GlyphAtlas::glyph(const void* face_key, std::uint32_t glyph_id,
                                          std::uint32_t pixel_size,
                                          const std::shared_ptr<const void>& face_hold,
                                          const std::uint8_t* bytes, std::size_t size, std::uint32_t index) {
    if (!library_) return nullptr;
    auto it = faces_.find(face_key);
    if (it == faces_.end()) {
        auto f = std::make_unique<Face>();
        f->hold = face_hold;
        f->number = static_cast<std::uint32_t>(faces_.size());
        // FreeType reads the given memory in place and makes no copy. A face that can't be opened
        // is stored as null, so later calls don't try again.
        if (FT_New_Memory_Face(static_cast<FT_Library>(library_), bytes, static_cast<FT_Long>(size),
                               static_cast<FT_Long>(index), &f->face) != 0)
            f->face = nullptr;
        it = faces_.emplace(face_key, std::move(f)).first;
    }
    Face& face = *it->second;
    if (!face.face) return nullptr;
    // Packs face number, 24 bits of glyph id and 16 bits of pixel size into one key. Face 1, glyph
    // 5 at 32 pixels gives 2^40 + 5 * 65536 + 32.
    const std::uint64_t key = (std::uint64_t{face.number} << 40) |
                              (std::uint64_t{glyph_id & 0xFFFFFF} << 16) |
                              std::min<std::uint32_t>(pixel_size, 0xFFFF);
    if (auto s = slots_.find(key); s != slots_.end()) return &s->second;

    Slot slot;
    if (FT_Set_Pixel_Sizes(face.face, 0, pixel_size) == 0 &&
        FT_Load_Glyph(face.face, glyph_id, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0 &&
        face.face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& bm = face.face->glyph->bitmap;
        slot.w = bm.width;
        slot.h = bm.rows;
        slot.left = face.face->glyph->bitmap_left;
        slot.top = face.face->glyph->bitmap_top;
        // Shelf packing with one pixel between glyphs, so linear filtering never bleeds.
        if (shelf_x_ + slot.w + 1 > kAtlasSide) {
            // Opens a new shelf below the tallest glyph of the current one. After a shelf of
            // height 12 starting at 0, shelf_y_ becomes 13 and its glyphs start at row 14.
            shelf_x_ = 0;
            shelf_y_ += shelf_h_ + 1;
            shelf_h_ = 0;
        }
        if (slot.w + 1 <= kAtlasSide && shelf_y_ + slot.h + 1 <= kAtlasSide) {
            // A first glyph 10 wide covers columns 1 to 10 and leaves shelf_x_ at 11, so the next
            // starts at 12 and column 11 stays empty.
            slot.x = shelf_x_ + 1;
            slot.y = shelf_y_ + 1;
            shelf_x_ += slot.w + 1;
            shelf_h_ = std::max(shelf_h_, slot.h);
            for (std::uint32_t row = 0; row < slot.h; ++row) {
                // Rows are pitch bytes apart, which can be more than the glyph's width.
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                for (std::uint32_t col = 0; col < slot.w; ++col)
                    pixels_[((std::size_t{slot.y} + row) * kAtlasSide + slot.x + col) * 4 + 3] = src[col];
            }
            slot.fits = true;
            ++generation_;
        }
    }
    // Glyphs that failed or didn't fit are stored too, with fits false, so they aren't rasterised
    // again. The pointer stays valid because an unordered_map doesn't move its elements when it
    // grows.
    return &slots_.emplace(key, slot).first->second;
}

TextQuads GlyphAtlas::layout(std::string_view text, float size, float wrap_width, float ppp) {
    TextQuads out;
    // Written as negated comparisons so that NaN is turned away as well.
    if (text.empty() || !(size > 0) || !(ppp > 0)) return out;
    model::TextData data;
    data.characters = std::string(text);
    data.style.font_size = size;
    const bool wrap = wrap_width > 0;
    if (wrap) data.auto_resize = model::TextAutoResize::height;
    const text::TextLayout laid = text::shape_and_break_lines(data, wrap, wrap ? wrap_width : 0, false, 0);
    out.width = static_cast<float>(laid.width);
    out.height = static_cast<float>(laid.height);
    for (const text::LayoutGlyph& g : laid.glyphs) {
        const text::FontFace* face = g.face();
        if (!face || !face->data) continue;
        // Glyphs are rasterised at device size: 13 points at 1.5 pixels per point is 19.5, rounded
        // to 20.
        const auto pixel_size = static_cast<std::uint32_t>(std::lround(g.font_size * ppp));
        if (pixel_size == 0) continue;
        const auto bytes = face->data->bytes;
        const Slot* slot =
            glyph(face, g.glyph_id, pixel_size, face->data, bytes.data(), bytes.size(), face->index);
        // Glyphs without ink, such as spaces, need no quad; their advance is already in the
        // laid-out positions.
        if (!slot || !slot->fits || slot->w == 0 || slot->h == 0) continue;
        // Whole device pixels, so the coverage lands as FreeType drew it.
        const float px = std::round(static_cast<float>(g.x) * ppp) + static_cast<float>(slot->left);
        // FreeType counts top upwards from the baseline while y grows downwards, hence the minus.
        // With y 10.3, 2 pixels per point and top 15, round(20.6) - 15 = 6 pixels, so y0 is 3
        // points.
        const float py = std::round(static_cast<float>(g.y) * ppp) - static_cast<float>(slot->top);
        GlyphQuad q;
        q.x0 = px / ppp;
        q.y0 = py / ppp;
        q.x1 = (px + static_cast<float>(slot->w)) / ppp;
        q.y1 = (py + static_cast<float>(slot->h)) / ppp;
        q.ax = slot->x;
        q.ay = slot->y;
        q.aw = slot->w;
        q.ah = slot->h;
        out.quads.push_back(q);
    }
    return out;
}

}  // namespace brendosta::ui
