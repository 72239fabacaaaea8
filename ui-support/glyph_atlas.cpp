/*
 * Rasterises glyphs with FreeType, or takes their bitmaps from a hook, and packs them into square
 * texture pages for coverage or for colour. A request goes through the glyph map first, then tries
 * a colour glyph, then the hook, then FreeType's own drawing; place finds the cell and the texels
 * are copied in. Failures are mostly remembered like results, so they are not tried again. Writing
 * a cell grows its page's dirty rectangle and generation, and page_texels_rgba converts a
 * rectangle of a page to straight RGBA. FreeType faces are opened on first use, kept by address
 * and reconfigured for each new glyph.
 */
#include "ui-support/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/colour_glyphs.h"
#include "ui-support/glyph_rasteriser.h"

namespace brendosta::ui_support {
namespace {

// Converting an out-of-range double to an integer is undefined in C++, so the value is clamped
// first; NaN would pass through the clamp and becomes 0.
std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

std::uint16_t clamp_u16(std::int64_t v) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 65535));
}

// Zero is kept for a face without variation. The final | 1 makes a varied face's hash odd, so it
// cannot be mistaken for that.
std::uint64_t coords_hash(const text::NormCoords& coords) {
    if (!coords || coords->empty()) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (std::int16_t c : *coords)
        h = (h ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    return h | 1;
}

}  // namespace

