#include "text/line_placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "text/break_rules.h"

namespace brendosta::text {
namespace {

double clamp_gap(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 10000.0) : 0.0;
}

bool is_separator_item(const ShapedItem& it) {
    return it.newline;
}

const NormCoords& no_coords() {
    static const NormCoords empty = std::make_shared<const std::vector<std::int16_t>>();
    return empty;
}

bool covers_all(const FontFace& face, const std::u32string& chars) {
    return std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return face_covers_char(face, c); });
}

// Where a walk over a line without bidi stands: the pen, the next item, and the run whose font record was
// used last.
struct PlainWalk {
    double pen;
    unsigned i;
    unsigned font_run;
    const GlyphFont* run_font;
};

// Places items from `walk.i` until `end` or until an item of a run without a font record yet; `glyphs` has
// room for one record per item. A function of its own, not inlined, so that the pen stays in a register: in
// the placement's frame it lived in memory, and each glyph waited for the store of the one before.
// The walk is taken and given back through a reference: a state returned whole is stored in pieces and
// read back at once, which waits for each store.
[[gnu::noinline]] void place_plain(const ShapedItem* items, unsigned end, const GlyphFont* const* run_fonts,
                                   double baseline, double extra, PlainWalk& walk,
                                   std::vector<LayoutGlyph>& glyphs) {
    double at = walk.pen;
    unsigned font_run = walk.font_run;
    const GlyphFont* run_font = walk.run_font;
    unsigned i = walk.i;
    for (; i < end; ++i) {
        const ShapedItem& it = items[i];
        if (it.newline) continue;
        const bool space = it.cls == BreakClass::Space;
        if (it.glyph_id != 0 || !space) {
            if (it.run != font_run) {
                const GlyphFont* font = run_fonts[it.run];
                if (!font) break;
                font_run = it.run;
                run_font = font;
            }
            // At most one glyph per item: the room the caller made holds them.
            if (glyphs.size() == glyphs.capacity()) __builtin_unreachable();
            // Every field given: default members cost more than the work.
            emplace_aggregate(glyphs, run_font, at + it.x_offset, baseline - it.y_offset, it.advance,
                              it.cluster_start, it.cluster_end, it.style, (it.level & 1) != 0, it.small_caps,
                              it.glyph_id);
        }
        at = at + (it.advance + (space ? extra : 0));
    }
    walk = {at, i, font_run, run_font};
}

// The one walk of place_simple_lines: the visible part of a line so far, up to its last item that is not
// a space.
struct OneMark {
    double visible_sum;  // the cutting sum at that item: shape_line's sum, to the bit
    unsigned visible_end;
};

// What stays fixed over a line.
struct OneLine {
    unsigned start;
    double fit;  // cut_lines' measure limit
    double baseline;
    bool wrap;
};

struct OneWalk {
    unsigned r;  // the next item
    double sum;  // cut_lines' measure
    long opportunity;
    std::size_t previous;  // break class of the item before, or the line's start
    double pen;
    OneMark line;
    OneMark at_opportunity;
    unsigned font_run;
    const GlyphFont* run_font;
    bool cut;  // stopped at the item `r` that does not fit
};

