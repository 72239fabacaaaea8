#pragma once
// How style runs resolve to the style of each character, the tidy form every edit leaves, range
// replacement, and shared text styles applied to, detached from and refreshed in a text.
//
// Tidy runs: non-empty, inside the text, unequal to the base style, ascending by start, and no run ends
// where an equal-styled one starts. They may still overlap; the run with the smaller start (for equal
// starts, the earlier one) wins the shared characters.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/text.h"

namespace brendosta::model {

// A character range and the style that holds for it; the style points into the text it came from.
struct TextSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    const TextStyle* style = nullptr;
};

// The style of the first run in list order covering `pos`, else the base style.
const TextStyle& style_at(const TextData& text, std::uint64_t pos);
// Consecutive spans covering 0..n; the empty text gives the single span (0, 0, base style).
std::vector<TextSpan> text_style_spans(const TextData& text);
// The same spans handed to `visit` one by one, without a list (nor, for tidy runs, any allocation).
template <class Visit>
void for_each_text_style_span(const TextData& text, std::uint64_t char_count, Visit&& visit);
// The same in one pass over runs in list order; false, with some spans already visited, when a run starts
// before the one ahead of it: then only `for_each_text_style_span` gives the spans.
template <class Visit>
bool for_each_ascending_style_span(const TextData& text, std::uint64_t char_count, Visit&& visit);
// The same for a caller that has already counted the text's characters (`char_count`).
std::vector<TextSpan> text_style_spans(const TextData& text, std::uint64_t char_count);
void normalize_style_runs(TextData& text);
// Replaces characters start..end (an end before the start inserts at start) and moves runs and paragraph
// entries to match.
void replace_text_range(TextData& text, std::uint64_t start, std::uint64_t end, std::string_view new_text);

// Target takes the source's typography and the style id; it keeps its own fills and link.
void assign_text_style(TextStyle& target, const TextStyle& source, std::string_view style_id);
// The copy a shared text style stores: without link and style id, fills kept.
TextStyle text_style_for_style(const TextStyle& style);
// start == end means the whole text.
void apply_text_style_range(TextData& text, std::uint64_t start, std::uint64_t end, const TextStyle& source,
                            std::string_view style_id);
void detach_text_style_range(TextData& text, std::uint64_t start, std::uint64_t end);
void refresh_text_style_refs(TextData& text, std::string_view style_id, const TextStyle& source);

struct MixedStyleIds {
    bool operator==(const MixedStyleIds&) const = default;
};
struct NoStyleId {
    bool operator==(const NoStyleId&) const = default;
};
using CommonStyleId = std::variant<MixedStyleIds, NoStyleId, std::string>;
CommonStyleId common_text_style_id(const TextData& text);
bool text_uses_style(const TextData& text, std::string_view style_id);

namespace detail {
// The spans of runs taken in `ordered` (ascending by start, ties in list order). With `check_order`, false
// as soon as a run starts before the one ahead of it (the spans so far already visited).
template <bool check_order = false, class Runs, class Visit>
bool visit_style_spans(const TextData& text, std::uint64_t n, const Runs& ordered, Visit& visit) {
    std::uint64_t pos = 0, last_start = 0;
    bool any = false;
    for (const StyleRun* run : ordered) {
        if constexpr (check_order) {
            if (run->start < last_start) return false;
            last_start = run->start;
        }
        if (!(run->start < run->end && run->start < n)) continue;
        const std::uint64_t a = std::max(run->start, pos);
        const std::uint64_t b = std::min(run->end, n);
        if (a >= b) continue;
        if (pos < run->start) visit(TextSpan{pos, run->start, &text.style});
        visit(TextSpan{a, b, &run->style});
        any = true;
        pos = b;
    }
    if (pos < n || !any) visit(TextSpan{pos, n, &text.style});
    return true;
}
// The runs in list order, as pointers, without copying them.
struct RunPointers {
    const std::vector<StyleRun>& runs;
    struct Iter {
        const StyleRun* at;
        const StyleRun* operator*() const { return at; }
        Iter& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iter& o) const { return at != o.at; }
    };
    Iter begin() const { return {runs.data()}; }
    Iter end() const { return {runs.data() + runs.size()}; }
};
std::vector<const StyleRun*> runs_by_start(const TextData& text);
}  // namespace detail

template <class Visit>
void for_each_text_style_span(const TextData& text, std::uint64_t char_count, Visit&& visit) {
    // Edits keep runs ascending; only other input needs the sorted copy of pointers.
    bool sorted = true;
    for (std::size_t i = 1; i < text.runs.size() && sorted; ++i)
        sorted = text.runs[i - 1].start <= text.runs[i].start;
    if (sorted)
        detail::visit_style_spans(text, char_count, detail::RunPointers{text.runs}, visit);
    else
        detail::visit_style_spans(text, char_count, detail::runs_by_start(text), visit);
}

// Largest finite font size of the spans, within 0..5000.
double max_font_size(const TextData& text);
// How far glyphs may reach outside the layer's box.
double text_path_reach(const TextData& text);
double leading_trim_reach(const TextData& text);

template <class Visit>
bool for_each_ascending_style_span(const TextData& text, std::uint64_t char_count, Visit&& visit) {
    return detail::visit_style_spans<true>(text, char_count, detail::RunPointers{text.runs}, visit);
}

}  // namespace brendosta::model