// Owns one FreeType face. The destructor's body runs before the members are destroyed, so the face
// is closed while its bytes are still held.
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
    // When FreeType fails to start, library_ keeps its initial value; face_for then opens nothing
    // and glyph requests come back null.
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphAtlas::~GlyphAtlas() {
    // FT_Done_FreeType closes the library's remaining faces itself, so closing them afterwards
    // would touch freed memory.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Reads one texel as premultiplied RGBA. Coverage c becomes white scaled by c, except inside a
// grey rectangle, where it is an opaque grey level. Positions off the page, or in rows not held
// yet, read as clear.
std::array<std::uint8_t, 4> GlyphAtlas::texel(std::size_t page, std::uint32_t x, std::uint32_t y) const {
    if (page >= pages_.size() || x >= kAtlasPageSide || y >= pages_[page]->rows) return {0, 0, 0, 0};
    const std::size_t at = std::size_t{y} * kAtlasPageSide + x;
    if (pages_[page]->colour) {
        const std::uint8_t* t = pages_[page]->rgba.data() + at * 4;
        return {t[0], t[1], t[2], t[3]};
    }
    const std::uint8_t c = pages_[page]->coverage[at];
    for (const DirtyRect& g : pages_[page]->grey)
        if (x >= g.x0 && x < g.x1 && y >= g.y0 && y < g.y1) return {c, c, c, 255};
    return {c, c, c, c};
}

// A face that cannot be opened is stored too, with a null FT_Face, so the attempt is made once per
// address.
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

namespace {

// Texels for at least the top `needed` rows, the new ones clear. Reserved exactly: a vector's doubling
// would hold up to twice the rows in use.
void hold_rows(AtlasPage& p, std::uint32_t needed) {
    needed = std::min(needed, kAtlasPageSide);
    if (needed <= p.rows) return;
    // Rounds up to whole steps, limited to the page: if the step were 64, a need of 70 rows would
    // hold 128.
    const std::uint32_t rows =
        std::min(kAtlasPageSide, (needed + kAtlasRowStep - 1) / kAtlasRowStep * kAtlasRowStep);
    std::vector<std::uint8_t>& texels = p.colour ? p.rgba : p.coverage;
    const std::size_t bytes = std::size_t{rows} * kAtlasPageSide * (p.colour ? 4 : 1);
    texels.reserve(bytes);
    // Rows have a fixed length, so growing at the end leaves the texels already placed where they
    // were.
    texels.resize(bytes, 0);
    p.rows = rows;
}

}  // namespace

// Shelf packing with one clear pixel between glyphs, so linear filtering never bleeds. Coverage and
// colour glyphs go to pages of their own kind.
std::optional<AtlasGlyph> GlyphAtlas::place(std::uint32_t width, std::uint32_t height, bool colour) {
    // The 2 is the clear texel on either side. Glyphs too large for any page are refused before a
    // page is opened for them.
    if (width + 2 > kAtlasPageSide || height + 2 > kAtlasPageSide) return std::nullopt;
    // Has a side effect: when the glyph is too wide for the rest of the shelf, the shelf is closed
    // and a new one begun below it, even if the height test then fails.
    auto fits = [&](AtlasPage& p) {
        if (p.shelf_x + width + 1 > kAtlasPageSide) {
            p.shelf_x = 0;
            p.shelf_y += p.shelf_h + 1;
            p.shelf_h = 0;
        }
        return p.shelf_y + height + 2 <= kAtlasPageSide;
    };
    AtlasPage* target = nullptr;
    std::size_t index = 0;
    // Only the newest page of the right kind is tried, because the loop breaks after it; space
    // left on older pages is not used again.
    for (std::size_t i = pages_.size(); i-- > 0;)
        if (pages_[i]->colour == colour) {
            if (fits(*pages_[i])) {
                target = pages_[i].get();
                index = i;
            }
            break;
        }
    if (!target) {
        if (pages_.size() >= max_pages_) return std::nullopt;
        auto p = std::make_unique<AtlasPage>();
        p->colour = colour;
        // Four rows hold the 2 by 2 block of full texels at columns and rows 1 and 2, with a clear
        // texel all round it.
        hold_rows(*p, 4);
        for (std::uint32_t y = 1; y <= 2; ++y)
            for (std::uint32_t x = 1; x <= 2; ++x) {
                const std::size_t at = std::size_t{y} * kAtlasPageSide + x;
                if (colour)
                    std::fill_n(p->rgba.begin() + static_cast<std::ptrdiff_t>(at * 4), 4, std::uint8_t{255});
                else
                    p->coverage[at] = 255;
            }
        // The first glyph goes right of the white cell, one clear pixel between.
        p->shelf_x = 3;
        // Makes the first shelf at least as tall as the block. The next shelf then starts at row 3
        // or lower and its glyphs at row 4 or lower, which leaves row 3 clear.
        p->shelf_h = 2;
        pages_.push_back(std::move(p));
        index = pages_.size() - 1;
        target = pages_.back().get();
        if (!fits(*target)) return std::nullopt;
    }
    AtlasPage& p = *target;
    AtlasGlyph g;
    g.page = static_cast<std::uint16_t>(index);
    g.x = p.shelf_x + 1;
    g.y = p.shelf_y + 1;
    g.width = static_cast<std::uint16_t>(width);
    g.height = static_cast<std::uint16_t>(height);
    g.colour = colour;
    // On a new page shelf_x is 3, so a glyph 10 wide covers columns 4 to 13 and shelf_x becomes
    // 14; the next one starts at 15 with column 14 clear between them.
    p.shelf_x += width + 1;
    p.shelf_h = std::max(p.shelf_h, height);
    // The shelf and the clear row below it, which an upload of the shelf's rows reads too.
    hold_rows(p, p.shelf_y + p.shelf_h + 2);
    return g;
}

// An empty optional is stored as well and marks a glyph that cannot be drawn. The count takes in
// blank glyphs such as spaces, but not failures.
const AtlasGlyph* GlyphAtlas::store(const Key& key, std::optional<AtlasGlyph> g) {
    auto& slot = glyphs_.emplace(key, g).first->second;
    if (slot) ++counts_.glyphs;
    return slot ? &*slot : nullptr;
}

namespace {

// Keeps one bounding rectangle, so two distant cells also mark what lies between them. The
// generation rises with every write, whether or not the rectangle grows.
void mark_dirty(AtlasPage& p, const AtlasGlyph& placed, std::uint32_t w, std::uint32_t h) {
    const DirtyRect cell{placed.x, placed.y, placed.x + w, placed.y + h};
    if (p.dirty.empty())
        p.dirty = cell;
    else
        p.dirty = {std::min(p.dirty.x0, cell.x0), std::min(p.dirty.y0, cell.y0),
                   std::max(p.dirty.x1, cell.x1), std::max(p.dirty.y1, cell.y1)};
    ++p.generation;
}

}  // namespace

// Writes the rectangle as tightly packed straight RGBA, resizing the output to fit. Coverage
// becomes white with the coverage as alpha, and premultiplied colour is divided back. The
// rectangle is cut to the page first, and an empty one clears the output.
void page_texels_rgba(const AtlasPage& page, DirtyRect r, std::vector<std::uint8_t>& out) {
    r.x1 = std::min(r.x1, kAtlasPageSide);
    r.y1 = std::min(r.y1, kAtlasPageSide);
    if (r.empty()) {
        out.clear();
        return;
    }
    const std::size_t w = r.x1 - r.x0;
    out.resize(w * (r.y1 - r.y0) * 4);
    std::uint8_t* to = out.data();
    for (std::uint32_t y = r.y0; y < r.y1; ++y, to += w * 4) {
        // The page may hold fewer rows than the rectangle asks for; those rows have no texels to
        // read and are filled in here.
        if (y >= page.rows) {
            // Straight white at alpha 0 for a coverage page, as its clear texels go up.
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t c = page.colour ? 0 : 255;
                to[x * 4] = to[x * 4 + 1] = to[x * 4 + 2] = c;
                to[x * 4 + 3] = 0;
            }
            continue;
        }
        if (page.colour) {
            const std::uint8_t* src = page.rgba.data() + (std::size_t{y} * kAtlasPageSide + r.x0) * 4;
            for (std::size_t x = 0; x < w; ++x) {
                const unsigned a = src[x * 4 + 3];
                // Undoes the premultiplication: 64 at alpha 128 gives 64 * 255 / 128 = 127. Alpha
                // 0 would divide by zero and has no colour to recover, and the limit of 255
                // catches rounding above the range.
                for (int k = 0; k < 3; ++k)
                    to[x * 4 + k] =
                        a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, src[x * 4 + k] * 255u / a));
                to[x * 4 + 3] = static_cast<std::uint8_t>(a);
            }
        } else {
            const std::uint8_t* src = page.coverage.data() + std::size_t{y} * kAtlasPageSide + r.x0;
            for (std::size_t x = 0; x < w; ++x) {
                to[x * 4] = to[x * 4 + 1] = to[x * 4 + 2] = 255;
                to[x * 4 + 3] = src[x];
            }
            // Grey cells share the coverage texels, so their part of the row is written a second
            // time as an opaque grey level. The max and min keep to the overlap, and the loop does
            // not run when there is none.
            for (const DirtyRect& g : page.grey) {
                if (y < g.y0 || y >= g.y1) continue;
                for (std::uint32_t x = std::max(g.x0, r.x0); x < std::min(g.x1, r.x1); ++x) {
                    std::uint8_t* t = to + std::size_t{x - r.x0} * 4;
                    t[0] = t[1] = t[2] = src[x - r.x0];
                    t[3] = 255;
                }
            }
        }
    }
}

