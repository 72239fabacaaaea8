// Text commands through the whole command path: one keystroke into a long text layer with many style
// runs (relayout included) should stay well under a millisecond, and styling a range of a long text
// should grow linearly with it and hold no more than about twice the text's own memory.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/heap_counter.h"
#include "engine/cmd/node/text_style_ranges.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "text/layout_cache.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

struct TextDocument {
    Session session;
    NodeId layer = 0;
};

// `chars` characters in words of five with line feeds now and then, and `runs` runs of a larger size
// spread evenly over the text.
model::TextData long_text(std::size_t chars, std::size_t runs) {
    model::TextData t;
    t.characters.reserve(chars);
    for (std::size_t i = 0; i < chars; ++i)
        t.characters.push_back(i % 600 == 599 ? '\n' : (i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26)));
    const std::size_t step = runs ? chars / runs : chars;
    for (std::size_t r = 0; r < runs; ++r) {
        model::StyleRun run{r * step, r * step + step / 2, t.style};
        run.style.font_size = 14 + static_cast<double>(r % 3);
        t.runs.push_back(std::move(run));
    }
    return t;
}

TextDocument text_document(model::TextData text, model::TextAutoResize resize) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    text.auto_resize = resize;
    NodeId layer = *model::add_new_node(doc, page, model::Text(std::move(text)), "Long", 0, 0, 800, 600);
    doc.touched.clear();
    TextDocument out{session_with_document(std::move(doc)), layer};
    out.session.tabs[0].page = page;
    return out;
}

void BM_KeystrokeIntoLongText(benchmark::State& state) {
    TextDocument d = text_document(long_text(100000, static_cast<std::size_t>(state.range(0))),
                                   model::TextAutoResize::height);
    auto begun = execute_command(d.session, "text.edit.begin", json::Json{{"id", d.layer}, {"caret", 50000}});
    if (!begun) state.SkipWithError("text.edit.begin failed");
    const json::Json key{{"text", "x"}};
    for (auto _ : state) {
        auto r = execute_command(d.session, "text.edit.insert", key);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_KeystrokeIntoLongText)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The layout drawn after each keystroke into the same long text (the box's width given, as for a layer of
// fixed width): what the canvas waits for once the command has run.
void BM_LayoutAfterKeystroke(benchmark::State& state) {
    model::TextData t = long_text(100000, static_cast<std::size_t>(state.range(0)));
    t.auto_resize = model::TextAutoResize::height;
    std::uint64_t caret = 50000;
    for (auto _ : state) {
        state.PauseTiming();
        model::replace_text_range(t, caret, caret, "x");
        ++caret;
        state.ResumeTiming();
        benchmark::DoNotOptimize(text::layout_text(t, 800.0));
    }
}
BENCHMARK(BM_LayoutAfterKeystroke)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The range edit alone, with the most memory it held beyond the text it started from.
void BM_StyleRangeOfLongText(benchmark::State& state) {
    const model::TextData start = long_text(static_cast<std::size_t>(state.range(0)), 1000);
    double peak_ratio = 0;
    double size = 20;
    for (auto _ : state) {
        state.PauseTiming();
        model::TextData text = start;
        const long long before = bench_heap::live.load();
        bench_heap::reset_peak();
        state.ResumeTiming();
        const std::uint64_t n = text.characters.size();
        edit_text_style_range(text, n / 4, 3 * n / 4, [&](model::TextStyle& s) { s.font_size = size; });
        benchmark::DoNotOptimize(text);
        state.PauseTiming();
        const double extra = static_cast<double>(bench_heap::peak.load() - before);
        peak_ratio = std::max(peak_ratio, extra / static_cast<double>(n));
        size = size == 20 ? 21 : 20;
        state.ResumeTiming();
    }
    state.counters["peak_per_text_byte"] = peak_ratio;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StyleRangeOfLongText)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// text.style through the dispatcher on a fixed-size layer (no relayout to measure the box).
void BM_TextStyleCommand(benchmark::State& state) {
    TextDocument d =
        text_document(long_text(static_cast<std::size_t>(state.range(0)), 1000), model::TextAutoResize::none);
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0));
    double size = 20;
    for (auto _ : state) {
        auto r = execute_command(
            d.session, "text.style",
            json::Json{{"id", d.layer}, {"start", n / 4}, {"end", 3 * n / 4}, {"fontSize", size}});
        benchmark::DoNotOptimize(r);
        size = size == 20 ? 21 : 20;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextStyleCommand)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
