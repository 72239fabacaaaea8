/*
 * Checks how a one-line label is cut to a width, for plain text and for text that needs
 * right-to-left layout. Labels lays a text out through layout_ui_text_bidi and reads back what was
 * kept from the galley's key. Most limits are measured with the same galley cache instead of being
 * written as numbers, so those checks hold for any font metrics. The size of the label cache shows
 * which path a text took, as plain text leaves no entry there.
 */
#include <string>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "base/unicode.h"
#include "ui/i18n/bidi.h"

namespace brendosta::ui {
namespace {

// Three bytes in UTF-8, so the tests strip it by its size and not by one.
constexpr std::string_view kEllipsis = "\u2026";

// The order of the members matters: the atlas is built from the hooks and the galley cache from
// both, and members are initialised in the order they are declared.
struct Labels {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas{none};
    ui_support::GalleyCache galleys{atlas, 4096, none};
    ui_support::WidgetMemory memory;
    std::string fit(std::string_view text, float width) {
        return layout_ui_text_bidi(memory, galleys, text, {11}, {}, width, 1)->key.text;
    }
    // Measures a text uncut, at the same size 11 that fit uses, so the two can be compared.
    float width(std::string_view text) { return galleys.get(text, 11, {}, 0, 1)->width; }
};

TEST(BidiLabels, PlainTextsFitOrEndInAnEllipsis) {
    Labels l;
    const float whole = l.width("Layer name");
    EXPECT_EQ(l.fit("Layer name", whole), "Layer name");  // an exact fit is unchanged
    // One unit too little forces a cut. What precedes the ellipsis must be an unchanged beginning
    // of the name.
    const std::string cut = l.fit("Layer name", whole - 1);
    EXPECT_TRUE(cut.ends_with(kEllipsis));
    EXPECT_TRUE(std::string("Layer name").starts_with(cut.substr(0, cut.size() - kEllipsis.size())));
    EXPECT_LE(l.width(cut), whole - 1);
    EXPECT_EQ(l.fit("Layer name", 0), kEllipsis);  // below 1 counts as 1
    // "€€€€" is cut between whole characters.
    const std::string euros = l.fit("\u20AC\u20AC\u20AC\u20AC", l.width("\u20AC\u20AC\u2026") + 0.1f);
    // Each euro sign takes three bytes, so a cut by bytes could split one. The extra 0.1 keeps
    // rounding from deciding the case.
    EXPECT_EQ(euros, "\u20AC\u20AC\u2026");
    // Plain texts keep no label-cache entry: the galleys already cache them.
    EXPECT_EQ(bidi_label_cache_size(l.memory), 0u);
}

// A layer named with 25,000 characters: its label is cut from the prefix a row can show, the same cut the
// whole text gives, without a galley of the whole name (megabytes of glyphs at every rename).
TEST(BidiLabels, ALongTextIsCutWithoutLayingItOutWhole) {
    Labels l;
    std::string name = "Layer named at length ";
    name.resize(25'000, 'x');
    const std::string cut = l.fit(name, 200);
    EXPECT_TRUE(cut.ends_with(kEllipsis));
    EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - kEllipsis.size())));
    EXPECT_LE(l.width(cut), 200);
    EXPECT_EQ(elide_text_to_width(l.galleys, name, 11, ui_support::FontFamily::proportional, 1, 200), cut);
    // The bound covers every galley made in this test, so laying out the whole name here, even
    // just to measure it, would defeat the check.
    EXPECT_LT(l.galleys.bytes(), std::size_t{1} << 20);
}

TEST(BidiLabels, AMarkSendsATextOnTheRightToLeftPath) {
    Labels l;
    l.fit("Layer", 500);
    EXPECT_EQ(bidi_label_cache_size(l.memory), 0u);
    // U+200F is an invisible right-to-left mark. It is enough to choose the other path though all
    // letters are Latin, and it stays in the text.
    EXPECT_EQ(l.fit("Layer\u200F", 500), "Layer\u200F");
    EXPECT_EQ(bidi_label_cache_size(l.memory), 1u);
}

