/*
 * Checks how styled character ranges behave over a text: resolving them to spans, normalizing
 * them, carrying them through text replacement, and applying, detaching or refreshing shared
 * styles. Inputs are built with text_of, and results are mostly reduced to start, end and font
 * size by spans_of and runs_of, so the size stands in for the whole style. Ranges are half-open
 * and counted in characters. Stored runs may overlap or be out of order, and the tests pin down
 * which run wins in each function.
 */
#include <limits>

#include <gtest/gtest.h>

#include "model/style_runs.h"

namespace brendosta::model {
namespace {

TextStyle sized(double size) {
    TextStyle s;
    s.font_size = size;
    return s;
}

// Both sizes differ from the default of 12, so a 12 in an expected span means that no run covers
// those characters.
const TextStyle kA = sized(20);
const TextStyle kB = sized(30);

// Stores the runs exactly as given, without sorting or clipping, so a test can start from
// overlapping, empty or overlong runs.
TextData text_of(std::string chars, std::vector<StyleRun> runs = {}) {
    TextData t;
    t.characters = std::move(chars);
    t.runs = std::move(runs);
    return t;
}

// Carries the size only. Styles that differ in id, fills or link look the same here, so tests that
// care about those check them separately.
struct Span {
    std::uint64_t start, end;
    double size;
    bool operator==(const Span&) const = default;
};

std::vector<Span> spans_of(const TextData& t) {
    std::vector<Span> out;
    for (const TextSpan& s : text_style_spans(t))
        out.push_back({s.start, s.end, s.style->font_size});
    return out;
}

// Lists the stored runs in their own order, overlaps included. Unlike spans_of, it shows nothing
// for uncovered text.
std::vector<Span> runs_of(const TextData& t) {
    std::vector<Span> out;
    for (const StyleRun& r : t.runs)
        out.push_back({r.start, r.end, r.style.font_size});
    return out;
}

// Characters 3 and 4 lie in both runs and go to the run starting at 0, which leaves 5..8 for kB
// and 8..10 for the base style.
TEST(TextStyleSpans, OverlapGoesToTheSmallerStartWhateverTheListOrder) {
    const std::vector<Span> want = {{0, 5, 20}, {5, 8, 30}, {8, 10, 12}};
    EXPECT_EQ(spans_of(text_of("0123456789", {{0, 5, kA}, {3, 8, kB}})), want);
    EXPECT_EQ(spans_of(text_of("0123456789", {{3, 8, kB}, {0, 5, kA}})), want);
}

TEST(TextStyleSpans, GapsEmptyTextAndRunsPastTheEnd) {
    // Empty text still yields one zero-length span in the base style, so the span list is not
    // empty.
    EXPECT_EQ(spans_of(text_of("")), (std::vector<Span>{{0, 0, 12}}));
    // The run 4..99 is cut to the text length of 6. The runs 50..60 and 1..1 cover no character,
    // so they neither appear nor split the base span 0..2.
    EXPECT_EQ(spans_of(text_of("abcdef", {{2, 3, kA}, {4, 99, kB}, {50, 60, kA}, {1, 1, kB}})),
              (std::vector<Span>{{0, 2, 12}, {2, 3, 20}, {3, 4, 12}, {4, 6, 30}}));
    // A run fully inside an earlier one is hidden.
    EXPECT_EQ(spans_of(text_of("abcdef", {{0, 6, kA}, {2, 3, kB}})), (std::vector<Span>{{0, 6, 20}}));
}

// Character 4 is in both runs and takes kB, which is listed first. text_style_spans would give it
// to the run starting at 0 instead.
TEST(TextStyleAt, FirstRunInListOrder) {
    const TextData t = text_of("0123456789", {{3, 8, kB}, {0, 5, kA}});
    EXPECT_EQ(style_at(t, 4).font_size, 30);
    EXPECT_EQ(style_at(t, 1).font_size, 20);
    // Comparing addresses shows that an uncovered character gets the text's own base style by
    // reference, not a copy.
    EXPECT_EQ(&style_at(t, 9), &t.style);
}

TEST(TextNormalizeRuns, DropsClipsSortsAndMerges) {
    // Three runs, three rules: 4..9 is clipped to 4..6, 2..2 is empty and goes, and 0..3 goes
    // because its style equals the base style.
    TextData t = text_of("abcdef", {{4, 9, kA}, {2, 2, kB}, {0, 3, TextStyle{}}});
    normalize_style_runs(t);
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{4, 6, 20}}));

    // Sorting brings 0..2 next to 2..5, and as they touch and share a style they become 0..5.
    TextData merge = text_of("abcdefgh", {{2, 5, kA}, {0, 2, kA}, {6, 99, kB}, {7, 8, kB}});
    normalize_style_runs(merge);
    EXPECT_EQ(runs_of(merge), (std::vector<Span>{{0, 5, 20}, {6, 8, 30}, {7, 8, 30}}));

    // Equal styles are not enough to merge: these runs overlap instead of touching, so both stay.
    TextData overlap = text_of("abcdefgh", {{0, 3, kA}, {2, 5, kA}});
    normalize_style_runs(overlap);
    EXPECT_EQ(runs_of(overlap), (std::vector<Span>{{0, 3, 20}, {2, 5, 20}}));
}

