/*
 * Exercises `edit_text_style_range` on bare TextData values, without a document or session.
 * `text_of` and `sized` build the input and `set_size` builds the edit; the checks then read the
 * base style and the runs, which are expected to come out sorted, clipped to the text and merged
 * where neighbours are equal. An untouched base has font size 12, and several expected numbers
 * rest on that.
 */
#include "engine/cmd/node/text_style_ranges.h"

#include <gtest/gtest.h>

#include "engine/values/text_style_steps.h"

namespace brendosta::engine {
namespace {

model::TextData text_of(std::string chars) {
    model::TextData t;
    t.characters = std::move(chars);
    return t;
}

// The other fields keep their defaults, so two styles of the same size compare equal and their
// runs can merge.
model::TextStyle sized(double size) {
    model::TextStyle s;
    s.font_size = size;
    return s;
}

auto set_size(double size) {
    return [size](model::TextStyle& s) { s.font_size = size; };
}

TEST(TextStyleRange, WholeTextEditsBaseAndRuns) {
    model::TextData t = text_of("abcdef");
    t.runs = {{2, 4, sized(20)}};
    // End 100 is clipped to the six characters, so the range covers the whole text. Base and run
    // each step from their own size: 12 becomes 13 and 20 becomes 21.
    edit_text_style_range(t, 0, 100, [](model::TextStyle& s) { font_size_up(s); });
    EXPECT_EQ(t.style.font_size, 13);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].style.font_size, 21);

    model::TextData empty = text_of("");
    empty.runs = {{0, 3, sized(20)}};
    // With no characters, a range that lies past the end still edits the base style, and the
    // leftover run is dropped.
    edit_text_style_range(empty, 5, 9, set_size(30));
    EXPECT_EQ(empty.style.font_size, 30);
    EXPECT_TRUE(empty.runs.empty());
}

TEST(TextStyleRange, RangeMakesCanonicalRuns) {
    model::TextData t = text_of("aébcdef");  // counted in characters, not bytes
    // The text has seven characters but eight bytes in UTF-8, because é takes two. The end is
    // clipped to 7; counting bytes would give 8.
    edit_text_style_range(t, 1, 100, set_size(20));
    EXPECT_EQ(t.style.font_size, 12);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].start, 1u);
    EXPECT_EQ(t.runs[0].end, 7u);

    // The same value as the base over the middle leaves two runs, and then their equal neighbours
    // merge again once the gap takes their style.
    edit_text_style_range(t, 3, 5, set_size(12));
    ASSERT_EQ(t.runs.size(), 2u);
    EXPECT_EQ(t.runs[0].end, 3u);
    EXPECT_EQ(t.runs[1].start, 5u);
    edit_text_style_range(t, 3, 5, set_size(20));
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].start, 1u);
    EXPECT_EQ(t.runs[0].end, 7u);

    // Size 12 is the base size again, so the single run no longer differs from the base and
    // disappears.
    edit_text_style_range(t, 1, 100, set_size(12));
    EXPECT_TRUE(t.runs.empty());
}

TEST(TextStyleRange, EmptyRangeChangesNothingAtAll) {
    model::TextData t = text_of("abc");
    t.runs = {{2, 1, sized(20)}, {0, 9, sized(14)}};  // untidy on purpose
    // One run is reversed and the other reaches past the text. Comparing the whole value shows
    // that an empty range does not even tidy the runs.
    const model::TextData before = t;
    edit_text_style_range(t, 2, 2, set_size(30));
    edit_text_style_range(t, 5, 9, set_size(30));
    EXPECT_EQ(t, before);
}

TEST(TextStyleRange, EarlierOfOverlappingRunsWins) {
    model::TextData t = text_of("abcdef");
    t.runs = {{2, 5, sized(20)}, {0, 6, sized(14)}};
    edit_text_style_range(t, 5, 6, set_size(30));
    // 0..2 from the second run, 2..5 from the first, 5..6 edited.
    ASSERT_EQ(t.runs.size(), 3u);
    EXPECT_EQ(t.runs[0], (model::StyleRun{0, 2, sized(14)}));
    EXPECT_EQ(t.runs[1], (model::StyleRun{2, 5, sized(20)}));
    EXPECT_EQ(t.runs[2], (model::StyleRun{5, 6, sized(30)}));
}

TEST(TextStyleRange, WeightOnAnItalicRunKeepsItsSlant) {
    model::TextData t = text_of("abcd");
    model::TextStyle italic;
    italic.font_style = "Italic";
    italic.variations = {{"wght", 700}, {"ital", 1}, {"opsz", 14}};
    t.runs = {{2, 4, italic}};
    edit_text_style_range(t, 1, 4, [](model::TextStyle& s) {
        // The slant is read before the name is overwritten, since afterwards it would be lost.
        const bool is_italic = s.font_style.find("Italic") != std::string::npos;
        s.font_style = with_italic("Regular", is_italic);
        clear_weight_axes(s);
    });
    // Character 1 was regular already: it merges back into the base.
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].start, 2u);
    EXPECT_EQ(t.runs[0].style.font_style, "Italic");
    EXPECT_EQ(t.runs[0].style.variations, (std::map<std::string, double>{{"opsz", 14}}));
}

}  // namespace
}  // namespace brendosta::engine
