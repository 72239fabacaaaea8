#include "engine/cmd/node/text_style_ranges.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "model/style_runs.h"

namespace brendosta::engine {

std::vector<StyleStretch> text_style_stretches(const model::TextData& text, std::uint64_t n) {
    // Boundaries where the set of covering runs changes; between two of them the earliest run in list
    // order that covers the stretch holds.
    struct Event {
        std::uint64_t at;
        bool open;
        std::uint32_t run;
    };
    std::vector<Event> events;
    events.reserve(text.runs.size() * 2);
    for (std::size_t r = 0; r < text.runs.size(); ++r) {
        const model::StyleRun& run = text.runs[r];
        const std::uint64_t to = std::min(run.end, n);
        if (run.start >= to) continue;
        events.push_back({run.start, true, static_cast<std::uint32_t>(r)});
        events.push_back({to, false, static_cast<std::uint32_t>(r)});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
    std::vector<StyleStretch> out;
    auto push = [&](std::uint64_t from, std::uint64_t to, std::uint32_t source) {
        if (from >= to) return;
        if (!out.empty() && out.back().source == source && out.back().end == from)
            out.back().end = to;
        else
            out.push_back({from, to, source});
    };
    std::set<std::uint32_t> active;
    std::uint64_t pos = 0;
    for (std::size_t i = 0; i < events.size();) {
        const std::uint64_t at = events[i].at;
        push(pos, at, active.empty() ? kBaseStyle : *active.begin());
        for (; i < events.size() && events[i].at == at; ++i) {
            if (events[i].open)
                active.insert(events[i].run);
            else
                active.erase(events[i].run);
        }
        pos = at;
    }
    push(pos, n, kBaseStyle);
    return out;
}

namespace detail {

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

    // Each stretch of one source style, cut at the range's edges, is copied and edited once: the work
    // follows the number of runs, not of characters.
    std::vector<model::StyleRun> runs;
    auto append = [&](std::uint64_t from, std::uint64_t to, model::TextStyle style) {
        if (!runs.empty() && runs.back().end == from && runs.back().style == style) {
            runs.back().end = to;
        } else {
            runs.push_back({from, to, std::move(style)});
        }
    };
    for (const StyleStretch& s : text_style_stretches(text, n)) {
        const std::uint64_t cuts[4] = {s.start, std::clamp(start, s.start, s.end),
                                       std::clamp(e, s.start, s.end), s.end};
        for (int i = 0; i < 3; ++i) {
            if (cuts[i] >= cuts[i + 1]) continue;
            model::TextStyle style = s.source == kBaseStyle ? text.style : text.runs[s.source].style;
            if (i == 1) call(edit, style);
            append(cuts[i], cuts[i + 1], std::move(style));
        }
    }
    // Stretches equal to the base style are not runs; equal neighbours were merged above.
    std::erase_if(runs, [&](const model::StyleRun& run) { return run.style == text.style; });
    text.runs = std::move(runs);
}

}  // namespace detail
}  // namespace brendosta::engine
