#include "text/break_rules.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace brendosta::text {
namespace {

TEST(BreakRules, ClassesOfTheListedSets) {
    struct Case {
        char32_t ch;
        BreakClass cls;
    };
    const Case cases[] = {
        {U'a', BreakClass::Word},
        {U'7', BreakClass::Word},
        {U' ', BreakClass::Space},
        {U'\t', BreakClass::Space},
        {0x200B, BreakClass::Space},
        {0x3000, BreakClass::Space},
        {U'中', BreakClass::Ideographic},
        {0x20000, BreakClass::Ideographic},
        {0xAC00, BreakClass::Ideographic},
        {U'（', BreakClass::Opening},
        {U'「', BreakClass::Opening},
        {U'。', BreakClass::Closing},
        {U'ー', BreakClass::Closing},
        {0x31F5, BreakClass::Closing},
        {U')', BreakClass::Closing},
        {U'-', BreakClass::Hyphen},
        {U'/', BreakClass::Hyphen},
        {0x2014, BreakClass::Hyphen},
        {U'é', BreakClass::Word},
        {0x0627, BreakClass::Word},
        // Inside an ideographic range, but listed as closing first.
        {U'ぁ', BreakClass::Closing},
        {U'〜', BreakClass::Closing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(break_class(c.ch), c.cls) << std::hex << static_cast<unsigned>(c.ch);
}

TEST(BreakRules, BreakOpportunities) {
    struct Case {
        char32_t before, after;
        bool can;
    };
    const Case cases[] = {
        {U'a', U'b', false},  {U'a', U'中', true},  {U'（', U'中', false}, {U'中', U'。', false},
        {U'-', U'a', true},   {U'/', U'a', true},   {U' ', U'a', true},    {U'a', U' ', false},
        {U'中', U'国', true}, {U'。', U'中', true}, {U'。', U'a', false},  {U'a', U')', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(can_break_between(c.before, c.after), c.can)
            << std::hex << static_cast<unsigned>(c.before) << " " << static_cast<unsigned>(c.after);
    EXPECT_TRUE(is_break_space(U' '));
    EXPECT_FALSE(is_break_space(U'x'));
}

TEST(BreakRules, GraphemeStarts) {
    EXPECT_EQ(grapheme_starts("abc"), (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(grapheme_starts("e\u0301x"), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(grapheme_starts("a\r\nb"), (std::vector<std::uint8_t>{1, 1, 0, 1}));
    // A family emoji joined by ZWJ is one cluster of five characters.
    EXPECT_EQ(grapheme_starts("\U0001F468\u200D\U0001F469\u200D\U0001F467!"),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(grapheme_starts("").empty());

    // Texts of lone characters skip the break iterator; the answer must be the iterator's own.
    for (const char* text :
         {"\u65E5\u672C\n\u8A9E\u3002", "\u0645\u0631\u062D\u0628\u0627", "\u0645\u064E\u0631",
          "\uD55C\uAD6D\u1100\u1161", "\U0001F1EB\U0001F1F7\U0001F1E9", "\u0915\u094D\u0937\u093F",
          "\U0001F600\U0001F600\u00A9x", "\u00E9e\u0301\r\n\u0600a", "\U00020000\u3000\uFF01"}) {
        const auto starts = grapheme_starts(text);
        std::vector<std::uint8_t> stepped(starts.size(), 0);
        for (unsigned p = 0; p < starts.size(); p = grapheme_boundary_chars(text, p, true))
            stepped[p] = 1;
        EXPECT_EQ(starts, stepped) << text;
    }
    EXPECT_EQ(grapheme_starts("\U0001F1EB\U0001F1F7\U0001F1E9"), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(grapheme_starts("\u65E5\u672C\u3002"), (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST(BreakRules, GraphemeSteps) {
    const std::string text = "e\u0301a\r\n";  // 4 characters, clusters [0,2) [2,3) [3,5)
    struct Case {
        unsigned pos;
        bool forward;
        unsigned want;
    };
    const Case cases[] = {
        {0, true, 2},  {1, true, 2},  {2, true, 3},  {3, true, 5},  {5, true, 5},  {9, true, 5},
        {5, false, 3}, {4, false, 3}, {2, false, 0}, {1, false, 0}, {0, false, 0}, {9, false, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grapheme_boundary_chars(text, c.pos, c.forward), c.want)
            << c.pos << (c.forward ? " forward" : " backward");
}

TEST(BreakRules, VisualOrder) {
    using L = std::vector<std::uint8_t>;
    using O = std::vector<unsigned>;
    EXPECT_EQ(visual_order(L{0, 0, 1, 1, 0}), (O{0, 1, 3, 2, 4}));
    EXPECT_EQ(visual_order(L{1, 1, 2, 2, 1}), (O{4, 2, 3, 1, 0}));
    EXPECT_EQ(visual_order(L{0, 2, 2, 0}), (O{0, 1, 2, 3}));  // even levels only: unchanged
    EXPECT_EQ(visual_order(L{1, 2, 3, 2, 1}), (O{4, 1, 2, 3, 0}));
    EXPECT_TRUE(visual_order(L{}).empty());
}

TEST(BidiDisplay, LatinIsUnchanged) {
    const auto d = bidi_display_text("Hi é");
    EXPECT_EQ(d.text, "Hi é");
    EXPECT_FALSE(d.rtl_base);
    EXPECT_EQ(d.char_count, 4u);
    ASSERT_EQ(d.clusters.size(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(d.clusters[i], (BidiDisplayCluster{i, i + 1, i, i + 1, false}));
}

TEST(BidiDisplay, ArabicWordIsShapedAndReversed) {
    // BEH TEH MARBUTA: initial BEH then final TEH MARBUTA, shown right to left.
    const auto d = bidi_display_text("\u0628\u0629");
    EXPECT_TRUE(d.rtl_base);
    EXPECT_EQ(d.text, "\uFE94\uFE91");
    ASSERT_EQ(d.clusters.size(), 2u);
    EXPECT_EQ(d.clusters[0], (BidiDisplayCluster{1, 2, 0, 1, true}));
    EXPECT_EQ(d.clusters[1], (BidiDisplayCluster{0, 1, 1, 2, true}));

    // SEEN BEH SEEN: initial, medial, final.
    EXPECT_EQ(bidi_display_text("\u0633\u0628\u0633").text, "\uFEB2\uFE92\uFEB3");
    // A lone letter is isolated.
    EXPECT_EQ(bidi_display_text("\u0628").text, "\uFE8F");
}

TEST(BidiDisplay, LamAlefAndMarks) {
    // LAM ALEF alone: the isolated ligature standing for both characters.
    auto d = bidi_display_text("\u0644\u0627");
    EXPECT_EQ(d.text, "\uFEFB");
    ASSERT_EQ(d.clusters.size(), 1u);
    EXPECT_EQ(d.clusters[0], (BidiDisplayCluster{0, 2, 0, 1, true}));
    // After a joining BEH the ligature takes its final form.
    EXPECT_EQ(bidi_display_text("\u0628\u0644\u0627").text, "\uFEFC\uFE91");
    // A fatha stays after its base and in its cluster; it does not break the joining.
    d = bidi_display_text("\u0628\u064E\u0628");
    EXPECT_EQ(d.text, "\uFE90\uFE91\u064E");
    ASSERT_EQ(d.clusters.size(), 2u);
    EXPECT_EQ(d.clusters[1], (BidiDisplayCluster{0, 2, 1, 3, true}));
}

TEST(BidiDisplay, FormattingVanishesAndBracketsMirror) {
    const auto d = bidi_display_text("a\u200Fb");
    EXPECT_EQ(d.text, "ab");
    EXPECT_FALSE(d.rtl_base);
    EXPECT_EQ(d.char_count, 2u);
    ASSERT_EQ(d.clusters.size(), 3u);
    EXPECT_EQ(d.clusters[1].visual_start, d.clusters[1].visual_end);

    // Hebrew around "(x)": the brackets sit at an odd level and swap so they read correctly.
    const auto h = bidi_display_text("\u05D0(\u05D1)");
    EXPECT_TRUE(h.rtl_base);
    EXPECT_EQ(h.text, "(\u05D1)\u05D0");
    // Only the first paragraph is reordered.
    const auto p = bidi_display_text("a\n\u05D0\u05D1");
    EXPECT_EQ(p.text, "a\n\u05D0\u05D1");
}

}  // namespace
}  // namespace brendosta::text
