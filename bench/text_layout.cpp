// Text layout: characters per second on a cache miss for Latin, CJK, Arabic, mixed and Arabic prose
// paragraphs, on a cache hit, and raw HarfBuzz shaping of the same runs as the peer (goal: layout at most
// 2x).

#include <benchmark/benchmark.h>
#include <hb.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "text/caret.h"
#include "text/font_database.h"
#include "text/layout_cache.h"
#include "text/layout_driver.h"
#include "text/line_breaking.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"

namespace {

using namespace brendosta;
using namespace brendosta::text;

FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

std::string repeat(std::string_view piece, std::size_t chars) {
    std::string out;
    while (base::char_count(out) < chars)
        out += piece;
    return out;
}

model::TextData paragraph(int kind) {
    static constexpr std::string_view kPieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u7D44\u7248\u3059\u308B\u3002",
        "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ",
        "Mixed \u4E2D\u6587 and \u0639\u0631\u0628\u064A \U0001F600 text. ",
    };
    model::TextData t;
    if (kind == 4) {
        // Arabic words that seldom recur, as in prose, where the one piece above repeats two.
        std::uint32_t seed = 12345;
        while (base::char_count(t.characters) < 2000) {
            seed = seed * 1103515245u + 12345u;
            for (unsigned letters = 3 + (seed >> 16) % 6; letters-- > 0;) {
                seed = seed * 1103515245u + 12345u;
                base::append_utf8(t.characters, U'\u0628' + (seed >> 16) % 19);  // from beh to ghain
            }
            t.characters += ' ';
        }
    } else {
        t.characters = repeat(kPieces[kind], 2000);
    }
    t.style.font_size = 16;
    t.auto_resize = model::TextAutoResize::height;
    return t;
}

const char* kKindNames[] = {"latin", "cjk", "arabic", "mixed", "arabic prose"};

void BM_LayoutMiss(benchmark::State& state) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    const model::TextData t = paragraph(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TextLayout l = shape_and_break_lines(t, true, 400, false, 0, store());
        benchmark::DoNotOptimize(l.glyphs.data());
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(base::char_count(t.characters)));
}
BENCHMARK(BM_LayoutMiss)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The peer: hb_shape of exactly the runs our itemisation makes, with no other work, through HarfBuzz's own
// font of each face (ours answers characters from a memo). With `ours`, through our fonts instead: the part
// of a layout that is the shaper's.
void shape_runs_alone(benchmark::State& state, bool ours) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    const model::TextData t = paragraph(static_cast<int>(state.range(0)));
    const Itemisation items = itemise_text(t, store());
    std::vector<std::pair<const FontFace*, hb_font_t*>> fonts;
    for (const TextRun& run : items.runs) {
        if (run.newline || !run.face) continue;
        bool known = false;
        for (const auto& f : fonts)
            known = known || f.first == run.face.get();
        if (known) continue;
        if (ours) {
            fonts.emplace_back(run.face.get(), hb_font_reference(run.face->hb_font));
            continue;
        }
        hb_font_t* font = hb_font_create(run.face->hb_face);
        const int upem = static_cast<int>(hb_face_get_upem(run.face->hb_face));
        hb_font_set_scale(font, upem, upem);
        fonts.emplace_back(run.face.get(), font);
    }
    auto font_of = [&](const FontFace* face) {
        for (const auto& f : fonts)
            if (f.first == face) return f.second;
        return static_cast<hb_font_t*>(nullptr);
    };
    hb_buffer_t* buf = hb_buffer_create();
    for (auto _ : state) {
        for (const TextRun& run : items.runs) {
            if (run.newline) continue;
            hb_buffer_clear_contents(buf);
            hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
            for (unsigned i = run.start; i < run.end; ++i)
                hb_buffer_add(buf, items.chars[i], i);
            hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buf);
            hb_shape(font_of(run.face.get()), buf, nullptr, 0);
            benchmark::DoNotOptimize(hb_buffer_get_length(buf));
        }
    }
    hb_buffer_destroy(buf);
    for (const auto& f : fonts)
        hb_font_destroy(f.second);
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items.chars.size()));
}

void BM_RawHarfBuzz(benchmark::State& state) {
    shape_runs_alone(state, false);
}
BENCHMARK(BM_RawHarfBuzz)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_HarfBuzzInOurFonts(benchmark::State& state) {
    shape_runs_alone(state, true);
}
BENCHMARK(BM_HarfBuzzInOurFonts)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The stages of a CJK or Arabic cache miss one at a time, each on the same input every time: itemisation,
// shaping of the runs (the shaper's own work included) and everything after shaping; then the two largest
// parts of the last apart: cutting the items into lines, and placing the glyphs of those lines.
void BM_LayoutStage(benchmark::State& state) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    const model::TextData t = paragraph(static_cast<int>(state.range(1)));
    const Itemisation items = itemise_text(t, store());
    std::vector<ShapedItem> shaped;
    shape_runs_into(items, t, shaped);
    const ParagraphSettings settings = paragraph_settings(t, items, true, 400);
    const std::vector<LineSpan> spans = break_lines(shaped, items, settings);
    static const char* kStageNames[] = {"itemise", "shape", "lines", "break", "place"};
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(itemise_text(t, store()).runs.data());
                break;
            case 1:
                shape_runs_into(items, t, shaped);
                benchmark::DoNotOptimize(shaped.data());
                break;
            case 2:
                benchmark::DoNotOptimize(lay_out_shaped(t, items, shaped, true, 400, false, 0).glyphs.data());
                break;
            case 3:
                benchmark::DoNotOptimize(break_lines(shaped, items, settings).data());
                break;
            default: {
                TextLayout out;
                benchmark::DoNotOptimize(place_lines(t, items, shaped, settings, spans, out));
                benchmark::DoNotOptimize(out.glyphs.data());
                break;
            }
        }
    }
    state.SetLabel(std::string(kStageNames[state.range(0)]) + " " + kKindNames[state.range(1)]);
}
BENCHMARK(BM_LayoutStage)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}})->Unit(benchmark::kMicrosecond);

void BM_LayoutHit(benchmark::State& state) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    const model::TextData t = paragraph(0);
    auto first = layout_text(t, 400.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout_text(t, 400.0).get());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(base::char_count(t.characters)));
}
BENCHMARK(BM_LayoutHit);

// One paragraph of 1e6 characters without a break opportunity, wrapped: must stay near-linear.
void BM_LongUnbreakable(benchmark::State& state) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    model::TextData t;
    t.characters.assign(static_cast<std::size_t>(state.range(0)), 'x');
    t.auto_resize = model::TextAutoResize::height;
    for (auto _ : state)
        benchmark::DoNotOptimize(shape_and_break_lines(t, true, 300, false, 0, store()).lines.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LongUnbreakable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Caret hit testing and caret placement on a text of 1e4 lines.
void BM_CaretHitTest(benchmark::State& state) {
    setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    model::TextData t;
    t.characters = repeat("line of text\n", 10000 * 13);
    t.characters.resize(13 * 10000);
    const TextLayout l = shape_and_break_lines(t, false, 0, false, 0, store());
    double y = 0;
    unsigned pos = 0;
    for (auto _ : state) {
        y = y > l.height ? 0 : y + 37.3;
        benchmark::DoNotOptimize(hit_test_text(l, 40, y));
        pos = (pos + 7919) % 130000;
        benchmark::DoNotOptimize(caret_position(l, pos));
    }
    state.SetLabel(std::to_string(l.lines.size()) + " lines");
}
BENCHMARK(BM_CaretHitTest);

}  // namespace
