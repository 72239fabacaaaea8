/*
 * Works out which style each character of a text shows, and keeps the list of style runs tidy
 * while characters or styles change. Text replacement, style refreshes and whole-text style
 * changes end in normalize_style_runs, while a change to part of a text rebuilds the list from one
 * style source per character. The queries near the end read the resolved spans, or the stored
 * styles directly when asking whether an id is used. Positions count characters, not bytes, and
 * ranges exclude their end. Returned spans and style references point into the text, so changing
 * its runs can leave them dangling.
 */
#include "model/style_runs.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::model {

namespace {

// Applies `change` to the whole text or rebuilds the runs of a range, the shared shape of applying and
// detaching shared styles.
template <typename Change>
void change_style_range(TextData& text, std::uint64_t start, std::uint64_t end, const Change& change) {
    const std::uint64_t n = text_char_count(text);
    if (start == end) {
        start = 0;
        end = n;
    }
    // An empty text still takes the change, in its base style. Changing base and runs alike keeps
    // their other differences, and normalizing then drops runs that have become equal to the base.
    if (n == 0 || (start == 0 && end >= n)) {
        change(text.style);
        for (StyleRun& run : text.runs)
            change(run.style);
        normalize_style_runs(text);
        return;
    }
    const std::uint64_t stop = std::min(end, n);
    // Also covers a reversed range and one that starts past the text: nothing changes.
    if (start >= stop) return;

    // Per character, the source of its style: 0 the base style, i + 1 run i. The earliest covering run
    // in list order wins, so runs paint in list order and skip painted characters; `next` finds the
    // next unpainted character (with path halving), keeping this linear in characters plus runs.
    const auto count = static_cast<std::size_t>(n);
    std::vector<std::size_t> source(count, 0);
    // The extra entry at `count` always points to itself, so a search past the last character
    // stops there. With 6 characters and runs 0..4 and 2..6, the first paints 0 to 3; the second's
    // search from 2 then lands on 4, and it paints only 4 and 5.
    std::vector<std::size_t> next(count + 1);
    for (std::size_t p = 0; p <= count; ++p)
        next[p] = p;
    auto find = [&](std::size_t p) {
        while (next[p] != p) {
            next[p] = next[next[p]];
            p = next[p];
        }
        return p;
    };
    for (std::size_t i = 0; i < text.runs.size(); ++i) {
        const StyleRun& run = text.runs[i];
        // Without this skip, a start beyond the text would index outside `next`.
        if (run.start >= n) continue;
        const auto b = static_cast<std::size_t>(std::min(run.end, n));
        for (std::size_t p = find(static_cast<std::size_t>(run.start)); p < b; p = find(p)) {
            source[p] = i + 1;
            next[p] = p + 1;
        }
    }
    auto source_style = [&](std::size_t s) -> const TextStyle& {
        return s == 0 ? text.style : text.runs[s - 1].style;
    };

    // Each (source, inside the range) pair gives one style; changed copies are made once per source.
    std::vector<std::optional<TextStyle>> changed(text.runs.size() + 1);
    // The returned reference stays valid because `changed` has its full size from the start and
    // `text.runs` is not replaced until all groups are closed.
    auto style_of = [&](std::size_t pos) -> const TextStyle& {
        const std::size_t s = source[pos];
        if (pos < start || pos >= stop) return source_style(s);
        if (!changed[s]) {
            changed[s] = source_style(s);
            change(*changed[s]);
        }
        return *changed[s];
    };
    auto key_of = [&](std::size_t pos) { return std::pair{source[pos], pos >= start && pos < stop}; };

    std::vector<StyleRun> runs;
    std::size_t group = 0;
    auto close_group = [&](std::size_t k) {
        const TextStyle& style = style_of(group);
        // Characters that show the base style need no run. With 10 characters, no runs and a
        // change to 3..6, the groups are 0..3, 3..6 and 6..10, and only the middle one is stored.
        if (!(style == text.style)) runs.push_back(StyleRun{group, k, style});
    };
    for (std::size_t k = 1; k < count; ++k) {
        // Equal keys mean the same style object, which spares the costlier style comparison below.
        // Different keys can still hold equal styles, and those stay in one group, so the rebuilt
        // runs need no merging afterwards.
        if (key_of(k) == key_of(k - 1)) continue;
        if (style_of(k) == style_of(group)) continue;
        close_group(k);
        group = k;
    }
    close_group(count);
    text.runs = std::move(runs);
}

}  // namespace

// List order decides here, while the spans go by start; the two agree once the runs are sorted by
// start.
const TextStyle& style_at(const TextData& text, std::uint64_t pos) {
    for (const StyleRun& run : text.runs) {
        if (run.start <= pos && pos < run.end) return run.style;
    }
    return text.style;
}