// Each case edits "hello world" with kB over "world", 6..11. Replacing 6..11 by "you" removes five
// characters and adds three, so the run end moves from 11 to 9 and the new text keeps the style.
// Positions past the end act as 11, which makes 50..60 an append that the run grows over.
TEST(TextReplaceRange, MovesRunsOfHelloWorld) {
    struct Case {
        std::uint64_t start, end;
        std::string insert;
        std::string chars;
        std::vector<Span> runs;
    };
    const std::vector<Case> cases = {
        {5, 5, ",", "hello, world", {{7, 12, 30}}},
        {11, 11, "!!", "hello world!!", {{6, 13, 30}}},  // the run ends at the edit start and grows
        {6, 11, "you", "hello you", {{6, 9, 30}}},
        {0, 6, "", "world", {{0, 5, 30}}},
        {4, 8, "", "hellrld", {{4, 7, 30}}},  // a run starting inside the removed range starts after it
        {7, 3, "X", "hello wXorld", {{6, 12, 30}}},  // end before start: a pure insertion
        {50, 60, "?", "hello world?", {{6, 12, 30}}},
    };
    for (const Case& c : cases) {
        TextData t = text_of("hello world", {{6, 11, kB}});
        replace_text_range(t, c.start, c.end, c.insert);
        EXPECT_EQ(t.characters, c.chars) << c.start << ".." << c.end;
        EXPECT_EQ(runs_of(t), c.runs) << c.start << ".." << c.end;
    }
}

// The run 3..5 has no character left once 2..7 is gone, so it is dropped instead of kept as an
// empty run.
TEST(TextReplaceRange, RunInsideRemovedRangeDisappears) {
    TextData t = text_of("0123456789", {{3, 5, kA}, {0, 1, kB}});
    replace_text_range(t, 2, 7, "");
    EXPECT_EQ(t.characters, "01789");
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{0, 1, 30}}));
}

// An insertion at 2 extends the run ending there to 4, while the run starting there keeps its
// start and only its end moves. The stored runs then overlap on 2..4, and the smaller start wins,
// so the new text looks like the text before it.
TEST(TextReplaceRange, RunStartingAtTheEditOverlapsTheOneEndingThere) {
    TextData t = text_of("abcd", {{0, 2, kA}, {2, 4, kB}});
    replace_text_range(t, 2, 2, "XY");
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{0, 4, 20}, {2, 6, 30}}));
    EXPECT_EQ(spans_of(t), (std::vector<Span>{{0, 4, 20}, {4, 6, 30}}));
}