// Measures and places items from `walk.r` until one does not fit, the items end, or an item's run has no
// font record yet; `glyphs` has room for one record per item. Out of line with its state in locals and
// taken through a reference, as place_plain.
[[gnu::noinline]] void walk_items(const ShapedItem* at, unsigned count, const OneLine& line,
                                  const GlyphFont* const* run_fonts, OneWalk& walk,
                                  std::vector<LayoutGlyph>& glyphs) {
    const unsigned start = line.start;
    // Without wrapping nothing is past the limit.
    const double fit = line.wrap ? line.fit : std::numeric_limits<double>::infinity();
    const double baseline = line.baseline;
    unsigned r = walk.r;
    double sum = walk.sum;
    long opportunity = walk.opportunity;
    std::size_t previous = walk.previous;
    double pen = walk.pen;
    OneMark mark = walk.line;
    OneMark at_opportunity = walk.at_opportunity;
    unsigned font_run = walk.font_run;
    const GlyphFont* run_font = walk.run_font;
    bool cut = false;
    // The list in a local for the walk: through the reference, the store of each glyph's font pointer
    // might be one to the list's own end, which every glyph would then load again.
    std::vector<LayoutGlyph> list = std::move(glyphs);
    // The line's first item stays whatever its width: no sum exceeds infinity.
    double limit = r == start ? std::numeric_limits<double>::infinity() : fit;
    for (; r < count; ++r) {
        const ShapedItem& it = at[r];
        const bool space = it.cls == BreakClass::Space;
        if (it.run != font_run && (it.glyph_id != 0 || !space)) [[unlikely]] {
            const GlyphFont* font = run_fonts[it.run];
            if (!font) break;  // before anything of this item is taken
            font_run = it.run;
            run_font = font;
        }
        const auto cls = static_cast<std::size_t>(it.cls);
        if (kBreakPairs[previous][cls]) {
            opportunity = static_cast<long>(r) - 1;
            at_opportunity = mark;
        }
        previous = cls;
        sum += it.advance;
        if (!space && sum - it.spacing > limit) [[unlikely]] {
            cut = true;
            break;
        }
        if (it.glyph_id != 0 || !space) {
            if (list.size() == list.capacity()) __builtin_unreachable();
            emplace_aggregate(list, run_font, pen + it.x_offset, baseline - it.y_offset, it.advance,
                              it.cluster_start, it.cluster_end, it.style, (it.level & 1) != 0, it.small_caps,
                              it.glyph_id);
        }
        pen = pen + (it.advance + 0.0);  // no justification: the extra space is +0
        if (!space) mark = {sum, r + 1};
        limit = fit;
    }
    glyphs = std::move(list);
    walk = {r, sum, opportunity, previous, pen, mark, at_opportunity, font_run, run_font, cut};
}

}  // namespace

LineMetrics style_metrics(const Itemisation& items, unsigned style) {
    LineMetrics m;
    const model::TextStyle& s = items.styles[style];
    const double size = effective_font_size(s);
    SharedFace face = items.faces[style].primary;
    if (!face && !items.faces.empty()) face = items.faces[0].primary;
    double automatic = 1.2 * size;
    if (!face) {
        m.ascent = 0.8 * size;
        m.descent = 0.2 * size;
        m.cap_height = 0.7 * size;
    } else {
        const double u = face->units_per_em > 0 ? face->units_per_em : 1;
        const double k = size / u;
        m.ascent = face->ascent * k;
        m.descent = face->descent * k;
        m.cap_height = face->cap_height * k;
        automatic = size * std::max((face->ascent + face->descent + std::max(face->line_gap, 0.0)) / u, 0.5);
    }
    double h = automatic;
    if (const auto* px = std::get_if<model::LineHeightPixels>(&s.line_height))
        h = std::max(px->value, 0.0);
    else if (const auto* pct = std::get_if<model::LineHeightPercent>(&s.line_height))
        h = std::max(pct->value, 0.0) * size / 100;
    if (h >= 1) h = std::floor(h + 0.5);
    m.line_height = h;
    return m;
}

double gap_before_paragraph(const model::TextData& text, bool listed, bool previous_listed) {
    return clamp_gap(listed && previous_listed ? text.list_spacing : text.paragraph_spacing);
}

