// Laying out any characters (well-formed or not) under any settings: the itemisation decodes exactly as the
// general decoder does, glyphs and lines stay inside the text, and a second layout, made from the text's
// paragraphs laid out alone where it can be, gives the same bits, as does the paragraph measure.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "model/text.h"
#include "text/font_database.h"
#include "text/layout_driver.h"
#include "text/paragraph_layout.h"
#include "text/text_itemise.h"

using namespace brendosta;

namespace {

// Turns the input into text with layout settings, lays it out whole, and uses that result as the
// reference for the other routes. The paragraph measure must agree on size and line count, and a
// second layout must agree on lines, glyphs and decorations to the bit. Before that, the decoded
// characters and the glyph and line ranges of the first layout are checked on their own. The font
// store is shared by all runs in the process.
text::FontStore& store() {
    // Built on the first call and kept, so that later inputs don't pay for setting up the store
    // again.
    static text::FontStore s([] { return text::build_font_database(); }, {});
    return s;
}

// Compares the representation and not the value: two NaNs with the same bits are equal here,
// though == would say they differ, and 0.0 and -0.0 differ, though == would say they are equal.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Covers ranges, geometry and flags, so two lines that look alike but hold different characters or
// end differently still count as different.
bool same_line(const text::LayoutLine& a, const text::LayoutLine& b) {
    return a.glyph_start == b.glyph_start && a.glyph_end == b.glyph_end && a.char_start == b.char_start &&
           a.char_end == b.char_end && same_bits(a.top, b.top) && same_bits(a.height, b.height) &&
           same_bits(a.baseline, b.baseline) && same_bits(a.width, b.width) && same_bits(a.x, b.x) &&
           a.hard_break == b.hard_break && a.ends_with_newline == b.ends_with_newline && a.rtl == b.rtl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no first byte to read, and size - 1 below would wrap around to a huge
    // number.
    if (size == 0 || size > 4096) return 0;
    // The first byte says how many of the next bytes are settings; the rest is the characters.
    const std::size_t head = std::min<std::size_t>(data[0] % 24, size - 1);
    // With a first byte of 30 and 10 bytes in all, 30 % 24 gives 6 bytes of settings, and the
    // characters are the 3 bytes from index 7. With a first byte of 23 and the same size, the cap
    // of 9 leaves no characters.
    fuzz::ByteSource src(data + 1, head);
    model::TextData t;
    // The bytes go in without a UTF-8 check, so malformed sequences reach the decoder too.
    t.characters.assign(reinterpret_cast<const char*>(data + 1 + head), size - 1 - head);
    // Settings are drawn from one stream in statement order. Moving, adding or removing a read
    // changes what the later bytes mean, and saved inputs would then test something else.
    t.style.font_size = src.number(true);
    if (src.byte() & 1)
        t.style.letter_spacing = model::LetterSpacingPixels{src.number()};
    else
        t.style.letter_spacing = model::LetterSpacingPercent{src.number()};
    t.style.text_case = static_cast<model::TextCase>(src.below(5));
    t.align_h = static_cast<model::TextAlignH>(src.below(4));
    t.auto_resize = static_cast<model::TextAutoResize>(src.below(4));
    t.max_lines = src.below(4);
    t.hanging_punctuation = (src.byte() & 1) != 0;
    if (src.byte() & 1) t.style.font_family = "Roboto";
    if (src.byte() & 1) t.style.variations["wght"] = src.number(true);
    const double width = src.number(true);
    t.list = static_cast<model::ListStyle>(src.below(3));
    t.paragraph_spacing = src.number(true);
    t.leading_trim = static_cast<model::LeadingTrim>(src.below(2));

    const text::Itemisation items = text::itemise_text(t, store());
    FUZZ_CHECK(items.chars == base::decode_utf8(t.characters), "characters decode as the general decoder");
    // The bound for clusters and lines below counts decoded characters, not bytes: "é" is two
    // bytes but adds 1.
    const auto n = static_cast<unsigned>(items.chars.size());

    const text::TextLayout a = text::shape_and_break_lines(t, true, width, false, 0, store());
    for (const text::LayoutGlyph& g : a.glyphs)
        FUZZ_CHECK(g.cluster_start <= g.cluster_end && g.cluster_end <= n && g.face(),
                   "glyphs inside the text");
    // Holds where the previous line's glyphs ended. A line may start later than that, leaving
    // glyphs that belong to no line, but it may not overlap the line before.
    unsigned glyph_end = 0;
    for (const text::LayoutLine& l : a.lines) {
        FUZZ_CHECK(
            l.glyph_start >= glyph_end && l.glyph_start <= l.glyph_end && l.glyph_end <= a.glyphs.size(),
            "lines hold glyphs in order");
        FUZZ_CHECK(l.char_start <= l.char_end && l.char_end <= n, "lines inside the text");
        glyph_end = l.glyph_end;
    }

    // No measure is a valid answer and skips the comparison; when there is one, it must match the
    // whole layout exactly, not within a tolerance.
    if (const auto m = text::measure_by_paragraphs(t, width, store()))
        FUZZ_CHECK(
            same_bits(m->width, a.width) && same_bits(m->height, a.height) && m->lines == a.lines.size(),
            "the paragraph measure gives the whole layout's size");
    std::optional<text::TextLayout> joined = text::layout_by_paragraphs(t, true, width, false, 0, store());
    // When the text can't be laid out by paragraphs, the whole layout is made again, so the
    // comparison then tests that equal input gives equal output.
    const text::TextLayout b =
        joined ? std::move(*joined) : text::shape_and_break_lines(t, true, width, false, 0, store());
    // Styles hold the settings as given, NaN included: their count is what the layout decides.
    FUZZ_CHECK(same_bits(a.width, b.width) && same_bits(a.height, b.height) && a.truncated == b.truncated &&
                   a.decorations.size() == b.decorations.size() && a.styles.size() == b.styles.size(),
               "the same sizes twice");
    // Indexing b by a's count is sound only because the sizes were compared above; the same holds
    // for lines and glyphs after their own count check.
    for (std::size_t i = 0; i < a.decorations.size(); ++i) {
        const text::LayoutDecoration &da = a.decorations[i], &db = b.decorations[i];
        FUZZ_CHECK(same_bits(da.x0, db.x0) && same_bits(da.y0, db.y0) && same_bits(da.x1, db.x1) &&
                       same_bits(da.y1, db.y1) && da.style == db.style &&
                       same_bits(da.thickness, db.thickness) && da.kind == db.kind,
                   "the same decorations twice");
    }
    FUZZ_CHECK(a.glyphs.size() == b.glyphs.size() && a.lines.size() == b.lines.size(),
               "the same counts twice");
    for (std::size_t i = 0; i < a.lines.size(); ++i)
        FUZZ_CHECK(same_line(a.lines[i], b.lines[i]), "the same lines twice");
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const text::LayoutGlyph &ga = a.glyphs[i], &gb = b.glyphs[i];
        // The coords are dereferenced so that their contents are compared and not where each
        // layout keeps them.
        FUZZ_CHECK(ga.glyph_id == gb.glyph_id && ga.face() == gb.face() && same_bits(ga.x, gb.x) &&
                       same_bits(ga.y, gb.y) && same_bits(ga.advance, gb.advance) &&
                       same_bits(ga.font_size(), gb.font_size()) && ga.cluster_start == gb.cluster_start &&
                       ga.cluster_end == gb.cluster_end && ga.style == gb.style && ga.rtl == gb.rtl &&
                       *ga.coords() == *gb.coords(),
                   "the same glyphs twice");
    }
    return 0;
}