TEST(TextReplaceRange, CountsCharactersNotBytes) {
    // "é" takes two bytes; the run covers "wörld".
    TextData t = text_of("h\xC3\xA9llo w\xC3\xB6rld", {{6, 11, kB}});
    // One character makes way for two, so the run moves by 1, from 6..11 to 7..12. Counting bytes
    // would move it by 6, as two bytes make way for eight.
    replace_text_range(t, 1, 2, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(t.characters, "h\xF0\x9F\x98\x80\xF0\x9F\x98\x80llo w\xC3\xB6rld");
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{7, 12, 30}}));
}

// Adding the two inserted characters to an end at the maximum would wrap around to a small number.
// The end must stay at the maximum and then be clipped to the new length, 5.
TEST(TextReplaceRange, SaturatesRunBounds) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    TextData t = text_of("abc", {{1, kMax, kA}});
    replace_text_range(t, 3, 3, "de");
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{1, 5, 20}}));
}

TEST(TextReplaceRange, ParagraphEntries) {
    const ParaList a{ListStyle::bulleted, 0, 0}, b{ListStyle::numbered, 1, 0}, c{ListStyle::numbered, 2, 3};

    TextData removed = text_of("a\nb\nc");
    removed.paragraphs = {a, b, c};
    // Removing the line feed together with "b" takes away the second paragraph, so its entry goes
    // and the entry of "c" must not slide into its place.
    replace_text_range(removed, 1, 3, "");
    EXPECT_EQ(removed.characters, "a\nc");
    EXPECT_EQ(removed.paragraphs, (std::vector<ParaList>{a, c}));

    TextData inserted = text_of("a\nb");
    inserted.paragraphs = {a, b};
    // One inserted line feed opens one paragraph, whose entry is a copy of a, the paragraph being
    // edited.
    replace_text_range(inserted, 1, 1, "x\ny");
    EXPECT_EQ(inserted.characters, "ax\ny\nb");
    EXPECT_EQ(inserted.paragraphs, (std::vector<ParaList>{a, a, b}));

    // Missing entries are filled with paragraph defaults first; the template is the edit's paragraph.
    TextData short_list = text_of("a\nb\nc");
    short_list.list = ListStyle::numbered;
    short_list.paragraphs = {a};
    replace_text_range(short_list, 3, 3, "\n\n");
    // The default entry takes its list kind from the text itself. Two entries are filled in for
    // "b" and "c", and two more copy that of "b", which makes five with a.
    const ParaList dflt{ListStyle::numbered, 0, 0};
    EXPECT_EQ(short_list.paragraphs, (std::vector<ParaList>{a, dflt, dflt, dflt, dflt}));

    // A text without paragraph entries stays without them, even when the edit adds paragraphs.
    TextData none = text_of("a\nb");
    replace_text_range(none, 1, 1, "\n\n");
    EXPECT_TRUE(none.paragraphs.empty());
}

TEST(TextSharedStyles, AssignKeepsFillsAndLink) {
    TextStyle target;
    target.fills = std::vector<Paint>{Paint{}};
    target.link = "https://a";
    TextStyle source = sized(40);
    source.font_family = "Mono";
    // The source has a fill list that is present but empty, so copying it by mistake would show up
    // as a size of 0 below.
    source.fills = std::vector<Paint>{};
    source.link = "https://b";
    source.variations["wght"] = 650;
    assign_text_style(target, source, "S:1");
    EXPECT_EQ(target.font_family, "Mono");
    EXPECT_EQ(target.font_size, 40);
    EXPECT_EQ(target.variations, source.variations);
    EXPECT_EQ(target.fills->size(), 1u);
    EXPECT_EQ(target.link, "https://a");
    EXPECT_EQ(target.style_id, "S:1");

    // The form kept for a shared style drops the link and the style id, which belong to the text
    // using it, but keeps the fills.
    const TextStyle stored = text_style_for_style(target);
    EXPECT_FALSE(stored.link);
    EXPECT_FALSE(stored.style_id);
    EXPECT_EQ(stored.fills, target.fills);
}

