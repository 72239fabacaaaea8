/*
 * Checks where lines end, which of them count as hard ends, and how far lists and first lines are
 * indented. The helper lay runs the real steps in order: itemise the text, shape it, derive the
 * paragraph settings, then break. Box widths are mostly measured from the same font through
 * width_of, so the expected breaks don't depend on hard-coded glyph sizes. Expected lines are
 * half-open ranges, each starting where the one before it ended.
 */
#include "text/line_breaking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/font_database.h"

namespace brendosta::text {
namespace {

// Built at the first call and then shared by the tests, so the font database is built once.
FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

// The height mode lets a given width wrap the text; at size 20 half an em is 10, which the list
// indents below rely on.
model::TextData text_of(std::string chars) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_size = 20;
    t.auto_resize = model::TextAutoResize::height;
    return t;
}

struct Broken {
    std::vector<ShapedItem> items;
    std::vector<LineSpan> lines;
    ParagraphSettings settings;
};

// The settings come from the itemised text and the breaker needs both, so the order is fixed. When
// width_given is false the width is ignored.
Broken lay(const model::TextData& t, bool width_given, double width) {
    const Itemisation items = itemise_text(t, store());
    Broken b;
    b.items = shape_runs(items, t);
    b.settings = paragraph_settings(t, items, width_given, width);
    b.lines = break_lines(b.items, items, b.settings);
    return b;
}

// Sums the advances of the text laid out without a width, so nothing wraps while it is measured.
double width_of(const std::string& s) {
    double w = 0;
    for (const ShapedItem& it : lay(text_of(s), false, 0).items)
        w += it.advance;
    return w;
}

using Ranges = std::vector<std::pair<unsigned, unsigned>>;
Ranges ranges(const Broken& b) {
    Ranges out;
    for (const LineSpan& l : b.lines)
        out.emplace_back(l.start, l.end);
    return out;
}

TEST(LineBreaking, WordsWrapAtSpaces) {
    // Room for "abc" and one pixel more, too little for the "d".
    const double w = width_of("abc") + 1;
    const Broken b = lay(text_of("abc def"), true, w);
    EXPECT_EQ(ranges(b), (Ranges{{0, 4}, {4, 7}}));  // the space stays on the first line
    EXPECT_FALSE(b.lines[0].hard);
    // The end of the text counts as a hard end, a wrap does not.
    EXPECT_TRUE(b.lines[1].hard);
    EXPECT_TRUE(b.lines[0].first_line);
    EXPECT_FALSE(b.lines[1].first_line);

    // A word wider than the box breaks before the item that overflows.
    const Broken long_word = lay(text_of("abcdef"), true, width_of("abc") + 0.5);
    EXPECT_EQ(ranges(long_word), (Ranges{{0, 3}, {3, 6}}));
    // An opening bracket stays with the word after it.
    EXPECT_EQ(ranges(lay(text_of("ab (cd"), true, width_of("ab (c") - 1)), (Ranges{{0, 3}, {3, 6}}));
    // After a hyphen a line may break.
    EXPECT_EQ(ranges(lay(text_of("ab-cd"), true, width_of("ab-c"))), (Ranges{{0, 3}, {3, 5}}));
}

TEST(LineBreaking, ClosingPunctuationAndHanging) {
    model::TextData t = text_of("ab cd.");
    // The full stop alone doesn't fit. It can't start a line, so all of "cd." moves down; once it
    // may hang outside the box, the text stays on one line.
    const double w = width_of("ab cd") + 0.5;
    EXPECT_EQ(ranges(lay(t, true, w)), (Ranges{{0, 3}, {3, 6}}));
    t.hanging_punctuation = true;
    t.align_h = model::TextAlignH::justified;
    EXPECT_EQ(ranges(lay(t, true, w)), (Ranges{{0, 6}}));
}

TEST(LineBreaking, Ideographs) {
    const double one = width_of("\u4E2D");
    // Any two ideographs may part, but never before the full stop or after the opening bracket.
    EXPECT_EQ(ranges(lay(text_of("\u4E2D\u6587\u5B57"), true, one * 2 + 0.5)), (Ranges{{0, 2}, {2, 3}}));
    // Two characters fit, but a break after them would put the full stop at a line start, so the
    // break moves back by one.
    EXPECT_EQ(ranges(lay(text_of("\u4E2D\u6587\u3002"), true, one * 2 + 0.5)), (Ranges{{0, 1}, {1, 3}}));
    // Here the bracket would end the first line, so it goes down with the ideograph it opens.
    EXPECT_EQ(ranges(lay(text_of("\u4E2D\u300C\u6587"), true, one * 2 + 0.5)), (Ranges{{0, 1}, {1, 3}}));
}

TEST(LineBreaking, HardBreaksAndEmptyLines) {
    // Empty text still gives one line, with an empty range.
    EXPECT_EQ(ranges(lay(text_of(""), false, 0)), (Ranges{{0, 0}}));
    const Broken nl = lay(text_of("ab\n"), false, 0);
    // The feed belongs to the line it ends, and the empty line after it opens paragraph 1.
    EXPECT_EQ(ranges(nl), (Ranges{{0, 3}, {3, 3}}));
    EXPECT_EQ(nl.lines[1].paragraph, 1u);
    const Broken sep = lay(text_of("ab\u2028cd"), false, 0);
    EXPECT_EQ(ranges(sep), (Ranges{{0, 3}, {3, 5}}));
    // A line separator starts a new line inside the same paragraph, so the line before it isn't a
    // hard end.
    EXPECT_FALSE(sep.lines[0].hard);
    EXPECT_EQ(sep.lines[1].paragraph, 0u);
    // Wrapped exactly at the end: no extra line.
    EXPECT_EQ(ranges(lay(text_of("abc def"), true, width_of("abc") + 1)).size(), 2u);
}

TEST(LineBreaking, WrapSwitch) {
    model::TextData t = text_of("abc def");
    const double narrow = width_of("abc") + 1;
    // A zero, negative or non-finite width means no wrapping, not one character to a line.
    for (double w : {0.0, -5.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(lay(t, true, w).lines.size(), 1u) << w;
    EXPECT_EQ(lay(t, false, narrow).lines.size(), 1u);
    // A box that grows in both directions ignores even a usable width.
    t.auto_resize = model::TextAutoResize::widthAndHeight;
    EXPECT_EQ(lay(t, true, narrow).lines.size(), 1u);
}

TEST(LineBreaking, ListIndentAndLineIndents) {
    model::TextData t = text_of("a\nb");
    t.list = model::ListStyle::bulleted;
    Broken b = lay(t, false, 0);
    // At size 20 the indent is at least 30: 20 for the marker and half an em, 10, after it.
    EXPECT_EQ(b.settings.list_indent, 30);
    EXPECT_EQ(b.settings.markers, (std::vector<std::string>{"\u2022", "\u2022"}));
    t.list = model::ListStyle::numbered;
    EXPECT_EQ(lay(t, false, 0).settings.list_indent, 30);  // "1." is narrower than 20 px
    // A wide number: half an em after the widest marker.
    t.paragraphs = {{model::ListStyle::numbered, 0, 99999}};
    b = lay(t, false, 0);
    // The start value is an offset: 99999 makes the first number 100000.
    EXPECT_EQ(b.settings.markers[0], "100000.");
    EXPECT_NEAR(b.settings.list_indent, width_of("100000.") + 10, 1.5);  // shaping kerns the digits

    t.paragraphs = {{model::ListStyle::bulleted, 1, 0}};
    b = lay(t, false, 0);
    // Level 1 is two steps of 30 deep; a hanging list takes one step off, leaving 30.
    EXPECT_EQ(line_indent(b.settings, 0, true, false), 60);
    t.hanging_list = true;
    EXPECT_EQ(line_indent(lay(t, false, 0).settings, 0, true, false), 30);

    model::TextData plain = text_of("x");
    plain.paragraph_indent = 15;
    const ParagraphSettings s = lay(plain, false, 0).settings;
    EXPECT_EQ(line_indent(s, 0, true, false), 15);
    // The paragraph indent applies to the first line only.
    EXPECT_EQ(line_indent(s, 0, false, false), 0);
    EXPECT_EQ(line_indent(s, 0, true, true), 0);  // right to left under left alignment
    // An infinite indent is dropped to 0 so that it can't reach the line positions.
    plain.paragraph_indent = INFINITY;
    EXPECT_EQ(lay(plain, false, 0).settings.paragraph_indent, 0);
}

}  // namespace
}  // namespace brendosta::text
