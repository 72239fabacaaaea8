/*
 * Checks the text records and the helpers that read and edit them: style defaults and equality,
 * paragraphs and their list entries, font tags, and paths that text runs along. Paragraphs are
 * derived from the line feeds in the characters, so the stored list entries can be fewer or more
 * than the paragraphs until they are synced. Path edits parse the stored string and write it back,
 * and keep the old string when the result would be unusable.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/text.h"

namespace brendosta::model {
namespace {

TextData text_of(std::string chars) {
    TextData t;
    t.characters = std::move(chars);
    return t;
}

TEST(TextStyleDefaults, DefaultIsPercentZeroSpacingAndAutoLineHeight) {
    const TextStyle s = default_text_style();
    EXPECT_EQ(s.font_family, "Inter");
    EXPECT_EQ(s.font_style, "Regular");
    EXPECT_EQ(s.font_size, 12);
    EXPECT_TRUE(std::holds_alternative<LineHeightAuto>(s.line_height));
    ASSERT_TRUE(std::holds_alternative<LetterSpacingPercent>(s.letter_spacing));
    EXPECT_EQ(std::get<LetterSpacingPercent>(s.letter_spacing).value, 0);
    EXPECT_EQ(s, TextStyle{});

    TextStyle pixels = s;
    // Zero pixels and zero percent are different variant alternatives, so they differ under both
    // comparisons although the spacing is 0 either way.
    pixels.letter_spacing = LetterSpacingPixels{0};
    EXPECT_NE(pixels, s);
    EXPECT_FALSE(text_styles_equal(pixels, s));
}

TEST(TextStyleEquality, FillsLinkAndStyleIdCountOnlyForFullEquality) {
    const TextStyle base = default_text_style();
    TextStyle fills = base;
    fills.fills = std::vector<Paint>{Paint{}};
    TextStyle link = base;
    link.link = "https://example.com";
    TextStyle id = base;
    id.style_id = "S:1";
    // text_styles_equal leaves out fills, link and style id, so each of these copies differs under
    // == yet still counts as equal there.
    for (const TextStyle* other : {&fills, &link, &id}) {
        EXPECT_NE(*other, base);
        EXPECT_TRUE(text_styles_equal(*other, base));
    }
    TextStyle italic = base;
    italic.font_style = "Italic";
    EXPECT_FALSE(text_styles_equal(italic, base));
}

TEST(TextStyleEquality, NumbersCompareNumerically) {
    TextStyle a = default_text_style();
    TextStyle b = a;
    a.line_height = LineHeightPixels{0.0};
    b.line_height = LineHeightPixels{-0.0};
    EXPECT_EQ(a, b);
    a.font_size = std::numeric_limits<double>::quiet_NaN();
    b.font_size = a.font_size;
    EXPECT_NE(a, b);
    EXPECT_FALSE(text_styles_equal(a, b));
}

TEST(TextParagraphs, CountsIndicesAndSpans) {
    const TextData t = text_of("ab\ncd");
    EXPECT_EQ(text_char_count(t), 5u);
    EXPECT_EQ(paragraph_count(t), 2u);
    // The line feed at position 2 belongs to the paragraph it ends; the next one begins at 3.
    // Positions past the end give the last paragraph.
    EXPECT_EQ(paragraph_index_at(t, 2), 0u);
    EXPECT_EQ(paragraph_index_at(t, 3), 1u);
    EXPECT_EQ(paragraph_index_at(t, 99), 1u);
    struct Case {
        std::uint64_t a, b;
        ParagraphSpan want;
    };
    // The end is exclusive: 1..3 covers "b" and the line feed and stays in paragraph 0, while 1..4
    // also takes in "c". An empty range gives the paragraph at its position, and the reversed 3..1
    // gives the same span as 1..3.
    for (const Case& c : {Case{1, 3, {0, 0}}, Case{1, 4, {0, 1}}, Case{3, 3, {1, 1}}, Case{3, 1, {0, 0}},
                          Case{0, 99, {0, 1}}}) {
        EXPECT_EQ(paragraph_span(t, c.a, c.b), c.want) << c.a << ".." << c.b;
    }
    // Empty text still has one paragraph, so an index into the paragraphs has something to refer
    // to.
    EXPECT_EQ(paragraph_count(text_of("")), 1u);
    EXPECT_EQ(paragraph_count(text_of("a\n")), 2u);
    // A range past the end of a text ending in a line feed still reaches the last (empty) paragraph.
    EXPECT_EQ(paragraph_span(text_of("a\n"), 0, 5), (ParagraphSpan{0, 1}));
    EXPECT_EQ(paragraph_span(text_of("a\n"), 0, 2), (ParagraphSpan{0, 0}));
}

TEST(TextParagraphs, PositionsCountCharactersNotBytes) {
    // "é" is two bytes, "😀" four: positions still count one each.
    const TextData t = text_of("\xC3\xA9\xF0\x9F\x98\x80\n\xC3\xA9");
    // The characters are é, 😀, the line feed and é, so the second paragraph starts at position 3,
    // though at byte 7.
    EXPECT_EQ(text_char_count(t), 4u);
    EXPECT_EQ(paragraph_index_at(t, 2), 0u);
    EXPECT_EQ(paragraph_index_at(t, 3), 1u);
    EXPECT_EQ(paragraph_span(t, 0, 3), (ParagraphSpan{0, 0}));
}

TEST(TextParagraphs, SyncGrowsWithDefaultsAndTrims) {
    TextData t = text_of("a\nb\nc");
    t.list = ListStyle::bulleted;
    t.paragraphs = {{ListStyle::numbered, 1, 0}};
    // Returns the paragraph count. Existing entries stay as they are, and the missing ones take
    // the text's own list style with zeros for the other two numbers.
    EXPECT_EQ(sync_paragraph_list(t), 3u);
    const std::vector<ParaList> want = {
        {ListStyle::numbered, 1, 0}, {ListStyle::bulleted, 0, 0}, {ListStyle::bulleted, 0, 0}};
    EXPECT_EQ(t.paragraphs, want);

    TextData one = text_of("abc");
    one.paragraphs = {{ListStyle::numbered, 0, 0}, {ListStyle::bulleted, 0, 0}, {ListStyle::none, 2, 0}};
    // Entries beyond the last paragraph are cut from the end, so the first one survives.
    EXPECT_EQ(sync_paragraph_list(one), 1u);
    EXPECT_EQ(one.paragraphs, (std::vector<ParaList>{{ListStyle::numbered, 0, 0}}));
}

TEST(TextParagraphs, ListStyleOfRange) {
    TextData t = text_of("a\nb\nc");
    t.paragraphs = {{ListStyle::bulleted, 0, 0}, {ListStyle::bulleted, 1, 0}};
    // Range 0..3 touches paragraphs 0 and 1, whose second numbers are 0 and 1, so there is no
    // common style.
    EXPECT_EQ(list_style_of_range(t, 0, 3), std::nullopt);
    EXPECT_EQ(list_style_of_range(t, 2, 3), (ParaList{ListStyle::bulleted, 1, 0}));

    t.paragraphs = {{ListStyle::numbered, 0, 1}, {ListStyle::numbered, 0, 7}};
    // The third number isn't compared: 1 and 7 still count as one style, and the first paragraph's
    // entry is returned.
    EXPECT_EQ(list_style_of_range(t, 0, 3), (ParaList{ListStyle::numbered, 0, 1}));
    // Paragraph 2 has no entry: the paragraph default (list none) differs.
    EXPECT_EQ(list_style_of_range(t, 0, 5), std::nullopt);
    t.list = ListStyle::numbered;
    EXPECT_EQ(list_style_of_range(t, 0, 5), (ParaList{ListStyle::numbered, 0, 1}));
}

TEST(TextTags, Validity) {
    EXPECT_TRUE(is_valid_tag("wght"));
    EXPECT_TRUE(is_valid_tag("ss01"));
    EXPECT_FALSE(is_valid_tag("wgh"));
    EXPECT_FALSE(is_valid_tag("wghts"));
    EXPECT_FALSE(is_valid_tag("wg\tt"));
    // Four bytes long, so the length is right, but the bytes of é aren't ASCII. The tab above
    // fails in the same way as a control character.
    EXPECT_FALSE(is_valid_tag("w\xC3\xA9t"));
}

TEST(TextPathOps, StartIsClamped) {
    struct Case {
        double start, want;
    };
    // Finite values are clamped to 0..1, but infinity becomes 0 like NaN, not 1.
    for (const Case& c :
         {Case{1.5, 1}, Case{-0.2, 0}, Case{0.25, 0.25}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
          Case{std::numeric_limits<double>::infinity(), 0}}) {
        EXPECT_EQ(text_path_start(TextPath{"", c.start, false}), c.want) << c.start;
    }
}

TEST(TextPathOps, FromPathWritesAbsoluteCommands) {
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({10.5, -3.25});
    p.quad_to({1, 2}, {3, 4});
    p.cubic_to({1, 2}, {3, 4}, {5, 6});
    p.close();
    const TextPath tp = text_path_from_path(p);
    EXPECT_EQ(tp.d, "M0,0 L10.5,-3.25 Q1,2 3,4 C1,2 3,4 5,6 Z");
    EXPECT_EQ(tp.start, 0);
    EXPECT_FALSE(tp.flip);
    // Reading the written string back gives an equal path, so these coordinates lose nothing as
    // text.
    EXPECT_EQ(text_path_to_path(tp), p);
}

TEST(TextPathOps, ToPathReadsGeneralDataAndRefusesBadData) {
    const geom::Path rel = text_path_to_path(TextPath{"m1 1 h4", 0, false});
    ASSERT_EQ(rel.els.size(), 2u);
    // The relative h4 starts from (1, 1), so it ends at (5, 1).
    EXPECT_EQ(std::get<geom::LineTo>(rel.els[1]).p, (geom::Point{5, 1}));
    // One incomplete command empties the whole result; the valid move before it isn't kept.
    EXPECT_TRUE(text_path_to_path(TextPath{"M0,0 L", 0, false}).empty());
}

TEST(TextPathOps, Scale) {
    TextPath tp{"M0,0 L10,5", 0.5, true};
    scale_text_path(tp, 2, 3);
    // x and y have their own factors: 10 × 2 = 20 and 5 × 3 = 15. The start and the flip flag
    // don't depend on size and stay.
    EXPECT_EQ(tp.d, "M0,0 L20,15");
    EXPECT_EQ(tp.start, 0.5);
    EXPECT_TRUE(tp.flip);

    TextPath curve{"M1,1 Q2,2 3,3 C1,1 2,2 3,3 Z", 0, false};
    scale_text_path(curve, 2, 0.5);
    EXPECT_EQ(curve.d, "M2,0.5 Q4,1 6,1.5 C2,0.5 4,1 6,1.5 Z");

    // A factor that isn't finite leaves the data untouched, on either axis.
    scale_text_path(tp, std::numeric_limits<double>::infinity(), 1);
    EXPECT_EQ(tp.d, "M0,0 L20,15");
    scale_text_path(tp, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(tp.d, "M0,0 L20,15");

    // Scaling that overflows keeps the old data rather than writing unreadable numbers.
    TextPath far{"M1e300,0 L1,1", 0, false};
    // 1e300 × 1e10 is 1e310, past the largest double of about 1.8e308, so it would become
    // infinity.
    scale_text_path(far, 1e10, 1);
    EXPECT_EQ(far.d, "M1e300,0 L1,1");

    // Data that doesn't read as a path was written back as "", deleting it.
    TextPath bad{"not a path", 0, false};
    scale_text_path(bad, 2, 2);
    EXPECT_EQ(bad.d, "not a path");
}

TEST(TextEnums, NamesRoundTrip) {
    EXPECT_EQ(base::name_of(TextCase::smallCaps), "smallCaps");
    EXPECT_EQ(base::enum_from_name<TextCase>("smallCaps"), TextCase::smallCaps);
    EXPECT_EQ(base::enum_from_name<TextAutoResize>("widthAndHeight"), TextAutoResize::widthAndHeight);
    EXPECT_EQ(base::enum_from_name<LeadingTrim>("capHeight"), LeadingTrim::capHeight);
    EXPECT_EQ(base::enum_from_name<ListStyle>("Bulleted"), std::nullopt);
    // The unit name is looked up by variant index, so the names must follow the order of the
    // alternatives.
    EXPECT_EQ(kLineHeightUnitNames[LineHeight{LineHeightPercent{}}.index()], "percent");
}

}  // namespace
}  // namespace brendosta::model
