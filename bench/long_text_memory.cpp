// The heap of a long text (114,000 characters of Latin sentences, 780 wide) put in a clipping frame and
// written to a .pelto file, as `brendosta-cli run --out` does: the text made, its file's preview drawn and
// the file written. Printed per character: the peak above the start and what stays. The frame is 800 × 600
// (most of the text cut away) or tall enough for the whole text; the small frame should cost no more.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/heap_counter.h"
#include "bench/latin_text.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "model/document.h"
#include "render/thumbnail.h"
#include "text/layout_cache_hook.h"
#include "text/paragraph_layout.h"

namespace {

using namespace brendosta;
using json::Json;

constexpr std::size_t kChars = 114'000;

// The text in a clipping frame `height` tall, made in `session`, its file's preview drawn and the file
// written; false when a step failed.
bool text_in_frame_to_file(engine::Session& session, const std::string& text, double height) {
    auto frame = engine::execute_command(
        session, "frame.create",
        Json{
            {"x", 0}, {"y", 0}, {"width", 800}, {"height", height}, {"props", Json{{"clipsContent", true}}}});
    auto made =
        frame ? engine::execute_command(
                    session, "text.create",
                    Json{{"text", text}, {"x", 10}, {"y", 10}, {"width", 780}, {"parent", (*frame)["id"]}})
              : frame;
    if (!made) return false;
    const model::Document& doc = *session.tabs[0].document;
    const auto thumbnail = render::render_thumbnail(doc);
    auto bytes = format::write_native_document(
        doc, thumbnail ? std::optional<std::string>(std::string(thumbnail->begin(), thumbnail->end()))
                       : std::nullopt);
    benchmark::DoNotOptimize(bytes);
    return bool(bytes);
}

// Argument: the frame's height (600, or 0 for one that fits the text).
void BM_LongTextInFrameToFile(benchmark::State& state) {
    const std::string text = bench::latin_text(kChars);
    double peak_per_char = 0, kept_per_char = 0;
    for (auto _ : state) {
        const double height = state.range(0) > 0 ? double(state.range(0)) : 60'000;
        // Measured the second time: what the process makes once (fonts loaded, scratch room grown to the
        // text) is neither case's own.
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass from empty caches: the other's layouts would serve it.
            text::clear_layout_cache();
            text::clear_paragraph_cache();
            engine::Session session = engine::session_with_document(model::new_document("Bench"));
            const long long start = bench_heap::live.load();
            bench_heap::reset_peak();
            if (!text_in_frame_to_file(session, text, height))
                return state.SkipWithError("the text could not be made or written");
            peak_per_char = double(bench_heap::peak.load() - start) / double(kChars);
            kept_per_char = double(bench_heap::live.load() - start) / double(kChars);
        }
    }
    state.counters["peak_B_per_char"] = peak_per_char;
    state.counters["kept_B_per_char"] = kept_per_char;
}
BENCHMARK(BM_LongTextInFrameToFile)->Arg(0)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
