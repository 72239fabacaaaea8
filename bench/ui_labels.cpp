// One-row interface labels: a cached right-to-left label against a cached Latin label of the same
// length, and the text of an editor's first frame laid out and rasterised with the full interface font
// set (fallbacks for scripts and shortcut symbols) against Inter alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "text/font_queries.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/widget_memory.h"
#include "ui/i18n/bidi.h"
#include "ui/style/interface_fonts.h"

namespace {

using namespace brendosta;

// 200 labels of 12 characters each, in Latin or in Hebrew letters.
std::vector<std::string> same_length_labels(bool hebrew) {
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) {
        std::string s;
        for (int c = 0; c < 12; ++c) {
            // k stays between 0 and 21, so Latin labels use 'a' to 'v' and Hebrew ones U+05D0 to
            // U+05E5: label 1, character 2 gives 7 + 6 = 13, which is 'n' or U+05DD. Adding 22 to
            // i leaves k unchanged, so the 200 labels hold 22 distinct strings. Both scripts
            // repeat in the same pattern, though a Hebrew letter takes two UTF-8 bytes and a Latin
            // one takes one.
            const int k = (i * 7 + c * 3) % 22;
            if (hebrew)
                base::append_utf8(s, static_cast<char32_t>(0x05D0 + k));
            else
                s += static_cast<char>('a' + k);
        }
        out.push_back(std::move(s));
    }
    return out;
}

void cached_labels(benchmark::State& state, bool hebrew) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    ui_support::GalleyCache galleys(atlas, ui_support::kGalleyCacheEntries, none);
    ui_support::WidgetMemory memory;
    const auto texts = same_length_labels(hebrew);
    // This untimed pass makes the same calls as the timed loop, so the first layout of each string
    // stays out of the result.
    for (const auto& t : texts)
        ui::layout_ui_text_bidi(memory, galleys, t, {11}, {}, 400, 1);
    for (auto _ : state)
        for (const auto& t : texts)
            benchmark::DoNotOptimize(ui::layout_ui_text_bidi(memory, galleys, t, {11}, {}, 400, 1));
    // One item is one label, so each iteration adds 200 to the rate shown.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_CachedLabel_Latin(benchmark::State& state) {
    cached_labels(state, false);
}
BENCHMARK(BM_CachedLabel_Latin);

void BM_CachedLabel_Rtl(benchmark::State& state) {
    cached_labels(state, true);
}
BENCHMARK(BM_CachedLabel_Rtl);

// What the editor's first frame shows: panel titles, layer names, field labels and values, menus.
std::vector<std::string> first_frame_texts() {
    static const char* const kWords[] = {
        "Design",      "Prototype", "Layers",  "Assets",    "Page 1", "Frame 12",         "Rectangle",
        "Auto layout", "Fill",      "Stroke",  "Effects",   "Export", "Position",         "Constraints",
        "W",           "H",         "X",       "Y",         "100%",   "Selection colors", "Layout grid",
        "Ellipse 3",   "Text",      "Group 7", "Components"};
    std::vector<std::string> out;
    // The number at the end makes all 150 texts distinct even though each word comes round six
    // times, as in "Design 0" and "Design 25". No text in a frame can therefore reuse another's
    // galley.
    for (int i = 0; i < 150; ++i)
        out.push_back(std::string(kWords[i % 25]) + " " + std::to_string(i));
    return out;
}

// Both resolve_font results are dereferenced at once, so Inter Regular and SemiBold must be found
// before this can run.
ui_support::SharedFontSet inter_alone() {
    auto set = std::make_shared<ui_support::UiFontSet>();
    set->add("inter", *text::resolve_font("Inter", "Regular"));
    set->add("inter-semibold", *text::resolve_font("Inter", "SemiBold"));
    set->proportional = {"inter"};
    // The lists refer to faces by the names passed to add above. The semibold list puts its own
    // face first and the regular one after it; brand copies that list, so it has to be set after
    // semibold.
    set->semibold = {"inter-semibold", "inter"};
    set->brand = set->semibold;
    return set;
}

void first_frame(benchmark::State& state, bool full_set) {
    // Both variants index the system fonts here, ahead of the loop, so the scan is not timed and
    // they start from the same font store.
    text::global_font_store().allow_system_fonts();
    text::global_font_store().ensure_system_fonts_indexed();
    const auto texts = first_frame_texts();
    ui_support::GlyphHooks none;
    std::size_t faces = 0;
    for (auto _ : state) {
        // Atlas and cache are rebuilt in every iteration, so installing the fonts, laying out and
        // rasterising are all timed as on a first frame. The cache is made from the atlas and is
        // declared after it, so it is destroyed first.
        ui_support::GlyphAtlas atlas(none);
        ui_support::GalleyCache galleys(atlas, ui_support::kGalleyCacheEntries, none);
        if (full_set)
            ui::install_ui_fonts(galleys, true, ui::kAllScripts, "en", ui::default_ui_font_sources());
        else
            galleys.install_fonts(inter_alone());
        // Every fifth text, 30 of the 150, asks for semibold, so both family lists are used.
        for (std::size_t i = 0; i < texts.size(); ++i)
            benchmark::DoNotOptimize(galleys.get(
                texts[i], 11, {}, 0, 2,
                i % 5 == 0 ? ui_support::FontFamily::semibold : ui_support::FontFamily::proportional));
        // The count is copied out here because the cache ends with the iteration, while the
        // counter is written after the loop.
        faces = galleys.fonts()->faces.size();
    }
    state.counters["faces"] = static_cast<double>(faces);
}

void BM_FirstFrame_InterAlone(benchmark::State& state) {
    first_frame(state, false);
}
BENCHMARK(BM_FirstFrame_InterAlone)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_FullFallbackSet(benchmark::State& state) {
    first_frame(state, true);
}
BENCHMARK(BM_FirstFrame_FullFallbackSet)->Unit(benchmark::kMillisecond);

}  // namespace
