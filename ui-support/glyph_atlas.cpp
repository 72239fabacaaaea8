#include "ui-support/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui-support/glyph_rasteriser.h"

namespace brendosta::ui_support {
namespace {

std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

std::uint16_t clamp_u16(std::int64_t v) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 65535));
}

std::uint64_t coords_hash(const text::NormCoords& coords) {
    if (!coords || coords->empty()) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (std::int16_t c : *coords)
        h = (h ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    return h | 1;
}

}  // namespace

struct GlyphAtlas::Face {
    FT_Face face = nullptr;
    std::shared_ptr<const void> hold;  // keeps the bytes FreeType reads alive
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.face);
    for (std::uint64_t v :
         {k.coords, std::uint64_t{k.glyph}, std::uint64_t{k.size_step}, std::uint64_t{k.phase}})
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

GlyphAtlas::GlyphAtlas(const GlyphHooks& hooks, std::size_t max_pages)
    : hooks_(hooks), max_pages_(max_pages) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphAtlas::~GlyphAtlas() {
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::array<std::uint8_t, 4> GlyphAtlas::texel(std::size_t page, std::uint32_t x, std::uint32_t y) const {
    if (page >= pages_.size() || x >= kAtlasPageSide || y >= kAtlasPageSide) return {0, 0, 0, 0};
    const std::uint8_t c = pages_[page]->coverage[std::size_t{y} * kAtlasPageSide + x];
    return {c, c, c, c};
}

GlyphAtlas::Face* GlyphAtlas::face_for(const text::FontFace& face) {
    auto it = faces_.find(&face);
    if (it != faces_.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    if (library_ && face.data) {
        f->hold = face.data;
        const auto bytes = face.data->bytes;
        if (FT_New_Memory_Face(static_cast<FT_Library>(library_), bytes.data(),
                               static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(face.index),
                               &f->face) != 0)
            f->face = nullptr;
    }
    return faces_.emplace(&face, std::move(f)).first->second.get();
}

// Shelf packing with one clear pixel between glyphs, so linear filtering never bleeds.
std::optional<AtlasGlyph> GlyphAtlas::place(std::uint32_t width, std::uint32_t height) {
    if (width + 2 > kAtlasPageSide || height + 2 > kAtlasPageSide) return std::nullopt;
    auto fits = [&](AtlasPage& p) {
        if (p.shelf_x + width + 1 > kAtlasPageSide) {
            p.shelf_x = 0;
            p.shelf_y += p.shelf_h + 1;
            p.shelf_h = 0;
        }
        return p.shelf_y + height + 2 <= kAtlasPageSide;
    };
    if (pages_.empty() || !fits(*pages_.back())) {
        if (pages_.size() >= max_pages_) return std::nullopt;
        auto p = std::make_unique<AtlasPage>();
        p->coverage.assign(std::size_t{kAtlasPageSide} * kAtlasPageSide, 0);
        pages_.push_back(std::move(p));
        if (!fits(*pages_.back())) return std::nullopt;
    }
    AtlasPage& p = *pages_.back();
    AtlasGlyph g;
    g.page = static_cast<std::uint16_t>(pages_.size() - 1);
    g.x = p.shelf_x + 1;
    g.y = p.shelf_y + 1;
    g.width = static_cast<std::uint16_t>(width);
    g.height = static_cast<std::uint16_t>(height);
    p.shelf_x += width + 1;
    p.shelf_h = std::max(p.shelf_h, height);
    return g;
}

const AtlasGlyph* GlyphAtlas::glyph(const text::FontFace& face, const text::NormCoords& coords,
                                    std::uint32_t glyph_id, float size, int phase) {
    phase = std::clamp(phase, 0, kSubpixelPhases - 1);
    const Key key{&face, coords_hash(coords), glyph_id, advance_size_step(size),
                  static_cast<std::uint8_t>(phase)};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second ? &*it->second : nullptr;
    auto remember = [&](std::optional<AtlasGlyph> g) -> const AtlasGlyph* {
        auto& slot = glyphs_.emplace(key, g).first->second;
        if (slot) ++counts_.glyphs;
        return slot ? &*slot : nullptr;
    };
    if (!std::isfinite(size) || !(size > 0) || size > 4096) return remember(std::nullopt);
    Face* f = face_for(face);
    if (!f || !f->face) return remember(std::nullopt);
    FT_Face ft = f->face;
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(static_cast<double>(size) * 64)), 72,
                         72) != 0)
        return remember(std::nullopt);
    const bool varied = coords && !coords->empty();
    if (FT_HAS_MULTIPLE_MASTERS(ft)) {
        std::vector<FT_Fixed> blend;
        if (varied)
            for (std::int16_t c : *coords)
                blend.push_back(static_cast<FT_Fixed>(c) * 4);  // F2Dot14 → 16.16
        FT_Set_Var_Blend_Coordinates(ft, static_cast<FT_UInt>(blend.size()),
                                     blend.empty() ? nullptr : blend.data());
    }
    if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return remember(std::nullopt);
    const float subpixel_x = static_cast<float>(phase) / kSubpixelPhases;
    FT_Outline& outline = ft->glyph->outline;
    FT_Outline_Translate(&outline, phase * 64 / kSubpixelPhases, 0);
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // The whole-pixel box, y downward.
    const double left = std::floor(box.xMin / 64.0), right = std::ceil(box.xMax / 64.0);
    const double top = std::floor(-box.yMax / 64.0), bottom = std::ceil(-box.yMin / 64.0);
    if (!(right - left >= 1) || !(bottom - top >= 1)) {
        AtlasGlyph empty;  // a space: nothing to draw, nothing to ask
        return remember(empty);
    }
    std::optional<std::vector<std::uint8_t>> bitmap;
    std::int32_t bx = saturate_i32(left), by = saturate_i32(top);
    std::uint16_t bw = clamp_u16(static_cast<std::int64_t>(right - left));
    std::uint16_t bh = clamp_u16(static_cast<std::int64_t>(bottom - top));
    bool from_hook = false;
    if (const GlyphBitmapHook hook = hooks_.bitmap_hook(); hook && !varied && face.data) {
        GlyphBitmapRequest request;
        request.font_data = face.data->bytes;
        request.face_index = face.index;
        request.glyph_id = glyph_id;
        request.size = size;
        request.subpixel_x = subpixel_x;
        const double pl = std::floor(box.xMin / 64.0 - 2), pr = std::ceil(box.xMax / 64.0 + 2);
        const double pt = std::floor(-box.yMax / 64.0 - 2), pb = std::ceil(-box.yMin / 64.0 + 2);
        request.origin_x = saturate_i32(pl);
        request.origin_y = saturate_i32(pt);
        request.width = clamp_u16(static_cast<std::int64_t>(pr - pl));
        request.height = clamp_u16(static_cast<std::int64_t>(pb - pt));
        ++counts_.hook_asked;
        auto answer = hook(request);
        if (answer && answer->size() == std::size_t{request.width} * request.height) {
            bitmap = std::move(answer);
            bx = request.origin_x;
            by = request.origin_y;
            bw = request.width;
            bh = request.height;
            from_hook = true;
            ++counts_.hook_taken;
        }
    }
    if (!bitmap) {
        // Our own drawing of the outline over the unpadded box; its bottom-left is FreeType's origin.
        bitmap.emplace(std::size_t{bw} * bh, 0);
        FT_Outline_Translate(&outline, static_cast<FT_Pos>(-left * 64), static_cast<FT_Pos>(bottom * 64));
        FT_Bitmap target{};
        target.rows = bh;
        target.width = bw;
        target.pitch = bw;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        target.num_grays = 256;
        target.buffer = bitmap->data();
        if (FT_Outline_Get_Bitmap(static_cast<FT_Library>(library_), &outline, &target) != 0)
            return remember(std::nullopt);
    }
    std::optional<AtlasGlyph> placed = place(bw, bh);
    if (!placed) return nullptr;  // the atlas is full: not remembered, so a later frame may try again
    placed->left = bx;
    placed->top = by;
    placed->from_hook = from_hook;
    AtlasPage& p = *pages_[placed->page];
    for (std::uint32_t row = 0; row < bh; ++row)
        std::copy_n(bitmap->data() + std::size_t{row} * bw, bw,
                    p.coverage.data() + (std::size_t{placed->y} + row) * kAtlasPageSide + placed->x);
    if (p.dirty.y0 == p.dirty.y1) p.dirty = {placed->y, placed->y + bh};
    p.dirty.y0 = std::min(p.dirty.y0, placed->y);
    p.dirty.y1 = std::max(p.dirty.y1, placed->y + bh);
    ++p.generation;
    return remember(placed);
}

}  // namespace brendosta::ui_support
