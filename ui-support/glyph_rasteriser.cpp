/*
 * Renders glyph coverage and measures glyph advances with FreeType, and offers both as the
 * callbacks that fill the hook slots. Either path checks its numbers, takes one process-wide lock,
 * finds or loads the face by its font key, sets the size and loads the glyph with light hinting.
 * Rendering then shifts each outline into the requested pixel box and adds up the coverage, while
 * measuring rounds the advance and caches the answer. Faces are shared between sizes, so the size
 * has to be set again under the lock before glyphs are loaded. A refused request or a failed face
 * comes back as an empty optional.
 */
#include "ui-support/glyph_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace brendosta::ui_support {
namespace {

// The shifts of h make the result depend on the order in which values are mixed in, so equal
// numbers in different fields of a key still hash differently.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const {
        std::uint64_t h = mix(mix(k.address, k.length), k.face_index);
        for (std::size_t i = 0; i < 64; i += 8) {
            std::uint64_t v = 0;
            std::memcpy(&v, k.fingerprint.data() + i, 8);
            h = mix(h, v);
        }
        return static_cast<std::size_t>(h);
    }
};
struct AdvanceKeyHash {
    std::size_t operator()(const AdvanceKey& k) const {
        return static_cast<std::size_t>(mix(mix(FontKeyHash{}(k.font), k.glyph), k.size_step));
    }
};

// A face FreeType reads from our own copy of the font's bytes, so the caller's buffer may go.
struct CachedFace {
    std::vector<std::uint8_t> bytes;
    FT_Face face = nullptr;
    // FreeType reads from `bytes` for as long as the face is open. The destructor body runs before
    // the members are destroyed, so the face closes first.
    ~CachedFace() {
        if (face) FT_Done_Face(face);
    }
};

struct Rasteriser {
    // Guards everything below, and the FreeType calls too: a library and its faces must not be
    // used from two threads at once.
    std::mutex lock;
    FT_Library library = nullptr;
    std::unordered_map<FontKey, std::unique_ptr<CachedFace>, FontKeyHash> faces;
    // An empty optional is a remembered failure, not a missing entry.
    std::unordered_map<AdvanceKey, std::optional<float>, AdvanceKeyHash> advances;
    std::size_t face_loads = 0;

    Rasteriser() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
};

// Made on first use and kept for the process; a FreeType that fails to start disables both hooks.
Rasteriser& rasteriser() {
    // The object is never deleted, so it can still be used while other statics are being destroyed
    // at exit.
    static Rasteriser* r = new Rasteriser();
    return *r;
}

// The caller holds the lock and has checked the library. A font that fails to load is stored with
// a null face, so later calls with the same key get null back without another attempt. Entries are
// not removed, so a returned face stays valid.
FT_Face face_for(Rasteriser& r, std::span<const std::uint8_t> data, std::uint32_t face_index) {
    const FontKey key = font_key(data, face_index);
    if (auto it = r.faces.find(key); it != r.faces.end()) return it->second->face;
    auto entry = std::make_unique<CachedFace>();
    ++r.face_loads;
    // FreeType reads the bits of a face index above the low 16 as a named instance of a variable
    // font, so larger indices are refused.
    if (data.size() <= std::numeric_limits<std::uint32_t>::max() && face_index <= 0xFFFF) {
        entry->bytes.assign(data.begin(), data.end());
        if (FT_New_Memory_Face(r.library, entry->bytes.data(), static_cast<FT_Long>(entry->bytes.size()),
                               static_cast<FT_Long>(face_index), &entry->face) != 0)
            entry->face = nullptr;
    }
    if (!entry->face) entry->bytes.clear();  // an unusable mark
    FT_Face face = entry->face;
    r.faces.emplace(key, std::move(entry));
    return face;
}

bool usable_size(float size) {
    return std::isfinite(size) && size > 0 && size < 16384;
}

// FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 16.5 becomes 1056.
// Sizes below 1/128 round to 0 and are refused.
bool set_size(FT_Face face, float size) {
    const auto size_26_6 = static_cast<FT_F26Dot6>(std::lround(static_cast<double>(size) * 64));
    return size_26_6 > 0 && FT_Set_Char_Size(face, 0, size_26_6, 72, 72) == 0;
}

// Loads the glyph's outline with light hinting; false for glyphs without one.
bool load_outline(FT_Face face, std::uint32_t glyph_id) {
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
    return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

}  // namespace

// Identifies a font by address, length, face index and eight samples of 8 bytes, so no lookup has
// to read the whole file. The same bytes at another address make a different key.
FontKey font_key(std::span<const std::uint8_t> data, std::uint32_t face_index) {
    FontKey key;
    key.address = reinterpret_cast<std::uintptr_t>(data.data());
    key.length = data.size();
    key.face_index = face_index;
    const std::size_t n = data.size();
    const std::size_t step = n / 8;
    for (std::size_t k = 0; k < 8 && n > 0; ++k) {
        // For 1000 bytes the samples start at 0, 125, … 875. For 20 bytes the step is 2 and the
        // last start, 14, is pulled back to 12 so that 8 bytes remain. Below 8 bytes each sample
        // is the whole input.
        const std::size_t start = std::min(k * step, n >= 8 ? n - 8 : 0);
        const std::size_t take = std::min<std::size_t>(8, n - start);
        std::memcpy(key.fingerprint.data() + k * 8, data.data() + start, take);
    }
    return key;
}

// Rounds as `set_size` does, so sizes that share a cache key also share a FreeType size: 16 and
// 16.005 both give 1024.
std::uint32_t advance_size_step(float size) {
    const double v = std::round(static_cast<double>(size) * 64);  // halves away from zero
    // Written as a negation so that NaN also ends up here.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

// Draws one outline into a bitmap of its own, then adds it to `into` with a ceiling: 200 and 100
// give 255, not a wrapped 44. `into` must hold width × height bytes, and is left as it was if
// FreeType fails.
static void render_outline_into(FT_Library library, FT_Outline& outline, std::uint32_t width,
                                std::uint32_t height, std::vector<std::uint8_t>& into) {
    FT_Bitmap bitmap{};
    bitmap.rows = height;
    bitmap.width = width;
    // A positive pitch makes FreeType store the top row first, the order the hook's callers
    // expect.
    bitmap.pitch = static_cast<int>(width);
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    std::vector<std::uint8_t> one(std::size_t{width} * height, 0);
    bitmap.buffer = one.data();
    if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0) return;
    // Glyphs of one run that overlap add their ink.
    for (std::size_t i = 0; i < one.size(); ++i)
        into[i] = static_cast<std::uint8_t>(std::min(255, into[i] + one[i]));
}

