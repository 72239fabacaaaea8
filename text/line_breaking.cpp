/*
 * Turns a text's shaped items into line spans by a greedy single walk. The paragraph settings are
 * worked out first: list markers and indents, hanging punctuation and whether lines wrap at all.
 * The cutting then reads them with the items and hands each span to a sink as soon as its end is
 * known, so the sink can place it at once or stop the walk by returning false. Paragraphs are
 * numbered by the newlines passed, so settings and items must come from the same text.
 */
#include "text/line_breaking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "text/break_rules.h"
#include "text/list_markers.h"

namespace brendosta::text {
namespace {

// NaN and both infinities become 0, so an infinite setting does not end up at `hi`.
double clamp_setting(double v, double hi) {
    return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0;
}

// The newlines of `chars`, counted in 32-bit sums a block at a time: four to a vector, where a 64-bit count
// takes two and widens each comparison.
std::size_t newline_count(std::u32string_view chars) {
    // A block holds at most 2^30 characters, so its 32-bit count cannot overflow before it is
    // added to the wider total.
    static constexpr std::size_t kBlock = std::size_t{1} << 30;
    std::size_t total = 0;
    for (std::size_t at = 0; at < chars.size(); at += kBlock) {
        const std::u32string_view block = chars.substr(at, kBlock);
        std::uint32_t count = 0;
        for (const char32_t c : block)
            count += c == U'\n' ? 1u : 0u;
        total += count;
    }
    return total;
}

bool paragraph_rtl_at(const Itemisation& items, unsigned pos) {
    return pos < items.paragraph_rtl.size() && items.paragraph_rtl[pos] != 0;
}

}  // namespace

bool hangs_at_start(char32_t c) {
    static constexpr char32_t kSet[] = {0x22, 0x27,   0x28,   0x5B,   0x7B,   0xA1,  0xAB,
                                        0xBF, 0x2018, 0x201A, 0x201C, 0x201E, 0x2039};
    return std::find(std::begin(kSet), std::end(kSet), c) != std::end(kSet);
}

bool hangs_at_end(char32_t c) {
    static constexpr char32_t kSet[] = {0x21, 0x22, 0x27, 0x29,   0x2C,   0x2D,   0x2E,   0x3A,   0x3B,  0x3F,
                                        0x5D, 0x7D, 0xBB, 0x2013, 0x2014, 0x2019, 0x201D, 0x2026, 0x203A};
    return std::find(std::begin(kSet), std::end(kSet), c) != std::end(kSet);
}

ParagraphSettings paragraph_settings(const model::TextData& text, const Itemisation& items, bool width_given,
                                     double width) {
    // One more than the newlines: "a\n" has two paragraphs, the second empty, which agrees with
    // the empty last line cut_lines emits. U+2028 starts a line but no paragraph, so it is not
    // counted.
    const std::size_t paragraph_count = newline_count(items.chars) + 1;
    static const SharedFace kNoFace;
    return paragraph_settings(text, paragraph_count, items.styles.empty() ? nullptr : &items.styles[0],
                              items.faces.empty() ? kNoFace : items.faces[0].primary, width_given, width);
}

ParagraphSettings paragraph_settings(const model::TextData& text, std::size_t paragraph_count,
                                     const model::TextStyle* first_style, const SharedFace& first_face,
                                     bool width_given, double width) {
    ParagraphSettings out;
    out.paragraphs.reserve(paragraph_count);
    // Paragraphs without an entry of their own take the text's list style with zeros for the rest;
    // entries beyond the count are ignored.
    for (std::size_t i = 0; i < paragraph_count; ++i)
        out.paragraphs.push_back(i < text.paragraphs.size() ? text.paragraphs[i]
                                                            : model::ParaList{text.list, 0, 0});
    ListCounters counters{};
    out.markers = list_marker_texts(out.paragraphs, counters);

    const bool any_list =
        std::any_of(out.paragraphs.begin(), out.paragraphs.end(),
                    [](const model::ParaList& p) { return p.list != model::ListStyle::none; });
    if (any_list) {
        const double size0 = first_style ? effective_font_size(*first_style) : 12;
        const SharedFace& f0 = first_face;
        static const NormCoords kNone = std::make_shared<const std::vector<std::int16_t>>();
        double widest = 0;
        for (std::size_t i = 0; i < out.paragraphs.size(); ++i) {
            // Numbered markers alone are measured; other lists get the minimum indent of 1.5 font
            // sizes.
            if (out.paragraphs[i].list != model::ListStyle::numbered) continue;
            double w = 0;
            for (char c : out.markers[i]) {  // markers are ASCII digits, letters and '.'
                if (f0)
                    w += glyph_advance(*f0, face_glyph_for_char(*f0, static_cast<unsigned char>(c)), kNone) *
                         size0 / f0->units_per_em;
                else
                    w += size0 * 0.6;
            }
            widest = std::max(widest, w);
        }
        // One indent serves the whole text, sized by its widest number. At size 20 a marker 18
        // wide gives max(30, 28) = 30, and one 26 wide gives 36.
        out.list_indent = std::max(1.5 * size0, widest + 0.5 * size0);
    }
    out.hanging_offset = text.hanging_list ? out.list_indent : 0;
    out.paragraph_indent = clamp_setting(text.paragraph_indent, 10000);
    out.align = text.align_h;
    const bool just = text.align_h == model::TextAlignH::justified;
    out.hang_start = text.hanging_punctuation && (text.align_h == model::TextAlignH::left || just);
    out.hang_end = text.hanging_punctuation && (text.align_h == model::TextAlignH::right || just);
    // With an unusable width the text is cut at newlines and U+2028 alone.
    out.wrap = text.auto_resize != model::TextAutoResize::widthAndHeight && width_given &&
               std::isfinite(width) && width > 0;
    out.width = width;
    return out;
}

double line_indent(const ParagraphSettings& settings, unsigned paragraph, bool first_line, bool rtl) {
    const model::ParaList* p =
        paragraph < settings.paragraphs.size() ? &settings.paragraphs[paragraph] : nullptr;
    // List lines are indented alike, first or not, and never take the paragraph indent. With a
    // list indent of 30 and level 1 this gives 60, or 30 when the list hangs.
    if (p && p->list != model::ListStyle::none)
        return (1.0 + p->indent) * settings.list_indent - settings.hanging_offset;
    if (!first_line) return 0;
    if ((!rtl && settings.align == model::TextAlignH::left) ||
        (rtl && settings.align == model::TextAlignH::right))
        return settings.paragraph_indent;
    return 0;
}

void cut_lines(const std::vector<ShapedItem>& shaped, const Itemisation& items,
               const ParagraphSettings& settings, LineSink& sink) {
    const auto count = static_cast<unsigned>(shaped.size());
    // A text without items still gives the sink one empty line.
    if (count == 0) {
        sink.line({0, 0, true, 0, true});
        return;
    }
    const ShapedItem* items_at = shaped.data();
    unsigned start = 0;
    unsigned paragraph = 0;
    bool first_line = true;
    double sum = 0;
    // Index of the last item the line may be cut after; anything below `start` means there is
    // none.
    long opportunity = -1;
    double indent = 0;
    bool rtl = false;
    double room = 0;  // width - indent + the start's hanging amount, fixed for a line
    double fit = 0;   // what the line's measure may reach at an item that does not hang
    const bool wrap = settings.wrap;
    const bool hang_end = settings.hang_end;
    std::size_t previous = kLineStartClass;  // the class of the item before, or the line's start
    LineSpan last;                           // the line handed out last
    auto emit = [&](const LineSpan& span) {
        last = span;
        return sink.line(span);
    };
    // Reads `paragraph` and `first_line` for the indent, so both must be updated before the call.
    auto begin_line = [&](unsigned at) {
        start = at;
        sum = 0;
        opportunity = -1;
        previous = kLineStartClass;
        if (at < count) {
            rtl = paragraph_rtl_at(items, items_at[at].cluster_start);
            indent = line_indent(settings, paragraph, first_line, rtl);
            // A hanging opening mark does not use up width: with width 100, indent 20 and a quote
            // 6 wide, the room is 86.
            const double hang_start =
                settings.hang_start && !rtl && hangs_at_start(items_at[at].ch) ? items_at[at].advance : 0;
            room = settings.width - indent + hang_start;
            fit = room + 0.0 + 0.000001;
        }
    };
    begin_line(0);
    for (unsigned r = 0; r < count; ++r) {
        const ShapedItem& it = items_at[r];
        if (it.newline) [[unlikely]] {
            if (it.ch == U'\n') {
                if (!emit({start, r + 1, true, paragraph, first_line})) return;
                ++paragraph;
                first_line = true;
                begin_line(r + 1);
                continue;
            }
            // A line separator ends the line but not the paragraph, so the next line gets no
            // first-line indent.
            if (it.ch == 0x2028) {
                if (!emit({start, r + 1, false, paragraph, first_line})) return;
                first_line = false;
                begin_line(r + 1);
                continue;
            }
        }
        // The opportunity between the previous item and this one, known before this one is measured.
        const BreakClass cls = it.cls;
        opportunity =
            kBreakPairs[previous][static_cast<std::size_t>(cls)] ? static_cast<long>(r) - 1 : opportunity;
        previous = static_cast<std::size_t>(cls);
        sum += it.advance;
        // Spaces may run past the edge without forcing a cut, though they still count in `sum` for
        // what follows. The first item stays however wide it is, so a line is never empty here and
        // the walk advances.
        if (!wrap || r == start || cls == BreakClass::Space) continue;
        // A hanging mark is allowed its own advance on top: with room 100, 97 already used and a
        // full stop 5 wide, 102 is within 105 and it stays.
        double available = fit;
        if (hang_end && !rtl && hangs_at_end(it.ch)) [[unlikely]]
            available = room + it.advance + 0.000001;
        // The spacing after the item that would end the line is not held against it.
        if (sum - it.spacing > available) [[unlikely]] {
            // Without an opportunity inside the line, it is cut right before the item that
            // overflowed. Either way `end` is above `start`.
            const unsigned end =
                opportunity >= static_cast<long>(start) ? static_cast<unsigned>(opportunity) + 1 : r;
            if (!emit({start, end, false, paragraph, first_line})) return;
            first_line = false;
            begin_line(end);
            r = end - 1;  // measured again from the new line's start
        }
    }
    if (start < count) {
        emit({start, count, true, paragraph, first_line});
    } else {
        // Reached when the text ends in a separator: the empty line after it is emitted too. A
        // U+2028 line is not hard, hence the look at its last item.
        const bool after_separator = last.end > last.start && shaped[last.end - 1].newline;
        if (last.hard || after_separator) emit({count, count, true, paragraph, first_line});
    }
}

std::vector<LineSpan> break_lines(const std::vector<ShapedItem>& shaped, const Itemisation& items,
                                  const ParagraphSettings& settings) {
    struct Collect final : LineSink {
        std::vector<LineSpan> lines;
        bool line(const LineSpan& span) override {
            lines.push_back(span);
            return true;
        }
    } collect;
    cut_lines(shaped, items, settings, collect);
    // A member of a local is not moved implicitly on return; without the move the list would be
    // copied.
    return std::move(collect.lines);
}

}  // namespace brendosta::text