TEST(TextSharedStyles, ApplyToWholeTextAndToRange) {
    TextStyle source = sized(40);
    source.link = "https://ignored";

    TextData whole = text_of("0123456789", {{2, 4, kA}});
    // An equal start and end means the whole text: the base style and the runs are all restyled.
    apply_text_style_range(whole, 3, 3, source, "S:1");
    EXPECT_EQ(whole.style.font_size, 40);
    EXPECT_EQ(whole.style.style_id, "S:1");
    EXPECT_TRUE(whole.runs.empty());  // the run became equal to the base style

    TextData range = text_of("0123456789");
    range.style.fills = std::vector<Paint>{Paint{}};
    range.style.link = "https://mine";
    apply_text_style_range(range, 2, 5, source, "S:1");
    ASSERT_EQ(range.runs.size(), 1u);
    const StyleRun& run = range.runs[0];
    EXPECT_EQ(run.start, 2u);
    EXPECT_EQ(run.end, 5u);
    EXPECT_EQ(run.style.style_id, "S:1");
    EXPECT_EQ(run.style.font_size, 40);
    // The new run starts from the base style, so its fills and link come from there and not from
    // the source.
    EXPECT_EQ(run.style.fills, range.style.fills);
    EXPECT_EQ(run.style.link, "https://mine");
    EXPECT_FALSE(range.style.style_id);

    // An end before the start changes nothing, whereas replace_text_range treats such a range as
    // an insertion.
    TextData backwards = text_of("0123456789");
    apply_text_style_range(backwards, 5, 2, source, "S:1");
    EXPECT_EQ(backwards, text_of("0123456789"));
}

TEST(TextSharedStyles, ApplyToRangeRegroupsOverlappingRuns) {
    // Runs overlap; the range cuts across both; characters equal afterwards merge into one run.
    TextData t = text_of("0123456789", {{0, 4, kA}, {2, 8, kB}});
    TextStyle source = sized(50);
    // The range covers character 3 of the first run and 4 and 5 of the second. All three end up
    // equal and form the single run 3..6.
    apply_text_style_range(t, 3, 6, source, "S:9");
    ASSERT_EQ(t.runs.size(), 3u);
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{0, 3, 20}, {3, 6, 50}, {6, 8, 30}}));
    EXPECT_EQ(t.runs[1].style.style_id, "S:9");

    // Characters take the style of the first covering run in list order, as style_at does.
    TextData listed = text_of("0123456789", {{3, 8, kB}, {0, 5, kA}});
    // Applying a style rebuilds the whole run list, even far from the range: the overlap on 3..5
    // is resolved in favour of kB.
    apply_text_style_range(listed, 9, 10, source, "S:9");
    EXPECT_EQ(runs_of(listed), (std::vector<Span>{{0, 3, 20}, {3, 8, 30}, {9, 10, 50}}));
}

TEST(TextSharedStyles, DetachWholeMergesRunsThatBecameEqual) {
    TextStyle withid = kA;
    withid.style_id = "S:1";
    TextData t = text_of("abcdef", {{0, 2, withid}, {2, 4, kA}});
    t.style.style_id = "S:2";
    detach_text_style_range(t, 0, 0);
    EXPECT_FALSE(t.style.style_id);
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{0, 4, 20}}));
    EXPECT_FALSE(t.runs[0].style.style_id);
}

TEST(TextSharedStyles, DetachRangeKeepsValues) {
    TextStyle withid = kA;
    withid.style_id = "S:1";
    TextData t = text_of("abcdef", {{0, 6, withid}});
    // All three parts have size 20, and only the missing id keeps the middle one from merging with
    // its neighbours.
    detach_text_style_range(t, 2, 4);
    ASSERT_EQ(runs_of(t), (std::vector<Span>{{0, 2, 20}, {2, 4, 20}, {4, 6, 20}}));
    EXPECT_EQ(t.runs[0].style.style_id, "S:1");
    EXPECT_FALSE(t.runs[1].style.style_id);
    EXPECT_EQ(t.runs[2].style.style_id, "S:1");
}