LineShape shape_line(const Itemisation& items, const std::vector<ShapedItem>& shaped,
                     const ParagraphSettings& settings, const std::vector<LineMetrics>& metrics,
                     const LineSpan& span) {
    LineShape out;
    LineMetrics& m = out.metrics;
    auto take = [&](unsigned style) {
        if (style >= metrics.size()) return;
        m.ascent = std::max(m.ascent, metrics[style].ascent);
        m.descent = std::max(m.descent, metrics[style].descent);
        m.line_height = std::max(m.line_height, metrics[style].line_height);
        m.cap_height = std::max(m.cap_height, metrics[style].cap_height);
    };
    unsigned visible_end = span.end;
    while (visible_end > span.start) {
        const ShapedItem& it = shaped[visible_end - 1];
        if (!is_separator_item(it) && it.cls != BreakClass::Space) break;
        --visible_end;
    }
    out.visible_end = visible_end;
    // One pass for the line's styles and its visible width and spaces.
    if (span.start == span.end) {
        if (!shaped.empty())
            take(shaped[span.start == 0 ? 0 : span.start - 1].style);
        else if (!metrics.empty())
            take(0);
    } else {
        // Sums in locals: through `out` each item would wait for the store of the one before.
        unsigned last = UINT_MAX;
        double width = 0;
        unsigned spaces = 0;
        const ShapedItem* at = shaped.data();
        for (unsigned i = span.start; i < visible_end; ++i) {
            const ShapedItem& it = at[i];
            if (it.style != last) [[unlikely]]
                take(last = it.style);
            width += it.advance;
            spaces += !it.newline && it.cls == BreakClass::Space ? 1 : 0;
        }
        for (unsigned i = visible_end; i < span.end; ++i)
            if (at[i].style != last) take(last = at[i].style);
        out.visible_width = width;
        out.spaces = spaces;
    }
    if (visible_end > span.start) out.visible_width -= shaped[visible_end - 1].spacing;

    const auto n_chars = static_cast<unsigned>(items.chars.size());
    out.first_char = span.start < span.end ? shaped[span.start].cluster_start : n_chars;
    out.rtl = out.first_char < n_chars && items.paragraph_rtl[out.first_char] != 0;
    out.indent = line_indent(settings, span.paragraph, span.first_line, out.rtl);
    const unsigned visible = visible_end - span.start;
    out.hang_start = settings.hang_start && !out.rtl && visible >= 1 && hangs_at_start(shaped[span.start].ch)
                         ? shaped[span.start].advance
                         : 0;
    out.hang_end = settings.hang_end && !out.rtl && visible >= 2 && hangs_at_end(shaped[visible_end - 1].ch)
                       ? shaped[visible_end - 1].advance
                       : 0;
    out.ends_with_newline = span.end > span.start && shaped[span.end - 1].newline;
    return out;
}

LinePlacer::LinePlacer(const model::TextData& text, const Itemisation& items,
                       const std::vector<ShapedItem>& shaped, const ParagraphSettings& settings,
                       TextLayout& out, std::size_t expected_lines)
    : text_(text), items_(items), shaped_(shaped), settings_(settings), out_(out) {
    metrics_.reserve(items.styles.size());
    for (unsigned s = 0; s < items.styles.size(); ++s)
        metrics_.push_back(style_metrics(items, s));
    limit_ = text.max_lines != 0 && text.auto_resize == model::TextAutoResize::truncate;
    // One growth of the glyph list would copy every glyph laid so far: room for all items and markers.
    std::size_t marker_chars = 0;
    for (std::size_t p = 0; p < settings.markers.size() && p < settings.paragraphs.size(); ++p)
        if (settings.paragraphs[p].list != model::ListStyle::none) marker_chars += settings.markers[p].size();
    out.glyphs.reserve(out.glyphs.size() + shaped.size() + marker_chars);
    out.lines.reserve(out.lines.size() + expected_lines);
    run_fonts_.assign(items.runs.size(), nullptr);
    sizes_.reserve(items.styles.size());
    for (const model::TextStyle& style : items.styles)
        sizes_.push_back(effective_font_size(style));
}