TEST(BidiLabels, NarrowHebrewIsWholeInVisualOrder) {
    Labels l;
    const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";
    const ui_support::SharedGalley g =
        layout_ui_text_bidi(l.memory, l.galleys, shalom, {11}, {10, 20, 30, 255}, 200, 1);
    EXPECT_EQ(g->key.text, shalom);
    ASSERT_EQ(g->glyphs.size(), 4u);
    EXPECT_TRUE(g->glyphs.front().rtl);
    // Glyphs are in drawing order, while cluster_start counts characters of the text, not bytes:
    // the fourth letter is 3, although it starts at byte 6.
    EXPECT_EQ(g->glyphs.front().cluster_start, 3u);  // the last letter is drawn leftmost
    EXPECT_EQ(g->glyphs.back().cluster_start, 0u);
    EXPECT_EQ(l.fit(shalom, 2), kEllipsis);  // too narrow for one letter and "…"
}

TEST(BidiLabels, ALongArabicTextKeepsEveryMarkWithItsLetter) {
    Labels l;
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 ";
    // The text is full of vowel marks, each following the letter it belongs to, so a cut at any
    // character could part the two.
    const std::string cut = l.fit(text, 80);
    ASSERT_TRUE(cut.ends_with(kEllipsis));
    EXPECT_LE(l.width(cut), 80);
    const std::string kept = cut.substr(0, cut.size() - kEllipsis.size());
    ASSERT_TRUE(text.starts_with(kept));
    ASSERT_FALSE(kept.empty());
    const std::u32string whole = base::decode_utf8(text);
    const std::size_t n = base::decode_utf8(kept).size();
    ASSERT_LT(n, whole.size());
    // whole[n] is the first character dropped. Were it a mark, its letter would have been kept
    // without it.
    EXPECT_NE(u_getIntPropertyValue(static_cast<UChar32>(whole[n]), UCHAR_JOINING_TYPE), U_JT_TRANSPARENT);
    // The longest such cut: one more letter (with its marks) would not fit.
    std::size_t next = n + 1;
    while (next < whole.size() &&
           u_getIntPropertyValue(static_cast<UChar32>(whole[next]), UCHAR_JOINING_TYPE) == U_JT_TRANSPARENT)
        ++next;
    std::string longer = base::encode_utf8(std::u32string_view(whole).substr(0, next));
    // Spaces at the end are left out of the comparison, so the longer text is measured with the
    // ellipsis right after a letter.
    while (longer.ends_with(" "))
        longer.pop_back();
    // Skipped when the next letter ends the text, as no ellipsis would be needed then, or when
    // only spaces were added.
    if (next < whole.size() && longer.size() > kept.size()) EXPECT_GT(l.width(longer + "\u2026"), 80);
}

TEST(BidiLabels, ColoursShareOneEntryAndTheCacheEmptiesWhenFull) {
    Labels l;
    const std::string text = "\u05E9\u05DC\u05D5\u05DD";
    const auto red = layout_ui_text_bidi(l.memory, l.galleys, text, {11}, {255, 0, 0, 255}, 200, 1);
    const auto blue = layout_ui_text_bidi(l.memory, l.galleys, text, {11}, {0, 0, 255, 255}, 200, 1);
    // The colour is not part of the cache key, yet each galley still carries the colour it was
    // asked for.
    EXPECT_EQ(bidi_label_cache_size(l.memory), 1u);
    EXPECT_EQ(red->key.text, blue->key.text);
    EXPECT_EQ(red->key.colour, (ui_support::Colour{255, 0, 0, 255}));
    EXPECT_EQ(blue->key.colour, (ui_support::Colour{0, 0, 255, 255}));
    // Size and family are part of the key.
    layout_ui_text_bidi(l.memory, l.galleys, text, {12}, {}, 200, 1);
    layout_ui_text_bidi(l.memory, l.galleys, text, {11, ui_support::FontFamily::semibold}, {}, 200, 1);
    EXPECT_EQ(bidi_label_cache_size(l.memory), 3u);
    // Starts at 3 because three entries exist already; each number makes a new text, so the loop
    // ends with the cache exactly full.
    for (std::size_t i = 3; i < kBidiLabelCacheEntries; ++i)
        l.fit("\u05D0" + std::to_string(i), 500);
    EXPECT_EQ(bidi_label_cache_size(l.memory), kBidiLabelCacheEntries);
    l.fit("\u05D0 one more", 500);
    // The full cache was emptied before the new label went in, so 1 is left and not one above the
    // limit.
    EXPECT_EQ(bidi_label_cache_size(l.memory), 1u);
}

}  // namespace
}  // namespace brendosta::ui