// Bad numbers in one glyph refuse the whole run, but a glyph that has no outline or lies too far
// away is only skipped, so the result can be all zeros.
std::optional<std::vector<std::uint8_t>> render_glyph_run(std::span<const std::uint8_t> font_data,
                                                          std::uint32_t face_index, float size,
                                                          std::span<const PositionedGlyph> glyphs,
                                                          double origin_x, double origin_y,
                                                          std::uint32_t width, std::uint32_t height) {
    if (glyphs.empty() || !usable_size(size) || width == 0 || height == 0) return std::nullopt;
    for (const PositionedGlyph& g : glyphs)
        if (g.glyph_id > 0xFFFF || !std::isfinite(g.x) || !std::isfinite(g.y)) return std::nullopt;
    if (std::uint64_t{width} * height * 4 > 4294967295ull) return std::nullopt;
    Rasteriser& r = rasteriser();
    std::lock_guard hold(r.lock);
    if (!r.library) return std::nullopt;
    FT_Face face = face_for(r, font_data, face_index);
    if (!face || !set_size(face, size)) return std::nullopt;
    std::vector<std::uint8_t> coverage(std::size_t{width} * height, 0);
    for (const PositionedGlyph& g : glyphs) {
        if (!load_outline(face, g.glyph_id)) continue;
        // FreeType's bitmap has its origin at the bottom-left, y up.
        const double dx = (g.x - origin_x) * 64;
        // With height 20, origin_y -15 and a glyph at y 0, the baseline lies 15 rows below the
        // top, so the outline moves up 5 pixels, or 320 units.
        const double dy = (static_cast<double>(height) - (g.y - origin_y)) * 64;
        // FT_Pos may be only 32 bits wide; this keeps the rounded shift within it.
        if (std::abs(dx) > 1e9 || std::abs(dy) > 1e9) continue;
        // The shift changes the outline held in the face's glyph slot, which the next load
        // replaces, so shifts do not build up over the run.
        FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>(std::lround(dx)),
                             static_cast<FT_Pos>(std::lround(dy)));
        render_outline_into(r.library, face->glyph->outline, width, height, coverage);
    }
    return coverage;
}

std::optional<float> glyph_advance(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                   std::uint32_t glyph_id, float size) {
    // The key holds the glyph id in 16 bits; without this check 65537 would share the entry of
    // glyph 1.
    if (glyph_id > 0xFFFF || !usable_size(size)) return std::nullopt;
    const AdvanceKey key{font_key(font_data, face_index), static_cast<std::uint16_t>(glyph_id),
                         advance_size_step(size)};
    Rasteriser& r = rasteriser();
    std::lock_guard hold(r.lock);
    if (!r.library) return std::nullopt;
    if (auto it = r.advances.find(key); it != r.advances.end()) return it->second;
    FT_Face face = face_for(r, font_data, face_index);
    if (!face) return std::nullopt;
    std::optional<float> answer;
    if (set_size(face, size) && FT_Load_Glyph(face, glyph_id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0)
        answer = static_cast<float>(std::round(static_cast<double>(face->glyph->advance.x) / 64.0));
    // The cache is emptied in one go when full. The answers can all be worked out again, and the
    // faces stay loaded.
    if (r.advances.size() >= kAdvanceCacheLimit) r.advances.clear();
    r.advances.emplace(key, answer);
    return answer;
}

std::optional<std::vector<std::uint8_t>> raster_hook(const GlyphBitmapRequest& request) {
    // A single glyph is a run of one, with its pen at the sub-pixel offset on baseline 0; the
    // request's origin places the box around it.
    const PositionedGlyph one{static_cast<double>(request.subpixel_x), request.glyph_id, 0};
    return render_glyph_run(request.font_data, request.face_index, request.size, std::span(&one, 1),
                            static_cast<double>(request.origin_x), static_cast<double>(request.origin_y),
                            request.width, request.height);
}

std::optional<float> advance_hook(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                  std::uint32_t glyph_id, float size) {
    return glyph_advance(font_data, face_index, glyph_id, size);
}

// The face count includes fonts that failed to load, and `face_loads` counts attempts rather than
// successes.
RasteriserCounts rasteriser_counts() {
    Rasteriser& r = rasteriser();
    std::lock_guard hold(r.lock);
    return {r.faces.size(), r.advances.size(), r.face_loads};
}

GlyphHooks& glyph_hooks() {
    static GlyphHooks hooks;
    return hooks;
}

bool install_text_hooks(GlyphHooks& hooks) {
    // Both slots are tried before the results are combined, so a bitmap slot that is already taken
    // does not stop the advance hook from being set. A second call on the same hooks returns
    // false.
    const bool bitmap = hooks.set_bitmap_hook(&raster_hook);
    const bool advance = hooks.set_advance_hook(&advance_hook);
    return bitmap && advance;
}

bool install_text_hooks() {
    return install_text_hooks(glyph_hooks());
}

}  // namespace brendosta::ui_support