bool LinePlacer::line(const LineSpan& span) {
    if (limit_ && placed_ == text_.max_lines) {
        out_.truncated = true;
        return false;
    }
    if (placed_ > 0 && previous_.hard) {
        const auto listed = [&](unsigned p) {
            return p < settings_.paragraphs.size() && settings_.paragraphs[p].list != model::ListStyle::none;
        };
        y_ += gap_before_paragraph(text_, listed(span.paragraph), listed(previous_.paragraph));
    }
    const LineShape shape = shape_line(items_, shaped_, settings_, metrics_, span);
    const LineMetrics& m = shape.metrics;
    if (placed_ == 0) first_cap_height_ = m.cap_height;
    const double half_leading = (m.line_height - (m.ascent + m.descent)) / 2;
    const double baseline = y_ + m.ascent + half_leading;
    const unsigned visible_end = shape.visible_end;
    const double visible_width = shape.visible_width;
    const unsigned spaces = shape.spaces;
    const unsigned first_char = shape.first_char;
    const bool rtl = shape.rtl;
    const double indent = shape.indent;
    const double hang_start = shape.hang_start;
    const double hang_end = shape.hang_end;
    const bool ends_with_newline = shape.ends_with_newline;
    double extra = 0;
    if (settings_.align == model::TextAlignH::justified && settings_.wrap && !span.hard &&
        !ends_with_newline && spaces > 0) {
        extra = std::max((hang_start + settings_.width - indent + hang_end - visible_width) / spaces, 0.0);
    }
    double pen = indent - hang_start;
    if (rtl) {
        double trailing = 0;
        for (unsigned i = visible_end; i < span.end; ++i)
            if (!shaped_[i].newline) trailing += shaped_[i].advance + extra;
        pen = -trailing;
    }

    const auto glyph_start = static_cast<unsigned>(out_.glyphs.size());
    // List marker on a paragraph's first line.
    const model::ParaList* para =
        span.paragraph < settings_.paragraphs.size() ? &settings_.paragraphs[span.paragraph] : nullptr;
    if (span.first_line && para && para->list != model::ListStyle::none && !items_.styles.empty()) {
        std::u32string marker = base::decode_utf8(settings_.markers[span.paragraph]);
        const unsigned style = span.start < span.end ? shaped_[span.start].style : 0;
        const model::TextStyle& s = items_.styles[style];
        SharedFace face;
        NormCoords coords = no_coords();
        const SharedFace& primary = items_.faces[style].primary;
        if (primary && covers_all(*primary, marker)) {
            face = primary;
            if (!primary->axes.empty()) coords = normalize_coords(*primary, variation_coords(*primary, s));
        } else {
            for (const SharedFace& f : items_.default_fallback)
                if (covers_all(*f, marker)) {
                    face = f;
                    break;
                }
            if (!face && span.start < span.end) {
                const ShapedItem& first = shaped_[span.start];
                face = items_.runs[first.run].face;
                coords = items_.runs[first.run].coords;
            }
            if (!face) face = items_.faces[0].primary;
        }
        if (!coords) coords = no_coords();
        if (face) {
            const double size = effective_font_size(s);
            const double sc = size / (face->units_per_em > 0 ? face->units_per_em : 1);
            const bool numbered = para->list == model::ListStyle::numbered;
            if (rtl && numbered) {
                while (!marker.empty() && marker.back() == U'.')
                    marker.pop_back();
                marker.insert(marker.begin(), U'.');
            }
            double w = 0;
            for (char32_t c : marker)
                w += glyph_advance(*face, face_glyph_for_char(*face, c), coords) * sc;
            double mx;
            if (!rtl) {
                mx = para->indent * settings_.list_indent - settings_.hanging_offset;
                if (numbered) mx += std::max(settings_.list_indent - 0.5 * size - w, 0.0);
            } else {
                mx = visible_width + spaces * extra +
                     (numbered ? 0.5 * size : std::max(settings_.list_indent - w, 0.0));
            }
            const GlyphFont* font = layout_font(out_, face, coords, size);
            for (char32_t c : marker) {
                LayoutGlyph g;
                g.font = font;
                g.glyph_id = face_glyph_for_char(*face, c);
                g.x = mx;
                g.y = baseline;
                g.advance = glyph_advance(*face, static_cast<std::uint16_t>(g.glyph_id), coords) * sc;
                g.cluster_start = g.cluster_end = first_char;
                g.style = style;
                mx += g.advance;
                out_.glyphs.push_back(std::move(g));
            }
        }
    }

    // The pen and the last run's font stay in locals: through a reference they would make a chain of
    // stores and loads from glyph to glyph.
    unsigned font_run = UINT_MAX;
    const GlyphFont* run_font = nullptr;
    auto place = [&](const ShapedItem& it, double at) {
        if (it.newline) return at;
        const bool space = it.cls == BreakClass::Space;
        if (it.glyph_id != 0 || !space) {
            if (it.run != font_run) {
                const GlyphFont*& font = run_fonts_[it.run];
                if (!font) font = run_font_record(it.run);
                font_run = it.run;
                run_font = font;
            }
            // Every field given: default members cost more than the work.
            emplace_aggregate(out_.glyphs, run_font, at + it.x_offset, baseline - it.y_offset, it.advance,
                              it.cluster_start, it.cluster_end, it.style, (it.level & 1) != 0, it.small_caps,
                              it.glyph_id);
        }
        return at + (it.advance + (space ? extra : 0));
    };
    // In visual order.
    if (items_.has_bidi) {
        std::vector<std::uint8_t> levels;
        levels.reserve(span.end - span.start);
        for (unsigned i = span.start; i < span.end; ++i)
            levels.push_back(i < visible_end ? shaped_[i].level : static_cast<std::uint8_t>(rtl ? 1 : 0));
        for (unsigned o : visual_order(levels))
            pen = place(shaped_[span.start + o], pen);
    } else {
        // The same as place() over the line, with the calls (a run's first font record, a longer glyph
        // list) out of the walk, which stops at a run without its font record yet.
        if (out_.glyphs.capacity() - out_.glyphs.size() < span.end - span.start)
            out_.glyphs.reserve(out_.glyphs.size() + (span.end - span.start));
        PlainWalk walk{pen, span.start, font_run, run_font};
        for (;;) {
            place_plain(shaped_.data(), span.end, run_fonts_.data(), baseline, extra, walk, out_.glyphs);
            if (walk.i == span.end) break;
            const unsigned run = shaped_[walk.i].run;
            run_fonts_[run] = run_font_record(run);
        }
    }

    LayoutLine laid;
    laid.glyph_start = glyph_start;
    laid.glyph_end = static_cast<unsigned>(out_.glyphs.size());
    laid.char_start = first_char;
    laid.char_end =
        span.end > span.start ? std::max(first_char, shaped_[span.end - 1].cluster_end) : first_char;
    laid.top = y_;
    laid.height = m.line_height;
    laid.baseline = baseline;
    laid.width = shape.width();
    laid.hard_break = span.hard;
    laid.ends_with_newline = ends_with_newline;
    laid.rtl = rtl;
    out_.lines.push_back(laid);
    y_ += m.line_height;
    previous_ = span;
    ++placed_;
    return true;
}