std::vector<TextSpan> text_style_spans(const TextData& text) {
    return text_style_spans(text, text_char_count(text));
}

// For 10 characters and one run 3..6 the list is 0..3 base, 3..6 run, 6..10 base.
std::vector<TextSpan> text_style_spans(const TextData& text, std::uint64_t n) {
    std::vector<TextSpan> spans;
    for_each_text_style_span(text, n, [&](const TextSpan& span) { spans.push_back(span); });
    return spans;
}

// The sort must be stable: among runs with equal starts the earlier one in the list wins the
// shared characters. Sorting pointers leaves the text untouched and copies no styles.
std::vector<const StyleRun*> detail::runs_by_start(const TextData& text) {
    std::vector<const StyleRun*> order;
    order.reserve(text.runs.size());
    for (const StyleRun& run : text.runs)
        order.push_back(&run);
    std::ranges::stable_sort(order, {}, [](const StyleRun* r) { return r->start; });
    return order;
}

void normalize_style_runs(TextData& text) {
    const std::uint64_t n = text_char_count(text);
    std::erase_if(text.runs, [&](const StyleRun& run) {
        return run.start >= run.end || run.start >= n || run.style == text.style;
    });
    // Runs starting at or after `n` are already gone, so clamping the end cannot leave an empty
    // run.
    for (StyleRun& run : text.runs)
        run.end = std::min(run.end, n);
    // Edits keep the runs in order: a sort would move every run's style for nothing.
    if (!std::ranges::is_sorted(text.runs, {}, &StyleRun::start))
        std::ranges::stable_sort(text.runs, {}, &StyleRun::start);

    // Neighbours of one style merge, in place.
    std::vector<StyleRun>& runs = text.runs;
    // `kept` counts the finished runs at the front. Runs 0..3 and 3..5 of one style followed by
    // 5..7 of another become 0..5 and 5..7: the second extends the first, the third moves into
    // slot 1, and the tail is erased. Only runs that touch exactly are merged.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (kept > 0 && runs[kept - 1].end == runs[i].start && runs[kept - 1].style == runs[i].style) {
            runs[kept - 1].end = runs[i].end;
        } else {
            // The check avoids moving a run onto itself, which could empty its style.
            if (kept != i) runs[kept] = std::move(runs[i]);
            ++kept;
        }
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
}

void replace_text_range(TextData& text, std::uint64_t start, std::uint64_t end, std::string_view new_text) {
    const std::string_view chars = text.characters;
    const std::uint64_t n = base::char_count(chars);
    const std::uint64_t s = std::min(start, n);
    const std::uint64_t j = std::min(end, n);
    // An end before the start gives `e` == `s`, so nothing is removed and the call is a pure
    // insertion.
    const std::uint64_t e = std::max(j, s);
    const std::uint64_t removed = e - s;
    const std::uint64_t added = base::char_count(new_text);
    const std::size_t s_byte = byte_at(chars, s);
    const std::size_t e_byte = byte_at(chars, e);

    // This must run while `text.characters` still holds the old text, because the list is synced
    // to it and `chars` views it. An empty paragraph list stays empty.
    if (!text.paragraphs.empty()) {
        sync_paragraph_list(text);
        // `f` is the index of the paragraph holding the edit start. Its entry survives, the `r`
        // entries merged into it go, and each new line feed adds a copy of it. Replacing 1..4 of
        // "a\nb\nc" with "x\ny" has f = 0, r = 2, w = 1: three entries become two.
        const std::uint64_t f = count_line_feeds(chars.substr(0, s_byte));
        const std::uint64_t r = count_line_feeds(chars.substr(s_byte, e_byte - s_byte));
        const std::uint64_t w = count_line_feeds(new_text);
        // After the sync there is an entry for every paragraph, so f and f + r are in range.
        const ParaList templ = text.paragraphs[static_cast<std::size_t>(f)];
        auto at = text.paragraphs.begin() + static_cast<std::ptrdiff_t>(f + 1);
        at = text.paragraphs.erase(at, at + static_cast<std::ptrdiff_t>(r));
        text.paragraphs.insert(at, static_cast<std::size_t>(w), templ);
    }

    std::string result;
    result.reserve(chars.size() - (e_byte - s_byte) + new_text.size());
    result.append(chars.substr(0, s_byte));
    result.append(new_text);
    result.append(chars.substr(e_byte));
    text.characters = std::move(result);

    // Replacing 2..5 with one character gives after_new = 3. A run 0..4 then ends at 3, a run 3..8
    // becomes 3..6, and a run 3..4 inside the removed part becomes the empty 3..3, which
    // normalizing drops.
    const std::uint64_t after_new = base::sat_add(s, added);
    auto moved = [&](std::uint64_t v) {
        if (v <= s) return v;
        if (v < j) return after_new;
        return base::sat_add(v - removed, added);  // v >= j = e >= removed
    };
    // When text is inserted between runs 0..3 and 3..6, the second run's start stays at 3 while
    // the first grows, so they overlap on the new text. The smaller start wins, so new text
    // continues the style before it.
    for (StyleRun& run : text.runs) {
        const std::uint64_t x = run.start;
        const std::uint64_t y = run.end;
        run.start = moved(x);
        // A run ending exactly at the edit start grows over the new text.
        run.end = (x < s && y == s) ? after_new : moved(y);
    }
    normalize_style_runs(text);
}

