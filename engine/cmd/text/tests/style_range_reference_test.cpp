// The range edit works on stretches of runs; a plain per-character edit is the reference it must match
// on every text, run list (overlapping and unsorted ones included) and range.

#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/node/text_style_ranges.h"
#include "model/style_runs.h"

namespace brendosta::engine {
namespace {

// Every character takes its own style (the first run in list order covering it), the range is edited,
// and the runs are rebuilt from the maximal stretches unlike the base style.
void reference_edit(model::TextData& text, std::uint64_t start, std::uint64_t end, double size) {
    const std::uint64_t n = model::text_char_count(text);
    if (n == 0 || (start == 0 && end >= n)) {
        text.style.font_size = size;
        for (auto& run : text.runs)
            run.style.font_size = size;
        model::normalize_style_runs(text);
        return;
    }
    const std::uint64_t e = std::min(end, n);
    if (start >= e) return;
    std::vector<model::TextStyle> styles;
    for (std::uint64_t i = 0; i < n; ++i)
        styles.push_back(model::style_at(text, i));
    for (std::uint64_t i = start; i < e; ++i)
        styles[i].font_size = size;
    std::vector<model::StyleRun> runs;
    for (std::uint64_t i = 0; i < n;) {
        std::uint64_t j = i + 1;
        while (j < n && styles[j] == styles[i])
            ++j;
        if (!(styles[i] == text.style)) runs.push_back({i, j, styles[i]});
        i = j;
    }
    text.runs = std::move(runs);
}

model::TextStyle sized(double size, bool bold) {
    model::TextStyle s;
    s.font_size = size;
    if (bold) s.font_style = "Bold";
    return s;
}

TEST(StyleRangeReference, RunEditsMatchTheCharacterReference) {
    std::mt19937 rng(20260101);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        model::TextData text;
        const int n = pick(0, 12);
        text.characters = std::string(static_cast<std::size_t>(n), 'a');
        if (n > 2) text.characters.replace(1, 1, "\u00e9");  // two bytes, one character
        const int runs = pick(0, 5);
        for (int r = 0; r < runs; ++r) {
            const int a = pick(0, n + 2);
            const int b = pick(0, n + 2);
            text.runs.push_back({static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b),
                                 sized(pick(0, 2) == 0 ? 12 : pick(10, 14), pick(0, 1) == 1)});
        }
        const auto start = static_cast<std::uint64_t>(pick(0, n + 1));
        const auto end = static_cast<std::uint64_t>(pick(0, n + 2));
        const double size = pick(11, 14);

        model::TextData by_runs = text;
        edit_text_style_range(by_runs, start, end, [&](model::TextStyle& s) { s.font_size = size; });
        model::TextData by_chars = text;
        reference_edit(by_chars, start, end, size);
        ASSERT_EQ(by_runs, by_chars) << "round " << round << ": range " << start << ".." << end;
    }
}

TEST(StyleRangeReference, StretchesFollowListOrderWhereRunsOverlap) {
    model::TextData text;
    text.characters = "abcdefgh";
    text.runs = {{4, 8, sized(20, false)}, {0, 6, sized(30, false)}, {2, 3, sized(40, false)}};
    const std::vector<StyleStretch> got = text_style_stretches(text, 8);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].start, 0u);
    EXPECT_EQ(got[0].end, 4u);
    EXPECT_EQ(got[0].source, 1u);  // the later run [2, 3) never shows
    EXPECT_EQ(got[1].source, 0u);
}

}  // namespace
}  // namespace brendosta::engine