const GlyphFont* LinePlacer::run_font_record(unsigned run) {
    const TextRun& r = items_.runs[run];
    return layout_font(out_, r.face, r.coords, sizes_[r.style]);
}

double LinePlacer::finish() {
    out_.width = 0;
    for (const LayoutLine& l : out_.lines)
        out_.width = std::max(out_.width, l.width);
    out_.height = out_.lines.empty() ? 0 : std::max(0.0, out_.lines.back().top + out_.lines.back().height);
    return first_cap_height_;
}

std::optional<double> place_simple_lines(const model::TextData& text, const Itemisation& items,
                                         const std::vector<ShapedItem>& shaped,
                                         const ParagraphSettings& settings, TextLayout& out) {
    if (shaped.empty() || items.has_bidi || items.styles.size() != 1 || items.faces.size() != 1 ||
        settings.paragraphs.size() != 1 || settings.paragraphs[0].list != model::ListStyle::none ||
        settings.hang_start || settings.hang_end || settings.align == model::TextAlignH::justified ||
        (text.max_lines != 0 && text.auto_resize == model::TextAutoResize::truncate))
        return std::nullopt;
    for (const TextRun& run : items.runs)
        if (run.newline) return std::nullopt;

    // The metrics shape_line takes for every line: the one style's, and zero.
    const LineMetrics style = style_metrics(items, 0);
    LineMetrics m;
    m.ascent = std::max(m.ascent, style.ascent);
    m.descent = std::max(m.descent, style.descent);
    m.line_height = std::max(m.line_height, style.line_height);
    m.cap_height = std::max(m.cap_height, style.cap_height);
    const double half_leading = (m.line_height - (m.ascent + m.descent)) / 2;
    const double size = effective_font_size(items.styles[0]);
    std::vector<const GlyphFont*> run_fonts(items.runs.size(), nullptr);
    out.glyphs.reserve(out.glyphs.size() + shaped.size());

    const ShapedItem* const at = shaped.data();
    const auto count = static_cast<unsigned>(shaped.size());
    bool first_line = true;
    double y = 0;
    unsigned start = 0;
    OneWalk walk{};
    walk.font_run = UINT_MAX;
    for (;;) {
        // The same terms as cut_lines and LinePlacer::line for a line without hanging punctuation.
        const double indent = line_indent(settings, 0, first_line, false);
        const double hang_start = 0, hang_end = 0;
        const double room = settings.width - indent + hang_start;
        const OneLine line{start, room + 0.0 + 0.000001, y + m.ascent + half_leading, settings.wrap};
        const std::size_t glyph_start = out.glyphs.size();
        walk.r = start;
        walk.sum = 0;
        walk.opportunity = -1;
        walk.previous = kLineStartClass;
        walk.pen = indent - hang_start;
        walk.line = {0, start};
        walk.cut = false;
        for (;;) {
            walk_items(at, count, line, run_fonts.data(), walk, out.glyphs);
            if (walk.cut || walk.r == count) break;
            const unsigned run = at[walk.r].run;  // a run's first glyph: its font record first
            run_fonts[run] = layout_font(out, items.runs[run].face, items.runs[run].coords, size);
        }
        unsigned end = count;
        OneMark mark = walk.line;
        if (walk.cut) {
            end = walk.r;
            if (walk.opportunity >= static_cast<long>(start)) {
                end = static_cast<unsigned>(walk.opportunity) + 1;
                mark = walk.at_opportunity;
                // The glyphs placed past the opportunity go; the next line places them again.
                std::size_t placed = 0;
                for (unsigned i = end; i < walk.r; ++i)
                    placed += at[i].glyph_id != 0 || at[i].cls != BreakClass::Space ? 1 : 0;
                out.glyphs.resize(out.glyphs.size() - placed);
            }
        }
        LayoutLine laid;
        laid.glyph_start = static_cast<unsigned>(glyph_start);
        laid.glyph_end = static_cast<unsigned>(out.glyphs.size());
        laid.char_start = at[start].cluster_start;
        laid.char_end = std::max(laid.char_start, at[end - 1].cluster_end);
        laid.top = y;
        laid.height = m.line_height;
        laid.baseline = line.baseline;
        const double visible_width =
            mark.visible_end > start ? mark.visible_sum - at[mark.visible_end - 1].spacing : 0;
        laid.width = visible_width + indent - hang_start - hang_end;
        laid.hard_break = !walk.cut;
        out.lines.push_back(laid);
        y += m.line_height;
        if (!walk.cut) break;
        first_line = false;
        start = end;
    }
    out.width = 0;
    for (const LayoutLine& l : out.lines)
        out.width = std::max(out.width, l.width);
    out.height = std::max(0.0, out.lines.back().top + out.lines.back().height);
    return m.cap_height;
}

double place_lines(const model::TextData& text, const Itemisation& items,
                   const std::vector<ShapedItem>& shaped, const ParagraphSettings& settings,
                   const std::vector<LineSpan>& spans, TextLayout& out) {
    LinePlacer placer(text, items, shaped, settings, out, spans.size());
    for (const LineSpan& span : spans)
        if (!placer.line(span)) break;
    return placer.finish();
}

}  // namespace brendosta::text