// The fields are listed by hand, so a new typography field must be added here too, or applying and
// refreshing a shared style would leave its old value in place.
void assign_text_style(TextStyle& target, const TextStyle& source, std::string_view style_id) {
    target.font_family = source.font_family;
    target.font_style = source.font_style;
    target.font_size = source.font_size;
    target.line_height = source.line_height;
    target.letter_spacing = source.letter_spacing;
    target.decoration = source.decoration;
    target.decoration_look = source.decoration_look;
    target.text_case = source.text_case;
    target.variations = source.variations;
    target.style_id = std::string(style_id);
}

TextStyle text_style_for_style(const TextStyle& style) {
    TextStyle copy = style;
    copy.link.reset();
    copy.style_id.reset();
    return copy;
}

void apply_text_style_range(TextData& text, std::uint64_t start, std::uint64_t end, const TextStyle& source,
                            std::string_view style_id) {
    change_style_range(text, start, end,
                       [&](TextStyle& style) { assign_text_style(style, source, style_id); });
}

// Only the reference goes; the look stays as it was. Neighbours that differed in nothing but the
// id become one run.
void detach_text_style_range(TextData& text, std::uint64_t start, std::uint64_t end) {
    change_style_range(text, start, end, [](TextStyle& style) { style.style_id.reset(); });
}

// Refreshed styles may now equal the base or a neighbour, hence the normalizing at the end.
void refresh_text_style_refs(TextData& text, std::string_view style_id, const TextStyle& source) {
    auto refers = [&](const TextStyle& style) { return style.style_id && *style.style_id == style_id; };
    if (refers(text.style)) assign_text_style(text.style, source, style_id);
    for (StyleRun& run : text.runs) {
        if (refers(run.style)) assign_text_style(run.style, source, style_id);
    }
    normalize_style_runs(text);
}

// Taking the front is valid because even an empty text gives one span. Only styles that some
// character shows count here, so a run hidden under others has no say.
CommonStyleId common_text_style_id(const TextData& text) {
    const std::vector<TextSpan> spans = text_style_spans(text);
    const std::optional<std::string>& first = spans.front().style->style_id;
    if (!first) {
        const bool any =
            std::ranges::any_of(spans, [](const TextSpan& sp) { return sp.style->style_id.has_value(); });
        return any ? CommonStyleId{MixedStyleIds{}} : CommonStyleId{NoStyleId{}};
    }
    const bool all =
        std::ranges::all_of(spans, [&](const TextSpan& sp) { return sp.style->style_id == first; });
    return all ? CommonStyleId{*first} : CommonStyleId{MixedStyleIds{}};
}

// Unlike the common id, this also counts a base style that runs cover completely and runs hidden
// by others.
bool text_uses_style(const TextData& text, std::string_view style_id) {
    auto refers = [&](const TextStyle& style) { return style.style_id && *style.style_id == style_id; };
    return refers(text.style) ||
           std::ranges::any_of(text.runs, [&](const StyleRun& run) { return refers(run.style); });
}

double max_font_size(const TextData& text) {
    double largest = 0;
    for (const TextSpan& span : text_style_spans(text)) {
        const double size = span.style->font_size;
        // Infinite and NaN sizes are skipped, and negative ones never exceed the starting 0.
        if (std::isfinite(size) && size > largest) largest = size;
    }
    return std::min(largest, 5000.0);
}

double text_path_reach(const TextData& text) {
    if (!text.path) return 0;
    const std::string_view s = text.characters;
    // Pieces ending with a line feed, plus a last piece without one when it is not empty.
    std::uint64_t lines = count_line_feeds(s);
    // "a\nb" counts 2 lines, "a\n" counts 1, and an empty text counts 0, which the clamp raises to
    // 1. At size 20, two lines reach 20 * 1.5 * 2 = 60.
    if (!s.empty() && s.back() != '\n') ++lines;
    lines = std::clamp<std::uint64_t>(lines, 1, 10000);
    return max_font_size(text) * 1.5 * static_cast<double>(lines);
}

double leading_trim_reach(const TextData& text) {
    if (text.leading_trim == LeadingTrim::none) return 0;
    return max_font_size(text) * 0.5;
}

}  // namespace brendosta::model