TEST(TextSharedStyles, RefreshOnlyTouchesReferences) {
    TextStyle withid = kA;
    withid.style_id = "S:1";
    TextData t = text_of("abcdef", {{0, 2, withid}, {2, 4, kB}});
    // The new values come without a style id, yet the refreshed run must keep its own or it would
    // stop being a reference.
    refresh_text_style_refs(t, "S:1", sized(30));
    // The refreshed run now equals its neighbour in typography only: the style id keeps them apart.
    EXPECT_EQ(runs_of(t), (std::vector<Span>{{0, 2, 30}, {2, 4, 30}}));
    EXPECT_EQ(t.runs[0].style.style_id, "S:1");
    EXPECT_TRUE(text_uses_style(t, "S:1"));
    EXPECT_FALSE(text_uses_style(t, "S:2"));
}

TEST(TextSharedStyles, CommonStyleId) {
    TextStyle withid = kA;
    withid.style_id = "S:1";
    EXPECT_EQ(common_text_style_id(text_of("abc", {{0, 1, kA}})), CommonStyleId{NoStyleId{}});
    // Character 0 is uncovered and takes the base style, which has no id, so the answer is mixed
    // although the only run has one.
    EXPECT_EQ(common_text_style_id(text_of("abc", {{1, 3, withid}})), CommonStyleId{MixedStyleIds{}});
    EXPECT_EQ(common_text_style_id(text_of("abc", {{0, 3, withid}})), CommonStyleId{std::string("S:1")});
    TextStyle other = withid;
    other.style_id = "S:2";
    EXPECT_EQ(common_text_style_id(text_of("abc", {{0, 1, withid}, {1, 3, other}})),
              CommonStyleId{MixedStyleIds{}});
    // With no characters to ask, the base style decides.
    TextData empty = text_of("");
    empty.style.style_id = "S:3";
    EXPECT_EQ(common_text_style_id(empty), CommonStyleId{std::string("S:3")});
}

TEST(TextReach, FontSizesPathsAndLeadingTrim) {
    TextData two = text_of("ab\ncd", {{0, 5, sized(20)}});
    two.style.font_size = 10;
    EXPECT_EQ(text_path_reach(two), 0);
    two.path = TextPath{"M0,0 L10,0", 0, false};
    // The expected values agree with 1.5 times the largest size for each line: 20 × 1.5 × 2 = 60
    // here, and 12 × 1.5 × 1 = 18 for the empty text.
    EXPECT_EQ(text_path_reach(two), 60);
    two.characters = "ab\ncd\n";  // a final line feed opens no further line
    EXPECT_EQ(text_path_reach(two), 60);

    TextData empty = text_of("");
    empty.path = TextPath{};
    EXPECT_EQ(text_path_reach(empty), 18);

    TextData huge = text_of("a", {{0, 1, sized(9000)}});
    EXPECT_EQ(max_font_size(huge), 5000);
    huge.runs[0].style.font_size = std::numeric_limits<double>::infinity();
    // The run covers the whole text, so the base size of 12 does not count, and a size that is
    // infinite or negative yields 0.
    EXPECT_EQ(max_font_size(huge), 0);
    huge.runs[0].style.font_size = -4;
    EXPECT_EQ(max_font_size(huge), 0);

    TextData trim = text_of("a");
    EXPECT_EQ(leading_trim_reach(trim), 0);
    trim.leading_trim = LeadingTrim::capHeight;
    EXPECT_EQ(leading_trim_reach(trim), 6);
}

}  // namespace
}  // namespace brendosta::model
