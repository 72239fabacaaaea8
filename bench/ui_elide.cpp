// Shortening a long label to a width: 10,000 characters to 200 points against one galley measurement of
// the whole text (each iteration starts from an empty galley cache, as a new text would). The
// "measurements" counter is the galleys eliding built; the aim is at most 16 of them and at most twice
// the time of the whole measurement.

#include <benchmark/benchmark.h>

#include <string>

#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui/widgets/widgets.h"

namespace {

using namespace brendosta;

std::string long_text() {
    static const char* const kWords[] = {"Frame ", "Rectangle ", "Auto layout ",
                                         "Fill ",  "Stroke ",    "Effects "};
    std::string out;
    for (int i = 0; out.size() < 10000; ++i)
        out += kWords[i % 6];
    out.resize(10000);
    return out;
}

void BM_ElideTenThousandCharactersTo200(benchmark::State& state) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    const std::string text = long_text();
    std::size_t measurements = 0;
    for (auto _ : state) {
        ui_support::GalleyCache galleys(atlas, 64, none);
        benchmark::DoNotOptimize(
            ui::elide_text_to_width(galleys, text, 11, ui_support::FontFamily::proportional, 1, 200));
        measurements = galleys.misses();
    }
    state.counters["measurements"] = static_cast<double>(measurements);
}
BENCHMARK(BM_ElideTenThousandCharactersTo200);

void BM_MeasureTenThousandCharacters(benchmark::State& state) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    const std::string text = long_text();
    for (auto _ : state) {
        ui_support::GalleyCache galleys(atlas, 64, none);
        benchmark::DoNotOptimize(galleys.get(text, 11, {255, 255, 255, 255}, 0, 1)->width);
    }
}
BENCHMARK(BM_MeasureTenThousandCharacters);

}  // namespace
