/*
 * Texts are laid out and checked in two ways: small ones against values worked out by hand, random
 * ones against a second route to the same result. The step-by-step route runs itemise_text,
 * shape_runs and paragraph_settings in that order, then cuts and places lines, and the random
 * tests compare different ways of doing those last steps bit for bit. Most placement tests call
 * lay, which returns a layout of its own from one shared font store. The cache and node tests go
 * through layout_text and layout_node_text instead, whose results are shared, so tests that count
 * entries or fill a bucket clear the cache first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/unicode.h"
#include "text/font_database.h"
#include "text/layout_cache.h"
#include "text/layout_cache_hook.h"
#include "text/layout_driver.h"
#include "text/line_breaking.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"

namespace brendosta::text {
namespace {

// One store serves all the tests, so faces found in two layouts can be compared by address, as
// same_glyph does. Being a function-local static, it is built on the first call from a test, after
// the global test environments have been set up; a namespace-scope object would be built before
// them.
FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

// Many expected numbers below rest on the default size of 20: a 150% line height is 30, and half
// an em is 10. Tests about truncation or natural width change auto_resize themselves.
model::TextData text_of(std::string chars, double size = 20) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_size = size;
    t.auto_resize = model::TextAutoResize::height;
    return t;
}

// A missing width goes in as a false flag, not as a width of 0, so the text is laid out unwrapped.
// The layout comes back by value, unlike the shared ones from layout_text, so no test here sees
// another's result.
TextLayout lay(const model::TextData& t, std::optional<double> width = std::nullopt) {
    return shape_and_break_lines(t, width.has_value(), width.value_or(0), false, 0, store());
}

// Wrapping widths are derived from this unwrapped measure, which keeps the tests free of any
// particular font's advances.
double width_of(const std::string& s) {
    return lay(text_of(s)).width;
}

TEST(LinePlacement, WordsPerLineAndTrailingSpaces) {
    // One unit more than "abc" leaves no room for "d". The break falls after the space, so the
    // first line covers characters 0 to 4 although its width stops at the "c".
    const TextLayout l = lay(text_of("abc def"), width_of("abc") + 1);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0].char_start, 0u);
    EXPECT_EQ(l.lines[0].char_end, 4u);
    EXPECT_EQ(l.lines[1].char_start, 4u);
    EXPECT_EQ(l.lines[1].char_end, 7u);
    EXPECT_EQ(l.lines[1].top, l.lines[0].height);
    EXPECT_DOUBLE_EQ(l.lines[0].width, width_of("abc"));  // the trailing space is not counted
    EXPECT_FALSE(l.lines[0].hard_break);
    // The last line counts as a hard break even without a newline, since the text ends there; the
    // wrapped line before it does not.
    EXPECT_TRUE(l.lines[1].hard_break);
    EXPECT_EQ(l.height, l.lines[1].top + l.lines[1].height);
    // Glyphs advance left to right along each line.
    for (const LayoutLine& line : l.lines)
        for (unsigned g = line.glyph_start + 1; g < line.glyph_end; ++g)
            EXPECT_GT(l.glyphs[g].x, l.glyphs[g - 1].x);
    EXPECT_EQ(l.glyphs[0].y, l.lines[0].baseline);
}

TEST(LinePlacement, LineHeights) {
    const Itemisation items = itemise_text(text_of("x", 12), store());
    const FontFace& f = *items.faces[0].primary;
    const LineMetrics m = style_metrics(items, 0);
    // The natural height is the face's ascent, descent and non-negative gap in ems, at least 0.5,
    // times the size, rounded to a whole number by adding 0.5 and flooring. A face with a ratio of
    // 1.21 at size 12 gives 14.52, hence 15.
    EXPECT_EQ(
        m.line_height,
        std::floor(12 * std::max((f.ascent + f.descent + std::max(f.line_gap, 0.0)) / f.units_per_em, 0.5) +
                   0.5));

    struct Case {
        model::LineHeight lh;
        double want;
    };
    // At size 20, 150% gives 30. A negative pixel height becomes 0, 14.4 is rounded to 14, and 0.8
    // comes through as it is, where rounding would have made it 1.
    const Case cases[] = {{model::LineHeightPercent{150}, 30},
                          {model::LineHeightPixels{-5}, 0},
                          {model::LineHeightPixels{0.8}, 0.8},
                          {model::LineHeightPixels{14.4}, 14}};
    for (const Case& c : cases) {
        model::TextData t = text_of("x");
        t.style.line_height = c.lh;
        EXPECT_EQ(lay(t).lines[0].height, c.want);
    }
    // Mixed sizes: the line takes the larger.
    model::TextData mixed = text_of("ab", 12);
    model::TextStyle big = mixed.style;
    big.font_size = 24;
    // The run covers character 1 alone, so "a" stays at 12 and "b" takes 24.
    mixed.runs = {{1, 2, big}};
    EXPECT_EQ(lay(mixed).lines[0].height, lay(text_of("b", 24)).lines[0].height);
}

TEST(LinePlacement, ParagraphAndListSpacing) {
    // A newline ends a paragraph, while U+2028 ends a line within one, so paragraph spacing
    // applies after "a" but not after "b".
    model::TextData t = text_of("a\nb\u2028c");
    t.paragraph_spacing = 10;
    t.list_spacing = 4;
    TextLayout l = lay(t);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1].top, l.lines[0].height + 10);
    EXPECT_EQ(l.lines[2].top, l.lines[1].top + l.lines[1].height);  // no gap after U+2028
    // Between list items the list spacing replaces the paragraph spacing rather than adding to it:
    // the gap is 4, not 10 or 14.
    t.list = model::ListStyle::bulleted;
    l = lay(t);
    EXPECT_EQ(l.lines[1].top, l.lines[0].height + 4);
}

TEST(LinePlacement, ListMarkers) {
    model::TextData t = text_of("a");
    // This paragraph entry puts the text at 60, where the text-wide list further down puts it at
    // 30. The marker's glyph belongs to the line's own glyph range, ahead of the text, which is
    // why one letter gives two glyphs.
    t.paragraphs = {{model::ListStyle::bulleted, 1, 0}};
    TextLayout l = lay(t);
    ASSERT_EQ(l.lines[0].glyph_end - l.lines[0].glyph_start, 2u);
    EXPECT_EQ(l.glyphs[0].x, 30);  // the bullet
    EXPECT_EQ(l.glyphs[1].x, 60);  // the text
    // Hanging moves marker and text left together by 30, so the marker starts at the edge and the
    // distance between them is kept.
    t.hanging_list = true;
    l = lay(t);
    EXPECT_EQ(l.glyphs[0].x, 0);
    EXPECT_EQ(l.glyphs[1].x, 30);

    // A narrow number ends half an em before the text.
    t = text_of("a");
    t.list = model::ListStyle::numbered;
    l = lay(t);
    ASSERT_EQ(l.glyphs.size(), 3u);  // "1", ".", "a"
    // The right edge of the "." is what gets aligned: at size 20 half an em is 10, so the marker
    // ends at 20 whatever the width of its digit.
    EXPECT_DOUBLE_EQ(l.glyphs[1].x + l.glyphs[1].advance, 30 - 10);
    EXPECT_EQ(l.glyphs[2].x, 30);
}

TEST(LinePlacement, GlyphFontsLiveWithTheLayout) {
    // Latin, a fallback face for the CJK, and a list marker: one record per face, shared by copies.
    model::TextData t = text_of("ab \u4E00\u4E8C cd");
    t.paragraphs = {{model::ListStyle::bulleted, 1, 0}};
    // The copy is declared outside the block and the original inside it, so the checks run after
    // the original is gone. Glyphs point at records held in the layout's fonts list, and copying
    // that list must keep the records alive.
    std::shared_ptr<const TextLayout> copy;
    {
        const TextLayout original = lay(t);
        copy = std::make_shared<const TextLayout>(original);
    }
    ASSERT_FALSE(copy->glyphs.empty());
    std::vector<const FontFace*> faces;
    for (const LayoutGlyph& g : copy->glyphs) {
        ASSERT_NE(g.face(), nullptr);
        // The glyph's pointer has to be one of the records this copy itself holds; a pointer that
        // merely happens to be readable would not do.
        const bool owned = std::any_of(copy->fonts.begin(), copy->fonts.end(),
                                       [&](const auto& f) { return f.get() == g.font; });
        EXPECT_TRUE(owned);
        EXPECT_GE(g.face()->units_per_em, 16);  // the face is still there to read
        if (std::find(faces.begin(), faces.end(), g.face()) == faces.end()) faces.push_back(g.face());
    }
    // Fewer than two faces would mean the ideographs found no fallback, and the test would then
    // say nothing about sharing records between faces.
    EXPECT_GE(faces.size(), 2u);
    EXPECT_EQ(copy->fonts.size(), faces.size());  // static faces: one record each
}

TEST(LinePlacement, EachGlyphDrawsAtItsStylesSize) {
    // One face at three sizes, one of them synthetic small capitals: the size comes from the glyph's font
    // record, scaled for a small capital.
    model::TextData t = text_of("ab cd eF", 12);
    model::TextStyle big = t.style;
    big.font_size = 24;
    model::TextStyle caps = t.style;
    caps.font_size = 20;
    caps.text_case = model::TextCase::smallCaps;
    // Characters 3 and 4 take size 24, and 6 and 7 the small capitals at 20; the rest keep 12. The
    // table below is indexed by character.
    t.runs = {{3, 5, big}, {6, 8, caps}};
    const TextLayout l = lay(t);
    // The lower-case "e" is drawn as a capital at 20 * 0.72 = 14.4, while "F" is a capital already
    // and stays at 20.
    const double want[] = {12, 12, 12, 24, 24, 12, 20 * 0.72, 20};
    ASSERT_GE(l.glyphs.size(), 6u);
    for (const LayoutGlyph& g : l.glyphs) {
        ASSERT_LT(g.cluster_start, std::size(want));
        EXPECT_EQ(g.font_size(), want[g.cluster_start]) << g.cluster_start;
    }
    // Four sizes are drawn from three records, for 12, 24 and 20: the small capital shares the
    // record of size 20 and carries its scale apart from it.
    EXPECT_EQ(l.fonts.size(), 3u);

    // The ellipsis of a cut line takes the size of the glyph it follows.
    model::TextData cut = text_of("Ab\nc", 20);
    cut.style.text_case = model::TextCase::smallCaps;
    cut.max_lines = 1;
    cut.auto_resize = model::TextAutoResize::truncate;
    const TextLayout c = lay(cut);
    ASSERT_TRUE(c.truncated);
    ASSERT_EQ(c.glyphs.size(), 3u);  // "A", a small "B" and the ellipsis
    EXPECT_EQ(c.glyphs[0].font_size(), 20);
    EXPECT_EQ(c.glyphs[1].font_size(), 20 * 0.72);
    EXPECT_EQ(c.glyphs[2].font_size(), 20 * 0.72);
}

TEST(LinePlacement, BidiLineInVisualOrder) {
    const TextLayout l = lay(text_of("ab \u05D0\u05D1"));
    ASSERT_EQ(l.lines.size(), 1u);
    std::vector<unsigned> clusters;
    for (const LayoutGlyph& g : l.glyphs)
        clusters.push_back(g.cluster_start);
    // Characters 3 and 4 are the Hebrew letters, and the later one stands further left, so the
    // clusters end 4, 3. The paragraph begins with Latin, so the line as a whole still runs left
    // to right.
    EXPECT_EQ(clusters, (std::vector<unsigned>{0, 1, 2, 4, 3}));
    EXPECT_TRUE(l.glyphs[3].rtl);
    EXPECT_FALSE(l.glyphs[0].rtl);
    EXPECT_FALSE(l.lines[0].rtl);
}

// Line cutting written as the plain walk over the items it replaced: each item measured, a break before the
// first item that passes the room, at the last opportunity.
std::vector<LineSpan> plain_break_lines(const std::vector<ShapedItem>& shaped, const Itemisation& items,
                                        const ParagraphSettings& settings) {
    std::vector<LineSpan> lines;
    const auto count = static_cast<unsigned>(shaped.size());
    // A text without items still has one line, empty, hard and first in its paragraph.
    if (count == 0) return {{0, 0, true, 0, true}};
    unsigned start = 0, paragraph = 0;
    bool first_line = true, rtl = false;
    double sum = 0, room = 0;
    // Index of the latest item on this line that may end it, or -1 while there is none; it is
    // signed for that reason.
    long opportunity = -1;
    // Resets the running state for the line starting at the given item. The room depends on
    // paragraph and first_line through the indent, so callers must update both before calling.
    // Past the last item there is nothing to read a direction or a hanging mark from, so it
    // returns early.
    auto begin_line = [&](unsigned at) {
        start = at;
        sum = 0;
        opportunity = -1;
        if (at >= count) return;
        // Directions are stored by character, not by item, so the lookup goes through the item's
        // cluster start.
        rtl = items.paragraph_rtl[shaped[at].cluster_start] != 0;
        // An opening mark that hangs sticks out before the line's edge, so its advance is given
        // back as extra room. Right-to-left paragraphs get no hanging at either end.
        const double hang =
            settings.hang_start && !rtl && hangs_at_start(shaped[at].ch) ? shaped[at].advance : 0;
        room = settings.width - line_indent(settings, paragraph, first_line, rtl) + hang;
    };
    begin_line(0);
    for (unsigned r = 0; r < count; ++r) {
        const ShapedItem& it = shaped[r];
        // The newline item belongs to the line it ends. U+2028 also arrives here, but it stays in
        // the same paragraph and makes the next line a later one, so that line is not indented as
        // a first line.
        if (it.newline) {
            const bool hard = it.ch == U'\n';
            lines.push_back({start, r + 1, hard, paragraph, first_line});
            paragraph += hard ? 1 : 0;
            first_line = hard;
            begin_line(r + 1);
            continue;
        }
        // The break would fall between the previous item and this one. The first item of a line is
        // left out, since breaking before it would give an empty line.
        if (r != start && can_break_between(shaped[r - 1].cls, it.cls)) opportunity = r - 1;
        sum += it.advance;
        // Spaces add to the sum but do not start a new line, so trailing spaces may run past the
        // edge. The first item stays whatever its width, which guarantees that each line takes at
        // least one item.
        if (!settings.wrap || r == start || it.cls == BreakClass::Space) continue;
        const double hang = settings.hang_end && !rtl && hangs_at_end(it.ch) ? it.advance : 0;
        // The letter spacing after the last item is not counted: with room for 100, a sum of 100.5
        // that includes a spacing of 1 still fits. A hanging closing mark may pass the edge by its
        // own advance, and the small tolerance absorbs rounding in the sum.
        if (sum - it.spacing > room + hang + 0.000001) {
            // With no opportunity on the line, the cut falls right before the item that did not
            // fit, even inside a word.
            const unsigned end =
                opportunity >= static_cast<long>(start) ? static_cast<unsigned>(opportunity) + 1 : r;
            lines.push_back({start, end, false, paragraph, first_line});
            first_line = false;
            begin_line(end);
            // Items carried over to the new line are measured again from its start; the loop's own
            // increment brings r to end. If "abc def" overflows at the "e" (item 5) with the space
            // (item 3) as the opportunity, end is 4 and the walk resumes at the "d".
            r = end - 1;
        }
    }
    // What is left forms the last line. When nothing is left, the text ended in a newline or
    // U+2028 and gets an empty line after it, so "a\n" has two. There is a last line to look at by
    // then, because start moves on only after a line is pushed.
    if (start < count) {
        lines.push_back({start, count, true, paragraph, first_line});
    } else if (const LineSpan& last = lines.back();
               last.hard || (last.end > last.start && shaped[last.end - 1].newline)) {
        lines.push_back({count, count, true, paragraph, first_line});
    }
    return lines;
}

// Numbers are compared by their bits, so a drift in the last digit fails, and so does 0.0 against
// -0.0. Each layout holds its own font records, so fonts are compared by face, coordinates and
// size instead of by record address.
bool same_glyph(const LayoutGlyph& a, const LayoutGlyph& b) {
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return a.face() == b.face() && a.coords() && b.coords() && *a.coords() == *b.coords() &&
           bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.font_size()) == bits(b.font_size()) &&
           bits(a.advance) == bits(b.advance) && a.cluster_start == b.cluster_start &&
           a.cluster_end == b.cluster_end && a.style == b.style && a.glyph_id == b.glyph_id && a.rtl == b.rtl;
}

// Random CJK and mixed texts: the lines are cut as by the plain walk, and the lines of a text without
// right-to-left characters are placed as the placement in visual order places them, which a right-to-left
// paragraph after them sends every line through.
TEST(LinePlacement, RandomTextsMatchThePlainWalks) {
    static const char* const kPieces[] = {
        "\u65E5\u672C", "\u8A9E", "\u3002", "\u3001", "\uFF08", "\uFF09", "\u300C", "\u300D", "word",
        "ab",           " ",      "  ",     "-",      "\u2028", "\n",     "\"",     "q.",     "\u4E2D\u6587"};
    // The fixed seed gives the same texts on each run, and a failure names its round and text.
    std::mt19937 rng(90);
    for (int round = 0; round < 200; ++round) {
        model::TextData t = text_of("", 10 + static_cast<double>(rng() % 20));
        for (unsigned n = 1 + rng() % 60; n-- > 0;)
            t.characters += kPieces[rng() % std::size(kPieces)];
        t.align_h = static_cast<model::TextAlignH>(rng() % 4);
        t.hanging_punctuation = rng() % 2 != 0;
        t.paragraph_indent = static_cast<double>(rng() % 3) * 7.5;
        const double width = 40 + static_cast<double>(rng() % 300);
        const std::string where = "round " + std::to_string(round) + ": " + t.characters;

        const Itemisation items = itemise_text(t, store());
        const std::vector<ShapedItem> shaped = shape_runs(items, t);
        const ParagraphSettings settings = paragraph_settings(t, items, true, width);
        ASSERT_EQ(break_lines(shaped, items, settings), plain_break_lines(shaped, items, settings)) << where;

        const TextLayout plain = lay(t, width);
        // The extra paragraph goes at the end, so the lines and glyph indices of the original text
        // come first in both layouts and can be compared one to one. It starts with a newline,
        // which keeps it out of the last original paragraph.
        model::TextData with_rtl = t;
        with_rtl.characters += "\n\u0645\u0631\u062D\u0628\u0627";
        const TextLayout visual = lay(with_rtl, width);
        ASSERT_LE(plain.lines.size(), visual.lines.size()) << where;
        for (std::size_t k = 0; k < plain.lines.size(); ++k) {
            const LayoutLine& a = plain.lines[k];
            const LayoutLine& b = visual.lines[k];
            ASSERT_EQ(a.glyph_start, b.glyph_start) << where;
            ASSERT_EQ(a.glyph_end, b.glyph_end) << where;
            for (unsigned g = a.glyph_start; g < a.glyph_end; ++g)
                ASSERT_TRUE(same_glyph(plain.glyphs[g], visual.glyphs[g])) << where << " glyph " << g;
        }
    }
}

// Lines placed as they are cut against the cutting walk above and placement of the finished list: random
// texts with lists, separators, right-to-left paragraphs and line-count limits.
TEST(LinePlacement, PlacingWhileCuttingMatchesPlacingTheCutList) {
    static const char* const kPieces[] = {"\u65E5\u672C", "\u3002", "\uFF08", "word", " ",           "-",
                                          "\u2028",       "\n",     "\n\n",   "q.",   "\u0645\u0631"};
    std::mt19937 rng(91);
    for (int round = 0; round < 200; ++round) {
        model::TextData t = text_of("", 10 + static_cast<double>(rng() % 20));
        for (unsigned n = 1 + rng() % 50; n-- > 0;)
            t.characters += kPieces[rng() % std::size(kPieces)];
        t.align_h = static_cast<model::TextAlignH>(rng() % 4);
        t.hanging_punctuation = rng() % 2 != 0;
        t.list = static_cast<model::ListStyle>(rng() % 3);
        t.paragraph_spacing = static_cast<double>(rng() % 3) * 4;
        // About a third of the rounds truncate, at 1 to 4 lines, so that placing also stops
        // partway through a text.
        if (rng() % 3 == 0) {
            t.auto_resize = model::TextAutoResize::truncate;
            t.max_lines = 1 + rng() % 4;
        }
        const double width = 30 + static_cast<double>(rng() % 200);
        const std::string where = "round " + std::to_string(round) + ": " + t.characters;

        const Itemisation items = itemise_text(t, store());
        const std::vector<ShapedItem> shaped = shape_runs(items, t);
        const ParagraphSettings settings = paragraph_settings(t, items, true, width);
        // The reference takes two steps: the plain walk builds the complete list of lines, then
        // place_lines places it.
        TextLayout cut_first;
        const double cap =
            place_lines(t, items, shaped, settings, plain_break_lines(shaped, items, settings), cut_first);
        TextLayout fused;
        // The placer writes into the layout given to it while cut_lines hands it the lines. The
        // call to finish must come after the cutting and before the layout is read, since it
        // completes the result and returns the value that place_lines returns directly.
        LinePlacer placer(t, items, shaped, settings, fused, 0);
        cut_lines(shaped, items, settings, placer);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(placer.finish()), std::bit_cast<std::uint64_t>(cap)) << where;
        ASSERT_EQ(fused.lines, cut_first.lines) << where;
        ASSERT_EQ(fused.glyphs.size(), cut_first.glyphs.size()) << where;
        for (std::size_t g = 0; g < fused.glyphs.size(); ++g)
            ASSERT_TRUE(same_glyph(fused.glyphs[g], cut_first.glyphs[g])) << where << " glyph " << g;
        EXPECT_EQ(fused.truncated, cut_first.truncated) << where;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fused.width), std::bit_cast<std::uint64_t>(cut_first.width));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fused.height), std::bit_cast<std::uint64_t>(cut_first.height));
    }
}

// The one walk for plain paragraphs against cutting into the placer: random single-paragraph texts with
// spaces, hyphens, ideographs, ligatures, faces of fallback, letter spacing, cases, indents and widths;
// and texts the walk leaves to the placer, which it must leave untouched.
TEST(LinePlacement, OneWalkForPlainTextsMatchesCuttingIntoThePlacer) {
    static const char* const kPieces[] = {"\u65E5\u672C", "\u3002", "\uFF08", "word", " ",      "  ",    "-",
                                          "fi",           "q.",     "\u2014", "\t",   "\u0416", "\u2603"};
    std::mt19937 rng(17);
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    int taken = 0;
    for (int round = 0; round < 400; ++round) {
        model::TextData t = text_of("", 8 + static_cast<double>(rng() % 30));
        // The count may be zero here, so empty texts are covered too.
        for (unsigned n = rng() % 60; n-- > 0;)
            t.characters += kPieces[rng() % std::size(kPieces)];
        t.align_h = static_cast<model::TextAlignH>(rng() % 3);
        t.paragraph_indent = static_cast<double>(rng() % 3) * 7.5;
        // Spacing runs from -2 to 2, so glyphs are also pulled closer together.
        if (rng() % 3 == 0)
            t.style.letter_spacing = model::LetterSpacingPixels{static_cast<double>(rng() % 5) - 2};
        if (rng() % 4 == 0) t.style.text_case = static_cast<model::TextCase>(rng() % 5);
        if (rng() % 5 == 0) t.auto_resize = model::TextAutoResize::widthAndHeight;
        if (rng() % 8 == 0) {  // each of these leaves the text to the placer
            switch (rng() % 5) {
                case 0:
                    // The text is repeated after a newline, making two paragraphs of what was one.
                    t.characters += "\n" + t.characters;
                    break;
                case 1:
                    t.characters += "\u2028x";
                    break;
                case 2:
                    t.align_h = model::TextAlignH::justified;
                    break;
                case 3:
                    t.hanging_punctuation = true;
                    break;
                default:
                    t.list = model::ListStyle::bulleted;
                    break;
            }
        }
        // About one round in six is laid out without a width, so the text does not wrap.
        const bool width_given = rng() % 6 != 0;
        const double width = 10 + static_cast<double>(rng() % 250);
        const std::string where = "round " + std::to_string(round) + ": " + t.characters;

        const Itemisation items = itemise_text(t, store());
        const std::vector<ShapedItem> shaped = shape_runs(items, t);
        const ParagraphSettings settings = paragraph_settings(t, items, width_given, width);
        TextLayout placed;
        LinePlacer placer(t, items, shaped, settings, placed, 0);
        cut_lines(shaped, items, settings, placer);
        const double cap = placer.finish();
        TextLayout walked;
        // An empty result means the walk declines the text. The layout passed in must then be as
        // it was, so that a caller can hand the same one to the placer.
        const std::optional<double> walked_cap = place_simple_lines(t, items, shaped, settings, walked);
        if (!walked_cap) {
            EXPECT_TRUE(walked.glyphs.empty() && walked.lines.empty() && walked.fonts.empty()) << where;
            continue;
        }
        ++taken;
        ASSERT_EQ(bits(*walked_cap), bits(cap)) << where;
        ASSERT_EQ(walked.lines, placed.lines) << where;
        // Equality of doubles takes 0.0 and -0.0 as the same, so the widths are compared once more
        // by their bits.
        for (std::size_t k = 0; k < walked.lines.size(); ++k)
            ASSERT_EQ(bits(walked.lines[k].width), bits(placed.lines[k].width)) << where << " line " << k;
        ASSERT_EQ(walked.glyphs.size(), placed.glyphs.size()) << where;
        for (std::size_t g = 0; g < walked.glyphs.size(); ++g)
            ASSERT_TRUE(same_glyph(walked.glyphs[g], placed.glyphs[g])) << where << " glyph " << g;
        ASSERT_EQ(walked.fonts.size(), placed.fonts.size()) << where;
        // The font records must also come in the same order, as they are matched here by index.
        for (std::size_t f = 0; f < walked.fonts.size(); ++f)
            EXPECT_EQ(walked.fonts[f]->face, placed.fonts[f]->face) << where;
        EXPECT_EQ(walked.truncated, placed.truncated) << where;
        EXPECT_EQ(bits(walked.width), bits(placed.width)) << where;
        EXPECT_EQ(bits(walked.height), bits(placed.height)) << where;
    }
    // About 350 of the 400 rounds get none of the features above. Without this floor, a walk that
    // declined all texts would pass the test with nothing compared.
    EXPECT_GT(taken, 200);  // most rounds go through the walk
}

TEST(LinePlacement, LineCountLimit) {
    model::TextData t = text_of("a\nb\nc\nd\ne");
    t.max_lines = 3;
    EXPECT_EQ(lay(t).lines.size(), 5u);  // only truncating texts obey the limit
    t.auto_resize = model::TextAutoResize::truncate;
    const TextLayout l = lay(t);
    EXPECT_EQ(l.lines.size(), 3u);
    EXPECT_TRUE(l.truncated);
}

TEST(LinePlacement, EmptyTextHasOneLine) {
    const TextLayout l = lay(text_of(""));
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_GT(l.lines[0].height, 0);
    EXPECT_TRUE(l.glyphs.empty());
    const TextLayout nl = lay(text_of("a\n"));
    ASSERT_EQ(nl.lines.size(), 2u);
    EXPECT_EQ(nl.lines[1].char_start, 2u);
    EXPECT_TRUE(nl.lines[0].ends_with_newline);
}

// Equality here is that of the shared pointers: a hit returns the same layout object, not merely
// an equal one.
TEST(LayoutCache, HitsShareOneLayout) {
    const model::TextData t = text_of("cache me");
    const auto a = layout_text(t, 100.0);
    EXPECT_EQ(layout_text(t, 100.0), a);
    EXPECT_NE(layout_text(t, std::nullopt), a);
    // 0.0 and -0.0 are different requests.
    const auto zero = layout_text(t, 0.0);
    // The two zeros compare equal as doubles, so the key has to tell them apart by sign. Asking
    // for 0.0 again afterwards shows that both entries are kept side by side.
    EXPECT_NE(layout_text(t, -0.0), zero);
    EXPECT_EQ(layout_text(t, 0.0), zero);
    // A NaN never hits.
    EXPECT_NE(layout_text(t, std::nan("")), layout_text(t, std::nan("")));
    // A NaN inside the text must miss just as one in the width does. Paragraph spacing is not
    // among the hashed fields, so both requests hash alike and the comparison of the keys has to
    // refuse the match.
    model::TextData nan = t;
    nan.paragraph_spacing = std::nan("");
    EXPECT_NE(layout_text(nan), layout_text(nan));
}

// The key's bytes go to the hasher in one piece where they fit a small buffer, and field by field where
// they do not: either way the hash is that of the fields fed in order.
TEST(LayoutCache, KeyHashIsTheFieldsInOrder) {
    // The expected hash, fed field by field. The byte 0xFF does not occur in UTF-8, so it keeps
    // "ab" followed by "c" apart from "a" followed by "bc".
    auto fed = [](const model::TextData& t, std::optional<double> w, std::optional<double> h) {
        base::SipHasher13 s;
        s.write(t.characters);
        s.write_u8(0xFF);
        s.write(t.style.font_family);
        s.write_u8(0xFF);
        s.write(t.style.font_style);
        s.write_u8(0xFF);
        s.write_f64(t.style.font_size);
        // Runs enter by their number alone. Texts that differ inside a run therefore share a hash,
        // which the bucket test below relies on.
        s.write_u64(t.runs.size());
        for (const auto& c : {w, h}) {
            // A flag goes before each constraint, so a missing one hashes differently from a given
            // 0.
            s.write_u64(c ? 1 : 0);
            if (c) s.write_f64(*c);
        }
        return s.finish();
    };
    std::vector<model::TextData> texts;
    // The other fields add 67 bytes when both constraints are given: 3 separators, 5 and 11 for
    // the names, and 48 for the numbers. Lengths of 189 and 190 thus make keys of 256 and 257
    // bytes.
    for (const std::size_t length : {0, 1, 7, 13, 150, 189, 190, 300}) {
        model::TextData t = text_of(std::string(length, 'x'));
        t.style.font_family = "Inter";
        t.style.font_style = "Bold Italic";
        texts.push_back(t);
    }
    // Two of the texts vary another field: the one of length 7 gets a run, and the one of length
    // 13 an empty family.
    texts[2].runs = {{0, 3, texts[2].style}};
    texts[3].style.font_family.clear();
    for (const auto& t : texts) {
        for (const auto& [w, h] : std::vector<std::pair<std::optional<double>, std::optional<double>>>{
                 {{}, {}}, {120.5, {}}, {{}, -0.0}, {80, 40}}) {
            EXPECT_EQ(layout_key_hash(t, w, h), fed(t, w, h))
                << t.characters.size() << ' ' << w.has_value() << ' ' << h.has_value();
        }
    }
}

TEST(LayoutCache, BucketEvictsOldestAndHoldersKeepTheirs) {
    // Texts differing only in a run's family hash alike and share one bucket.
    std::vector<model::TextData> texts;
    for (int i = 0; i < 9; ++i) {
        model::TextData t = text_of("same bucket");
        model::TextStyle s = t.style;
        s.font_family = "Family " + std::to_string(i);
        t.runs = {{0, 4, s}};
        texts.push_back(t);
    }
    // The bucket has to start empty, or entries left by earlier tests would change which one is
    // the oldest.
    clear_layout_cache();
    // Confirms the premise of the test: if the hashes differed, the texts could land in different
    // buckets and none need be evicted.
    EXPECT_EQ(layout_key_hash(texts[0], {}, {}), layout_key_hash(texts[8], {}, {}));
    std::vector<SharedTextLayout> held;
    for (const auto& t : texts)
        held.push_back(layout_text(t));
    // The eight that remain are asked for first. Asking for the evicted text lays it out and
    // stores it again, which would push out another of them.
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(layout_text(texts[i]), held[i]) << i;
    EXPECT_NE(layout_text(texts[0]), held[0]);  // evicted by the ninth
    EXPECT_EQ(held[0]->lines.size(), 1u);       // still intact for its holder
}

TEST(LayoutCache, ClearAdvancesGeneration) {
    const model::TextData t = text_of("generation");
    const auto a = layout_text(t);
    const auto gen = layout_cache_generation();
    clear_layout_cache();
    EXPECT_EQ(layout_cache_generation(), gen + 1);
    EXPECT_EQ(layout_cache_stats().entries, 0u);
    // The old layout is still held here, so the new one cannot turn up at the same address and
    // pass for a hit.
    EXPECT_NE(layout_text(t), a);
    EXPECT_GT(layout_cache_stats().bytes, 0u);
}

}  // namespace
}  // namespace brendosta::text

namespace brendosta::text {
namespace {

// The first argument is the same for all nodes made here, so a series of them stands for one
// layer; the tests use 2 for another.
model::Node text_node(model::TextData data, double w, double h) {
    return model::new_node(1, model::Text{std::move(data)}, "T", w, h);
}

TEST(MeasureText, NaturalSizes) {
    model::TextData t = text_of("");
    // Sizing both ways ignores the node's own 50 by 50. An empty text must still measure at least
    // 1 by 1, so its box does not vanish.
    t.auto_resize = model::TextAutoResize::widthAndHeight;
    auto empty = measure_text_node(text_node(t, 50, 50));
    ASSERT_TRUE(empty);
    EXPECT_GE(empty->width, 1);
    EXPECT_GE(empty->height, 1);

    t.characters = "abc def";
    const auto natural = measure_text_node(text_node(t, 5, 5));
    ASSERT_TRUE(natural);
    // The natural width is rounded up to a whole number, so the text still fits its own box
    // without wrapping.
    EXPECT_EQ(natural->width, std::ceil(width_of("abc def")));

    t.auto_resize = model::TextAutoResize::height;
    // When only the height follows the text, the node's width is kept unrounded and the height is
    // that of the text wrapped to it.
    const auto tall = measure_text_node(text_node(t, width_of("abc") + 1, 5));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->width, width_of("abc") + 1);
    EXPECT_EQ(tall->height, lay(t, width_of("abc") + 1).height);

    // In these modes the box does not follow the text, so there is no measured size to return.
    for (auto mode : {model::TextAutoResize::none, model::TextAutoResize::truncate}) {
        t.auto_resize = mode;
        EXPECT_FALSE(measure_text_node(text_node(t, 5, 5)));
    }
    t.auto_resize = model::TextAutoResize::widthAndHeight;
    // A text on a path has no measured size either, even in the mode that otherwise sizes both
    // ways.
    t.path = model::TextPath{"M0 0L100 0", 0, false};
    EXPECT_FALSE(measure_text_node(text_node(t, 5, 5)));
    EXPECT_FALSE(measure_text_node(model::new_node(2, model::Rectangle{}, "R", 5, 5)));
}

// Typing: a layer's text one character longer each time, measured and laid out as every edit and frame
// does. The cache keeps the layouts of the layer's current text only (and of other layers), so it does not
// fill with the versions typed over.
TEST(LayoutCache, ALayersEarlierTextsAreDropped) {
    clear_layout_cache();
    model::TextData other = text_of("another layer");
    other.auto_resize = model::TextAutoResize::height;
    const model::Node beside = model::new_node(2, model::Text{other}, "U", 300, 10);
    const SharedTextLayout first = layout_node_text(beside)->layout;
    // Entries of the other layer by itself, the base from which the growth caused by typing is
    // counted.
    const std::size_t alone = layout_cache_stats().entries;

    model::TextData t = text_of("a");
    t.auto_resize = model::TextAutoResize::height;
    // The highest count during the typing is kept, since a look at the end alone would miss a
    // cache that filled up and was emptied later.
    std::size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        t.characters += i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
        model::Node n = text_node(t, 300, 10);
        const auto size = measure_text_node(n);
        ASSERT_TRUE(size);
        // The measured height goes into the node before its text is laid out, so the second layout
        // is asked for with the box of the newest text.
        n.height = size->height;
        ASSERT_TRUE(layout_node_text(n));
        most = std::max(most, layout_cache_stats().entries);
    }
    EXPECT_LE(most, alone + 2);  // the measure's and the box's layout of the newest text
    // The other layer's layout is still the cached one.
    EXPECT_EQ(layout_node_text(beside)->layout, first);
}

// A long text of which only the top is drawn (a small clipping frame): laid out a little past the rows
// drawn, with the very lines, glyphs and places of the whole layout there, and far fewer glyphs.
TEST(LayoutCache, ALongTextsTopIsLaidOutAlone) {
    std::string words;
    // Three times the partial-layout length leaves plenty of text below the part drawn. The words
    // follow a fixed pattern, so the lines vary but repeat from run to run.
    for (int i = 0; words.size() < 3 * kPartialLayoutChars; ++i)
        words += (i % 9 == 8 ? "lorem. " : i % 3 ? "ipsum " : "dolor sit ");
    model::TextData t = text_of(words, 14);
    t.auto_resize = model::TextAutoResize::height;
    model::Node n = text_node(t, 400, 10);
    n.height = measure_text_node(n)->height;
    const auto whole = layout_node_text(n);
    const auto top = layout_node_text_down_to(n, 300);
    ASSERT_TRUE(whole && top);
    EXPECT_LT(top->layout->glyphs.size(), whole->layout->glyphs.size() / 2);
    std::size_t compared = 0;
    // Lines starting at or above 300 must equal those of the whole layout. Whatever the short
    // layout holds below that is not compared.
    for (std::size_t i = 0; i < top->layout->lines.size() && top->layout->lines[i].top <= 300; ++i) {
        const LayoutLine& a = top->layout->lines[i];
        ASSERT_EQ(a, whole->layout->lines[i]) << i;
        for (unsigned g = a.glyph_start; g < a.glyph_end; ++g) {
            EXPECT_EQ(top->layout->glyphs[g].glyph_id, whole->layout->glyphs[g].glyph_id);
            EXPECT_EQ(top->layout->glyphs[g].x, whole->layout->glyphs[g].x);
            EXPECT_EQ(top->layout->glyphs[g].y, whole->layout->glyphs[g].y);
        }
        ++compared;
    }
    // The loop above would also pass on an empty layout, so at least six lines must have been
    // compared.
    EXPECT_GT(compared, 5u);
    // Reaching past half the box, or bottom-aligned, the whole layout serves.
    EXPECT_EQ(layout_node_text_down_to(n, n.height)->layout, layout_node_text(n)->layout);
    // The place of bottom-aligned text depends on its full height, so its top cannot be placed
    // from a part. The node holds its own copy of the text and has to be given the changed one.
    t.align_v = model::TextAlignV::bottom;
    n.kind = model::Text{t};
    EXPECT_EQ(layout_node_text_down_to(n, 300)->layout, layout_node_text(n)->layout);
}

TEST(MeasureText, VerticalAlignmentOffset) {
    model::TextData t = text_of("a\nb\nc");
    t.auto_resize = model::TextAutoResize::none;
    t.align_v = model::TextAlignV::bottom;
    const auto r = layout_node_text(text_node(t, 100, 10));
    ASSERT_TRUE(r);
    // Three lines are taller than the box of 10, so the offset is negative and the text sticks out
    // at the top; it is not held at 0.
    EXPECT_EQ(r->offset_y, 10 - r->layout->height);
    EXPECT_LT(r->offset_y, 0);
    t.align_v = model::TextAlignV::middle;
    const auto m = layout_node_text(text_node(t, 100, 200));
    EXPECT_EQ(m->offset_y, (200 - m->layout->height) * 0.5);
    // A box that follows its text's height gets no offset, even though this node is 200 high and
    // the alignment is still middle.
    t.auto_resize = model::TextAutoResize::height;
    EXPECT_EQ(layout_node_text(text_node(t, 100, 200))->offset_y, 0);
}

}  // namespace
}  // namespace brendosta::text
