// Live text: one text element with the base style's font attributes and one tspan per laid-out line, or
// per run of one style where runs have fills of their own. Positions come from the layout, so breaks,
// alignment and spacing are kept as explicit coordinates.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "model/text_format.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"
#include "text/layout_cache.h"

namespace brendosta::svg {
namespace {

// A stretch of neighbouring glyphs with one style and one direction, placed at its first glyph.
struct Run {
    unsigned start = 0;  // character index
    double x = 0, y = 0;
    unsigned style = 0;
    bool rtl = false;
};

// Walks the line's glyphs and opens a new run whenever style or direction differs from the last
// run. A line without glyphs gives no runs, so callers must not assume a first one.
std::vector<Run> line_runs(const text::TextLayout& layout, const text::LayoutLine& line) {
    std::vector<Run> runs;
    const unsigned end = std::min<unsigned>(line.glyph_end, unsigned(layout.glyphs.size()));
    for (unsigned i = line.glyph_start; i < end; ++i) {
        const text::LayoutGlyph& g = layout.glyphs[i];
        if (!runs.empty() && runs.back().style == g.style && runs.back().rtl == g.rtl) continue;
        runs.push_back({g.cluster_start, g.x, g.y, g.style, g.rtl});
    }
    return runs;
}

// Cuts the characters from..to and returns them cased and escaped. Both ends are clamped, so a
// range past the end or reversed gives an empty string.
std::string span_text(const std::u32string& chars, std::size_t from, std::size_t to,
                      model::TextCase text_case) {
    to = std::min(to, chars.size());
    from = std::min(from, to);
    // Lines are placed by coordinates, and under xml:space="preserve" a line break left in would
    // be drawn as a space.
    while (to > from && (chars[to - 1] == U'\n' || chars[to - 1] == U'\r'))
        --to;
    // The cut loses what came before the piece, so that character is passed along as context for
    // the casing.
    const std::optional<char32_t> before = from > 0 ? std::optional<char32_t>(chars[from - 1]) : std::nullopt;
    const std::string piece = base::encode_utf8(std::u32string_view(chars).substr(from, to - from));
    // Case goes first: upper-casing escaped text would turn &amp; into &AMP;, which is not an XML
    // entity.
    return escape_xml(model::apply_text_case(text_case, piece, before));
}

}  // namespace

// Returns nothing for a node that is not text, for text on a path and when layout fails.
std::optional<std::string> text_markup(SvgWriter& w, const model::Node& n, const geom::Affine& m) {
    const auto* data = std::get_if<model::Text>(&n.kind);
    if (!data || (*data)->path) return std::nullopt;
    const model::TextData& td = **data;
    const model::TextStyle& base = td.style;
    // The first paint that yields attributes wins. The explicit "none" matters because SVG fills
    // text black when no fill is given.
    std::string base_fill = "fill=\"none\"";
    for (const model::Paint& p : n.fills)
        if (auto attrs = paint_attributes(w, p, n.width, n.height)) {
            base_fill = *attrs;
            break;
        }
    const std::u32string chars = base::decode_utf8(td.characters);
    auto laid = text::layout_node_text(n);
    if (!laid || !laid->layout) return std::nullopt;
    const text::TextLayout& layout = *laid->layout;
    const bool fixed_box =
        td.auto_resize == model::TextAutoResize::none || td.auto_resize == model::TextAutoResize::truncate;
    // Only a box of fixed size can have spare height to share out. With a height of 100 and a
    // layout of 40, middle moves the text down 30 and bottom 60; a layout taller than the box
    // gives a negative shift.
    double v = 0;
    if (fixed_box && td.align_v == model::TextAlignV::middle) v = (n.height - layout.height) * 0.5;
    if (fixed_box && td.align_v == model::TextAlignV::bottom) v = n.height - layout.height;
    // This is m after a move by (0, v) in the node's own space, so v passes through c and d. With
    // a scale of 2, a v of 30 adds 60 to f.
    const geom::Affine t{m.a, m.b, m.c, m.d, m.e + v * m.c, m.f + v * m.d};

    // Null means that the style has no fills of its own. A list that is present but empty is not
    // null, and is later written as fill="none".
    auto own_fills = [&](unsigned style) -> const std::vector<model::Paint>* {
        if (style >= layout.styles.size() || !layout.styles[style].fills) return nullptr;
        return &*layout.styles[style].fills;
    };
    std::string spans;
    for (const text::LayoutLine& line : layout.lines) {
        const std::vector<Run> runs = line_runs(layout, line);
        const bool rtl =
            line.rtl || std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.rtl; });
        const bool styled =
            std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return own_fills(r.style); });
        // In right-to-left text glyph order need not follow character order, so run starts cannot
        // cut the line into rising ranges. Such a line is written as one tspan in the base fill,
        // as is a line without own fills.
        if (rtl || !styled) {
            // A line without glyphs still gets a tspan, at x 0 on its baseline.
            double x = 0, y = line.top + line.baseline;
            if (!runs.empty()) x = runs.front().x, y = runs.front().y;
            spans += fmt::format("<tspan x=\"{}\" y=\"{}\">{}</tspan>", svg_number(x), svg_number(y),
                                 span_text(chars, line.char_start, line.char_end, base.text_case));
            continue;
        }
        std::size_t i = 0;
        while (i < runs.size()) {
            std::size_t j = i + 1;
            while (j < runs.size() && runs[j].style == runs[i].style)
                ++j;
            // The first span starts at the line's start, each later one where the previous ends,
            // and the last runs to the line's end, so no character is lost. Runs starting at 10
            // and 14 in a line of 10 to 20 give 10 to 14 and 14 to 20.
            const std::size_t from = i == 0 ? line.char_start : runs[i].start;
            const std::size_t to = j < runs.size() ? runs[j].start : line.char_end;
            std::string fill;
            if (const auto* fills = own_fills(runs[i].style)) {
                // Own fills that yield no paint must say "none", or the tspan would inherit the
                // base fill. Without own fills the string stays empty and inheriting is what is
                // wanted.
                fill = " fill=\"none\"";
                for (const model::Paint& p : *fills)
                    if (auto attrs = paint_attributes(w, p, n.width, n.height)) {
                        fill = " " + *attrs;
                        break;
                    }
            }
            spans += fmt::format("<tspan x=\"{}\" y=\"{}\"{}>{}</tspan>", svg_number(runs[i].x),
                                 svg_number(runs[i].y), fill, span_text(chars, from, to, base.text_case));
            i = j;
        }
    }
    // With no lines laid out, the whole text goes into one span with its baseline at 0.8 of the
    // font size, such as y 16 for size 20.
    if (spans.empty())
        spans = fmt::format("<tspan x=\"0\" y=\"{}\">{}</tspan>", svg_number(base.font_size * 0.8),
                            escape_xml(model::apply_text_case(base.text_case, td.characters, std::nullopt)));
    const std::string italic = model::style_is_italic(base) ? " font-style=\"italic\"" : "";
    std::string spacing;
    if (const auto* px = std::get_if<model::LetterSpacingPixels>(&base.letter_spacing)) {
        if (px->value != 0) spacing = fmt::format(" letter-spacing=\"{}\"", svg_number(px->value));
    } else if (const auto* pc = std::get_if<model::LetterSpacingPercent>(&base.letter_spacing)) {
        // A percentage is taken of the font size: 5 percent at size 20 is written as 1. Zero is
        // left out, as it changes nothing.
        if (pc->value != 0)
            spacing = fmt::format(" letter-spacing=\"{}\"", svg_number(pc->value / 100 * base.font_size));
    }
    // The italic and spacing pieces bring their own leading space, so they can be empty.
    // xml:space="preserve" keeps repeated and leading spaces that would otherwise collapse.
    return fmt::format(
        "<text transform=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"{}\"{}{} {} "
        "xml:space=\"preserve\">{}</text>",
        svg_matrix(t), escape_xml(base.font_family), svg_number(base.font_size),
        model::text_style_weight(base), italic, spacing, base_fill, spans);
}

}  // namespace brendosta::svg
