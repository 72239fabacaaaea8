// Interface text: labels from a warm galley cache against shaping them afresh through the text module,
// and the first fill of the glyph atlas against FreeType rasterising the same glyphs by itself.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "model/text.h"
#include "text/font_face.h"
#include "text/font_queries.h"
#include "text/layout_driver.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"

namespace {

using namespace brendosta;

std::vector<std::string> labels() {
    static const char* const kWords[] = {"Frame",         "Rectangle", "Auto layout", "Fill",
                                         "Stroke",        "Effects",   "Export",      "Layer 12",
                                         "Corner radius", "Opacity",   "Constraints", "Position",
                                         "Width",         "Height",    "Components",  "Assets"};
    std::vector<std::string> out;
    // The index suffix keeps all 300 texts distinct although the 16 words repeat: "Frame 0" and
    // "Frame 16" need separate cache entries.
    for (int i = 0; i < 300; ++i)
        out.push_back(std::string(kWords[i % 16]) + " " + std::to_string(i));
    return out;
}

void BM_LabelsWarmGalleyCache(benchmark::State& state) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache cache(atlas, ui_support::kGalleyCacheEntries, none);
    const auto texts = labels();
    // Fills the cache outside the timing with the arguments used below. All 300 distinct labels
    // must fit within kGalleyCacheEntries for the timed lookups to stay hits.
    for (const auto& t : texts)
        cache.get(t, 11, {}, 0, 1);
    for (auto _ : state)
        for (const auto& t : texts)
            benchmark::DoNotOptimize(cache.get(t, 11, {}, 0, 1));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_LabelsWarmGalleyCache);

void BM_LabelsShapedUncached(benchmark::State& state) {
    const auto texts = labels();
    for (auto _ : state)
        for (const auto& t : texts) {
            // Building the TextData, including the copy of the label, is part of the timed work.
            // The size matches the 11 of the warm cache run, and the rest of the style keeps its
            // defaults.
            model::TextData data;
            data.characters = t;
            data.style.font_size = 11;
            benchmark::DoNotOptimize(text::shape_and_break_lines(data, false, 0, false, 0));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_LabelsShapedUncached);

// 800 (glyph, size) pairs: 100 glyphs of the interface face at eight sizes.
std::vector<std::pair<std::uint32_t, float>> glyph_set(const text::FontFace& face) {
    // Glyphs are grouped by size: all 100 at 10, then all 100 at 11, up to 32. The characters run
    // from U+0021 to U+0084, so the last six lie past printable ASCII.
    std::vector<std::pair<std::uint32_t, float>> out;
    for (float size : {10.0f, 11.0f, 12.0f, 13.0f, 16.0f, 20.0f, 24.0f, 32.0f})
        for (char32_t c = 0x21; c < 0x21 + 100; ++c)
            out.emplace_back(text::face_glyph_for_char(face, c), size);
    return out;
}

void BM_AtlasFirstFill800(benchmark::State& state) {
    const text::SharedFace face = *text::resolve_font("Inter", "Regular");
    // Characters are mapped to glyph ids before the loop, so the timing covers the atlas work and
    // not the lookup; the FreeType run below does the same.
    const auto glyphs = glyph_set(*face);
    ui_support::GlyphHooks none;
    for (auto _ : state) {
        // A new atlas per iteration keeps every pass a first fill; with one kept across
        // iterations, later passes could find the glyphs already there.
        ui_support::GlyphAtlas atlas(none);
        for (const auto& [g, size] : glyphs)
            benchmark::DoNotOptimize(atlas.glyph(*face, {}, g, size, 0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(glyphs.size()));
}
BENCHMARK(BM_AtlasFirstFill800);

void BM_RawFreeType800(benchmark::State& state) {
    const text::SharedFace face = *text::resolve_font("Inter", "Regular");
    const auto glyphs = glyph_set(*face);
    for (auto _ : state) {
        // Opening and closing the library and face is timed too, as the counterpart of building a
        // new atlas in each iteration of the run above.
        FT_Library lib = nullptr;
        FT_Init_FreeType(&lib);
        FT_Face ft = nullptr;
        // FreeType reads from this buffer without copying it, so the bytes must outlive the
        // FT_Face; the shared face declared before the loop keeps them alive.
        FT_New_Memory_Face(lib, face->data->bytes.data(), static_cast<FT_Long>(face->data->bytes.size()), 0,
                           &ft);
        for (const auto& [g, size] : glyphs) {
            // FreeType takes sizes in 1/64 point, so 11 becomes 704. At 72 dpi a point is one
            // pixel, and a width of 0 means the same as the height.
            FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
            // FT_LOAD_NO_BITMAP passes over bitmaps embedded in the font, so FT_Render_Glyph has
            // an outline to rasterise. The slot is reused by the next load, which is why its
            // buffer is read straight after rendering.
            FT_Load_Glyph(ft, g, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
            FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(ft->glyph->bitmap.buffer);
        }
        // The face is released before the library, because FT_Done_FreeType also destroys any
        // faces still open.
        FT_Done_Face(ft);
        FT_Done_FreeType(lib);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(glyphs.size()));
}
BENCHMARK(BM_RawFreeType800);

}  // namespace