std::optional<AtlasGlyph> GlyphAtlas::add_coverage(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> texels) {
    // The product is taken in size_t so that large sides cannot wrap in 32 bits. Texels beyond
    // width times height are ignored.
    if (width == 0 || height == 0 || texels.size() < std::size_t{width} * height) return std::nullopt;
    std::optional<AtlasGlyph> placed = place(width, height, false);
    if (!placed) return std::nullopt;
    AtlasPage& p = *pages_[placed->page];
    for (std::uint32_t row = 0; row < height; ++row)
        std::copy_n(texels.data() + std::size_t{row} * width, width,
                    p.coverage.data() + (std::size_t{placed->y} + row) * kAtlasPageSide + placed->x);
    mark_dirty(p, *placed, width, height);
    return placed;
}

std::optional<AtlasGlyph> GlyphAtlas::add_grey(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> texels) {
    std::optional<AtlasGlyph> placed = add_coverage(width, height, texels);
    // The texels are stored as plain coverage; this rectangle alone makes the readers treat them
    // as grey.
    if (placed)
        pages_[placed->page]->grey.push_back({placed->x, placed->y, placed->x + width, placed->y + height});
    return placed;
}

// A colour glyph as premultiplied RGBA: its COLR layers drawn bottom first, or its bitmap strike.
std::optional<AtlasGlyph> GlyphAtlas::colour_glyph(Face& f, const text::FontFace& face,
                                                   const text::NormCoords& coords, std::uint32_t glyph_id,
                                                   float size, int phase) {
    // The colour look-ups take 16-bit glyph ids, and a narrowed larger id would name another
    // glyph.
    if (glyph_id > 0xFFFF) return std::nullopt;
    const auto gid = static_cast<std::uint16_t>(glyph_id);
    std::vector<std::uint8_t> pixels;
    std::int32_t left = 0, top = 0;
    std::uint32_t w = 0, h = 0;
    if (auto layers = text::colr_layers(face, gid); layers && *layers && !(*layers)->empty()) {
        FT_Face ft = f.face;
        // Each layer's outline copied out of the glyph slot, which the next load overwrites.
        std::vector<FT_Glyph> held;
        std::vector<std::array<std::uint8_t, 4>> colours;
        // Starts inside out, so the first layer's box replaces it whatever its position.
        FT_BBox box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (const text::ColourLayer& l : **layers) {
            // A layer that does not load as an outline is left out and the others are still drawn.
            if (FT_Load_Glyph(ft, l.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0 ||
                ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            FT_Glyph copy = nullptr;
            if (FT_Get_Glyph(ft->glyph, &copy) != 0) continue;
            FT_Outline& o = reinterpret_cast<FT_OutlineGlyph>(copy)->outline;
            // Outlines are in 64ths of a pixel, so phase 1 of four moves the layer by 16. The
            // shift comes before measuring, so the box includes it.
            FT_Outline_Translate(&o, phase * 64 / kSubpixelPhases, 0);
            FT_BBox b;
            FT_Outline_Get_CBox(&o, &b);
            box.xMin = std::min(box.xMin, b.xMin);
            box.yMin = std::min(box.yMin, b.yMin);
            box.xMax = std::max(box.xMax, b.xMax);
            box.yMax = std::max(box.yMax, b.yMax);
            held.push_back(copy);
            colours.push_back(l.rgba);
        }
        // Without a drawable layer the width and height stay 0, the method returns nothing, and
        // glyph goes on to the plain outline.
        if (!held.empty() && box.xMax > box.xMin && box.yMax > box.yMin) {
            // The box grows outward to whole pixels and y turns downward: a yMax of 700 is 10.94
            // pixels above the baseline, so the top is -11.
            const double l0 = std::floor(box.xMin / 64.0), r0 = std::ceil(box.xMax / 64.0);
            const double t0 = std::floor(-box.yMax / 64.0), b0 = std::ceil(-box.yMin / 64.0);
            // Limits the buffers, which take five bytes per pixel between them.
            w = static_cast<std::uint32_t>(std::min(r0 - l0, 2000.0));
            h = static_cast<std::uint32_t>(std::min(b0 - t0, 2000.0));
            left = saturate_i32(l0);
            top = saturate_i32(t0);
            pixels.assign(std::size_t{w} * h * 4, 0);
            std::vector<std::uint8_t> cov(std::size_t{w} * h);
            for (std::size_t i = 0; i < held.size(); ++i) {
                FT_Outline& o = reinterpret_cast<FT_OutlineGlyph>(held[i])->outline;
                // Moves the box's bottom-left corner to the origin, where FreeType places the
                // lower-left of the bitmap; with a positive pitch the first row in memory is the
                // top one.
                FT_Outline_Translate(&o, static_cast<FT_Pos>(-l0 * 64), static_cast<FT_Pos>(b0 * 64));
                // The buffer is shared by the layers, so coverage from the one before must go.
                std::fill(cov.begin(), cov.end(), 0);
                FT_Bitmap target{};
                target.rows = h;
                target.width = w;
                target.pitch = static_cast<int>(w);
                target.pixel_mode = FT_PIXEL_MODE_GRAY;
                target.num_grays = 256;
                target.buffer = cov.data();
                if (FT_Outline_Get_Bitmap(static_cast<FT_Library>(library_), &o, &target) != 0) continue;
                const auto& c = colours[i];
                for (std::size_t p = 0; p < cov.size(); ++p) {
                    // The layer colour is straight and the result premultiplied. Coverage 128 with
                    // an opaque layer gives a = 128, and a red of 200 over an empty pixel then
                    // stores 200 * 128 / 255 = 100.
                    const unsigned a = cov[p] * c[3] / 255;  // source alpha
                    if (a == 0) continue;
                    std::uint8_t* d = pixels.data() + p * 4;
                    for (int k = 0; k < 3; ++k)
                        d[k] = static_cast<std::uint8_t>((c[k] * a + d[k] * (255 - a)) / 255);
                    d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
                }
            }
        }
        // The copies belong to this method and are released here, including those that failed to
        // render.
        for (FT_Glyph g : held)
            FT_Done_Glyph(g);
    } else if (auto image = text::bitmap_glyph_image(face, gid, coords, size);
               image && *image && (*image)->pixels) {
        const text::GlyphImage& img = **image;
        w = std::min<std::uint32_t>(img.width, 2000);
        h = std::min<std::uint32_t>(img.height, 2000);
        left = saturate_i32(std::floor(img.left));
        top = saturate_i32(std::floor(img.top));  // already y downward from the baseline
        // Measured against the image's full size, because the rows below are read at its own width
        // even when fewer columns are kept.
        if (img.pixels->size() < std::size_t{img.width} * img.height * 4) return std::nullopt;
        pixels.assign(std::size_t{w} * h * 4, 0);
        for (std::uint32_t row = 0; row < h; ++row)
            std::copy_n(img.pixels->data() + std::size_t{row} * img.width * 4, std::size_t{w} * 4,
                        pixels.data() + std::size_t{row} * w * 4);
    }
    if (w == 0 || h == 0) return std::nullopt;
    std::optional<AtlasGlyph> placed = place(w, h, true);
    if (!placed) return std::nullopt;
    // place knows only the size, so the bearings are filled in afterwards.
    placed->left = left;
    placed->top = top;
    AtlasPage& p = *pages_[placed->page];
    for (std::uint32_t row = 0; row < h; ++row)
        std::copy_n(pixels.data() + std::size_t{row} * w * 4, std::size_t{w} * 4,
                    p.rgba.data() + ((std::size_t{placed->y} + row) * kAtlasPageSide + placed->x) * 4);
    mark_dirty(p, *placed, w, h);
    return placed;
}

// Returns the cell for one glyph at a pixel size and horizontal phase, drawing it on first
// request. Null means it cannot be drawn or the atlas is full; a non-null but empty cell means
// there is nothing to draw.
const AtlasGlyph* GlyphAtlas::glyph(const text::FontFace& face, const text::NormCoords& coords,
                                    std::uint32_t glyph_id, float size, int phase) {
    phase = std::clamp(phase, 0, kSubpixelPhases - 1);
    const Key key{&face, coords_hash(coords), glyph_id, advance_size_step(size),
                  static_cast<std::uint8_t>(phase)};
    // A remembered failure is a hit too and returns null without trying again.
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second ? &*it->second : nullptr;
    auto remember = [&](std::optional<AtlasGlyph> g) -> const AtlasGlyph* { return store(key, g); };
    if (!std::isfinite(size) || !(size > 0) || size > 4096) return remember(std::nullopt);
    Face* f = face_for(face);
    if (!f || !f->face) return remember(std::nullopt);
    FT_Face ft = f->face;
    // At 72 dpi a point is a pixel, so the size is given in 64ths of a pixel: 13.5 becomes 864.
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(static_cast<double>(size) * 64)), 72,
                         72) != 0)
        return remember(std::nullopt);
    const bool varied = coords && !coords->empty();
    // The FT_Face is shared by all coordinates of the font, so it still has those of the last
    // request. They are set each time, and an empty list with null puts the axes back to their
    // defaults.
    if (FT_HAS_MULTIPLE_MASTERS(ft)) {
        std::vector<FT_Fixed> blend;
        if (varied)
            for (std::int16_t c : *coords)
                blend.push_back(static_cast<FT_Fixed>(c) * 4);  // F2Dot14 → 16.16
        FT_Set_Var_Blend_Coordinates(ft, static_cast<FT_UInt>(blend.size()),
                                     blend.empty() ? nullptr : blend.data());
    }
    if (auto colour = colour_glyph(*f, face, coords, glyph_id, size, phase)) return remember(colour);
    // Light hinting adjusts outlines vertically only, which leaves the horizontal place free for
    // the subpixel phases. Embedded bitmaps are refused because the steps below need an outline.
    if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return remember(std::nullopt);
    const float subpixel_x = static_cast<float>(phase) / kSubpixelPhases;
    FT_Outline& outline = ft->glyph->outline;
    // Shifted before the box is measured, so a phase that pushes the outline over a pixel edge
    // widens the cell.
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
    // The request has no field for variation coordinates, so a varied face is drawn here instead.
    if (const GlyphBitmapHook hook = hooks_.bitmap_hook(); hook && !varied && face.data) {
        GlyphBitmapRequest request;
        request.font_data = face.data->bytes;
        request.face_index = face.index;
        request.glyph_id = glyph_id;
        request.size = size;
        request.subpixel_x = subpixel_x;
        // Leaves two pixels of room on each side. An outline from 20 to 660 is 0.31 to 10.31
        // pixels, so the request runs from -2 to 13 and is 15 wide, against 11 for the plain box.
        const double pl = std::floor(box.xMin / 64.0 - 2), pr = std::ceil(box.xMax / 64.0 + 2);
        const double pt = std::floor(-box.yMax / 64.0 - 2), pb = std::ceil(-box.yMin / 64.0 + 2);
        request.origin_x = saturate_i32(pl);
        request.origin_y = saturate_i32(pt);
        request.width = clamp_u16(static_cast<std::int64_t>(pr - pl));
        request.height = clamp_u16(static_cast<std::int64_t>(pb - pt));
        ++counts_.hook_asked;
        auto answer = hook(request);
        // An answer of any other length cannot be laid out in the requested box; it is dropped and
        // the outline is drawn below.
        if (answer && answer->size() == std::size_t{request.width} * request.height) {
            bitmap = std::move(answer);
            // The bearings and size must follow the padded box, or the glyph would sit off its
            // place by the padding.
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
        // Undoes the box's offset, so that its bottom-left corner is at the bitmap's origin.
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
    std::optional<AtlasGlyph> placed = place(bw, bh, false);
    if (!placed) return nullptr;  // the atlas is full: not remembered, so a later frame may try again
    // Whole-pixel offsets from the pen's pixel to the cell's top-left; the fraction is already in
    // the drawing, so a caller adds them to the whole part of the pen position.
    placed->left = bx;
    placed->top = by;
    placed->from_hook = from_hook;
    AtlasPage& p = *pages_[placed->page];
    for (std::uint32_t row = 0; row < bh; ++row)
        std::copy_n(bitmap->data() + std::size_t{row} * bw, bw,
                    p.coverage.data() + (std::size_t{placed->y} + row) * kAtlasPageSide + placed->x);
    // Marked only after the texels are in, so the rectangle and the generation describe finished
    // content.
    mark_dirty(p, *placed, bw, bh);
    return remember(placed);
}

}  // namespace brendosta::ui_support
