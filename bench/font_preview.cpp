// One font-picker preview (a family's name drawn in its own face) beside `hb-view` drawing the same
// family, text and size to a PNG, less hb-view's run of one character (its start-up, font loading and file
// writing), so that the peer is what the extra characters cost it. Without hb-view (libharfbuzz-bin) the
// peer rows say so and skip.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/process_run.h"
#include "ui/panels/font_picker/font_previews.h"

namespace brendosta {
namespace {

constexpr const char* kFamily = "Inter";
constexpr double kSize = 24;
const std::string kFontFile = std::string(PELTO_SOURCE_DIR) + "/data/fonts/Inter-Regular.ttf";
constexpr const char* kHbView = "/usr/bin/hb-view";

void BM_FontPreview(benchmark::State& state) {
    const auto style = ui::family_name_preview_style(kFamily, kSize);
    if (!style) {
        state.SkipWithError("the built-in family is not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::render_font_preview(*style, kFamily, 1.0f));
}
BENCHMARK(BM_FontPreview)->Unit(benchmark::kMicrosecond);

// One hb-view process drawing `text`; false when it could not run or failed.
bool hb_view(const std::string& text, const std::string& out) {
    const bench::ProcessRun r =
        bench::run_program(kHbView, {"--font-file=" + kFontFile, "--font-size=" + std::to_string(kSize),
                                     "--output-format=png", "--output-file=" + out, "--text=" + text});
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
}

void hb_view_rows(benchmark::State& state, const std::string& text) {
    if (::access(kHbView, X_OK) != 0) {
        state.SkipWithError("hb-view is not installed (libharfbuzz-bin)");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "pelto-bench-hb-view.png").string();
    for (auto _ : state)
        if (!hb_view(text, out)) {
            state.SkipWithError("hb-view failed");
            break;
        }
    std::filesystem::remove(out);
}

void BM_HbViewFamilyName(benchmark::State& state) {
    hb_view_rows(state, kFamily);
}
BENCHMARK(BM_HbViewFamilyName)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HbViewOneCharacter(benchmark::State& state) {
    hb_view_rows(state, std::string(kFamily, 1));
}
BENCHMARK(BM_HbViewOneCharacter)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace brendosta
