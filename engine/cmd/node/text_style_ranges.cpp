#include "engine/cmd/node/text_style_ranges.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "model/style_runs.h"

namespace brendosta::engine::detail {
namespace {

constexpr std::uint32_t kBase = std::numeric_limits<std::uint32_t>::max();

// A stretch of characters that share one source style (a run's index, or kBase).
struct Stretch {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t source = kBase;
};

}  // namespace

void edit_text_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end, void* edit,
                           void (*call)(void* edit, model::TextStyle& style)) {
    const std::uint64_t n = model::text_char_count(text);
    if (n == 0 || (start == 0 && end >= n)) {
        call(edit, text.style);
        for (model::StyleRun& run : text.runs)
            call(edit, run.style);
        model::normalize_style_runs(text);
        return;
    }
    const std::uint64_t e = std::min(end, n);
    if (start >= e) return;

    // Which style holds at each character: the first run in list order that covers it. Runs are
    // painted last to first so that earlier runs win.
    std::vector<std::uint32_t> source(n, kBase);
    for (std::size_t r = text.runs.size(); r-- > 0;) {
        const model::StyleRun& run = text.runs[r];
        const std::uint64_t to = std::min(run.end, n);
        for (std::uint64_t i = run.start; i < to; ++i)
            source[i] = static_cast<std::uint32_t>(r);
    }
    // Stretches of one source that do not cross the edges of the range.
    std::vector<Stretch> stretches;
    for (std::uint64_t i = 0; i < n;) {
        std::uint64_t j = i + 1;
        while (j < n && source[j] == source[i] && j != start && j != e)
            ++j;
        stretches.push_back({i, j, source[i]});
        i = j;
    }

    std::vector<model::StyleRun> runs;
    auto append = [&](std::uint64_t from, std::uint64_t to, model::TextStyle style) {
        if (!runs.empty() && runs.back().end == from && runs.back().style == style) {
            runs.back().end = to;
        } else {
            runs.push_back({from, to, std::move(style)});
        }
    };
    for (const Stretch& s : stretches) {
        model::TextStyle style = s.source == kBase ? text.style : text.runs[s.source].style;
        if (s.start >= start && s.end <= e) call(edit, style);
        append(s.start, s.end, std::move(style));
    }
    // Stretches equal to the base style are not runs; equal neighbours were merged above.
    std::erase_if(runs, [&](const model::StyleRun& run) { return run.style == text.style; });
    text.runs = std::move(runs);
}

}  // namespace brendosta::engine::detail
