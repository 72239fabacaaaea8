/*
 * Turns an SVG text node into text layers where the model can hold it, and into glyph outlines
 * otherwise. A lone chunk on a path becomes a text layer carrying that path; rotated, vertical and
 * other path text becomes a group of paths; straight text becomes one layer per block of evenly
 * spaced lines. Chunks go through SpanRun and TextLine into model::TextData, which the layout
 * driver shapes, and the measured widths move a pen that places chunks without a position of their
 * own. The context's family list has to be filled before spans become styles, because the style
 * lookup reads it without filling it.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "geom/affine.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/document.h"
#include "model/node.h"
#include "model/style_runs.h"
#include "svg/import_layers.h"
#include "text/font_queries.h"
#include "text/glyph_outlines.h"
#include "text/layout_driver.h"

namespace brendosta::svg {

namespace {

// Changes A to Z and nothing else, so multi-byte UTF-8 passes through untouched and the locale
// plays no part.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The result is a view into `s` and lives no longer than the string behind it; a blank string
// gives an empty view.
std::string_view trim_space(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Runs once per context: the flag goes up before the loop, so an empty list isn't asked for again.
// Names are stored through base::to_lower, and lookups have to fold theirs the same way.
void list_installed(SvgImportContext& ctx) {
    if (ctx.families_listed) return;
    ctx.families_listed = true;
    for (const std::string& f : text::list_font_families())
        ctx.installed_families.insert(base::to_lower(f));
}

// The share of a line's width that lies before its anchor point; the rest is how far the pen moves
// on. With x 100, width 80 and a middle anchor, the line starts at 60 and the pen ends at 140.
double anchor_factor(TextAnchor a) {
    return a == TextAnchor::middle ? 0.5 : a == TextAnchor::end ? 1 : 0;
}

// Counts the bytes that don't have the form 10xxxxxx, which in UTF-8 is one per character: a
// two-byte letter counts once.
std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A byte offset to characters: on a boundary, the characters before it; inside a character or past the
// end, the whole count.
std::uint64_t char_offset(std::string_view text, std::size_t byte) {
    if (byte == 0) return 0;
    if (byte > text.size()) return char_count(text);
    // For a one-byte letter followed by a two-byte one, byte 1 gives 1, byte 2 falls inside the
    // second letter and gives the whole count of 2, and byte 3 is the end and also gives 2.
    if (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80)
        return char_count(text);
    return char_count(text.substr(0, byte));
}

// A span with its half-open range in characters, counted from the start of its chunk. `span`
// points into the chunk, so the TextNode has to outlive the run.
struct SpanRun {
    const TextSpan* span = nullptr;
    std::uint64_t start = 0, end = 0;
    model::TextStyle style;
};

// One chunk laid out as a line: `x` is its anchor point and `y` its baseline, both in the node's
// own units, before any scale is applied.
struct TextLine {
    std::string text;
    std::vector<SpanRun> runs;
    double x = 0, y = 0;
    TextAnchor anchor = TextAnchor::start;
};

// Gives one run per span in the same order, empty spans included; create_text_layer counts on that
// to match fills to runs by index.
std::vector<SpanRun> chunk_span_runs(const TextChunk& chunk, double scale,
                                     const std::unordered_set<std::string>& installed) {
    std::vector<SpanRun> out;
    out.reserve(chunk.spans.size());
    for (const TextSpan& s : chunk.spans)
        out.push_back(SpanRun{&s, char_offset(chunk.text, s.start), char_offset(chunk.text, s.end),
                              span_text_style(s, scale, installed)});
    return out;
}

// Joins the lines with newlines and shifts their runs to match. The base style is that of the
// first run, or the default when there is none.
model::TextData text_data_from_lines(const std::vector<TextLine>& lines, double scale) {
    model::TextData data;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) data.characters += '\n';
        data.characters += lines[i].text;
    }
    data.style =
        !lines.empty() && !lines[0].runs.empty() ? lines[0].runs[0].style : model::default_text_style();
    // Only the first gap is measured, so the caller has to pass evenly spaced lines. Baselines at
    // 20 and 44 with a scale of 2 give a line height of 48.
    if (lines.size() >= 2)
        data.style.line_height = model::LineHeightPixels{(lines[1].y - lines[0].y) * scale};
    std::uint64_t before = 0;
    for (const TextLine& line : lines) {
        for (const SpanRun& r : line.runs) {
            model::StyleRun run{r.start + before, r.end + before, r.style};
            // A span's style knows nothing of line spacing, so the common height is put into each
            // run here.
            run.style.line_height = data.style.line_height;
            data.runs.push_back(std::move(run));
        }
        // The extra one is the newline, which belongs to no run: after a first line of two
        // characters, the runs of the second start at 3.
        before += char_count(line.text) + 1;
    }
    return data;
}

model::TextAlignH align_of(TextAnchor a) {
    return a == TextAnchor::middle ? model::TextAlignH::center
           : a == TextAnchor::end  ? model::TextAlignH::right
                                   : model::TextAlignH::left;
}

bool paints_equal(const std::vector<model::Paint>& a, const std::vector<model::Paint>& b) {
    return a == b;
}

// Builds one text layer from lines whose runs are still in step with `data.runs`. `m` takes the
// text's own coordinates to the parent's space, `layer_transform` takes the layer's box there, and
// `scale` is the part of `m` already worked into the font sizes.
void create_text_layer(SvgImportContext& ctx, const std::string& id, const std::vector<TextLine>& lines,
                       model::TextData data, const geom::Affine& layer_transform, double width, double height,
                       const geom::Affine& base, const geom::Affine& m, double scale, model::NodeId parent) {
    // Same order as `data.runs`, so index i means the same run in `spans`, `fills` and `data.runs`
    // until the runs are normalized.
    std::vector<const TextSpan*> spans;
    for (const TextLine& l : lines)
        for (const SpanRun& r : l.runs)
            spans.push_back(r.span);
    // This also returns when there are no spans at all, so spans[0], fills[0] and lines[0] exist
    // from here on.
    if (std::none_of(spans.begin(), spans.end(), [](const TextSpan* s) { return s->visible; })) return;
    // For a paint of the text itself: the transform leads from text coordinates into the layer's
    // box, and the bounding box is the layer's box taken back into text coordinates.
    const PaintPlacement own{
        layer_transform.inverse() * m, width, height,
        geom::transform_rect_bounds({0, 0, width, height}, m.inverse() * layer_transform)};
    // A context paint's server is placed in the space of the element it came from, over that one's box.
    auto placement = [&](const Paint& p) {
        if (!p.space) return own;
        return PaintPlacement{layer_transform.inverse() * base * p.space->transform, width, height,
                              p.space->bbox};
    };
    std::vector<std::vector<model::Paint>> fills;
    fills.reserve(spans.size());
    for (const TextSpan* s : spans) {
        std::vector<model::Paint> list;
        // An invisible span keeps its characters and gets an empty list, so it takes up its room
        // in the line and paints nothing.
        if (s->visible && s->fill)
            if (auto p = import_paint(ctx, s->fill->paint, s->fill->paint.opacity, placement(s->fill->paint)))
                list.push_back(std::move(*p));
        fills.push_back(std::move(list));
    }
    // Runs painted like the first one get no fills of their own, since that list becomes the
    // layer's fills below.
    for (std::size_t i = 0; i < data.runs.size() && i < fills.size(); ++i)
        if (!paints_equal(fills[i], fills[0])) data.runs[i].style.fills = fills[i];
    // This has to wait until the fills are in: normalizing can change the list of runs, and the
    // indices would no longer match `spans`.
    model::normalize_style_runs(data);

    std::string name = id.empty() ? std::string() : layer_name_from_id(id, "Text");
    if (id.empty()) {
        // Cut after decoding, so that the limit of 64 counts code points and can't split one in
        // the middle.
        std::u32string first = base::decode_utf8(lines[0].text);
        if (first.size() > 64) first.resize(64);
        name = base::encode_utf8(first);
    }
    model::Node layer = model::new_node(0, model::Text{}, std::move(name), width, height);
    layer.id = model::take_new_id(*ctx.document);
    auto& text = std::get<model::Text>(layer.kind);
    *text = std::move(data);
    layer.transform = layer_transform;
    layer.fills = fills[0];
    // The layer has one stroke, and it comes from the first span. If its paint can't be imported,
    // the list of strokes stays empty while the stroke's width and style are still set.
    const TextSpan* first = spans[0];
    if (first->stroke) {
        layer.strokes.clear();
        if (auto p = import_paint(ctx, first->stroke->paint, first->stroke->paint.opacity,
                                  placement(first->stroke->paint)))
            layer.strokes.push_back(std::move(*p));
        *layer.stroke = import_stroke(*first->stroke, scale);
        // A stroke painted under the fill shows only its outer half.
        if (first->stroke_first && first->fill) {
            // A centred stroke of 4 reaches 2 beyond the outline, so a stroke of 2 placed outside
            // shows the same band.
            layer.stroke->align = model::StrokeAlign::outside;
            layer.stroke->weight /= 2;
        }
    }
    add_imported_layer(ctx, std::move(layer), parent);
}

// The shortest text that reads back as the same double, without exponent.
std::string number_text(double v) {
    // Negative zero compares equal as well and loses its sign here.
    if (v == 0) return "0";
    std::string out = fmt::format("{}", v);
    if (out.find_first_of("eE") == std::string::npos) return out;
    // Very small or large values get here, as they are printed with an exponent: 1e-7 fails to
    // read back until seven decimals give 0.0000001. The smallest double is about 4.9e-324, which
    // 340 decimals can express.
    for (int digits = 1; digits <= 340; ++digits) {
        std::string t = fmt::format("{:.{}f}", v, digits);
        if (std::strtod(t.c_str(), nullptr) == v) {
            // There is at least one decimal, so the point stops this loop and the zeros of the
            // whole part survive: 100.0 would become 100, not 1.
            while (t.back() == '0')
                t.pop_back();
            if (t.back() == '.') t.pop_back();
            return t;
        }
    }
    return fmt::format("{:f}", v);
}

// Writes SVG path data with absolute commands, for example "M 0,0 L 10,5 Z". An empty path gives
// an empty string.
std::string path_text(const geom::Path& p) {
    std::string out;
    auto point = [&](geom::Point q) {
        out += ' ';
        out += number_text(q.x);
        out += ',';
        out += number_text(q.y);
    };
    for (const geom::PathEl& el : p.els) {
        if (!out.empty()) out += ' ';
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            out += 'M';
            point(m->p);
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            out += 'L';
            point(l->p);
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            out += 'Q';
            point(q->c);
            point(q->p);
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            out += 'C';
            point(c->c1);
            point(c->c2);
            point(c->p);
        } else {
            out += 'Z';
        }
    }
    return out;
}

// The length of the first subpath; none when there is none.
std::optional<double> first_subpath_length(const geom::Path& p) {
    // Being set also marks that a MoveTo was seen: the next MoveTo ends the subpath, and a path
    // that starts with anything else has no length. A MoveTo on its own gives 0 rather than none,
    // so callers test for a tiny length too.
    std::optional<double> length;
    geom::Point start, at;
    for (const geom::PathEl& el : p.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            if (length) break;
            start = at = m->p;
            length = 0;
        } else if (!length) {
            return std::nullopt;
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            *length += geom::arc_length(geom::Line{at, l->p});
            at = l->p;
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            *length += geom::arc_length(geom::QuadBez{at, q->c, q->p});
            at = q->p;
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            *length += geom::arc_length(geom::CubicBez{at, c->c1, c->c2, c->p});
            at = c->p;
        } else {
            *length += geom::arc_length(geom::Line{at, start});
            // Segments that follow a close without a new MoveTo go on from the start point and
            // still count.
            at = start;
        }
    }
    return length;
}

bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// `runs` must not be empty. A cluster outside every range gets the first span, and where ranges
// overlap the last one wins.
const TextSpan* span_at(const std::vector<SpanRun>& runs, unsigned cluster) {
    const TextSpan* span = runs[0].span;
    for (const SpanRun& r : runs)
        if (cluster >= r.start && cluster < r.end) span = r.span;
    return span;
}

// The outline is in the text's own coordinates and the path carries node.transform, so whoever
// imports or measures it must not apply that transform again. An outline without a box gets empty
// bounds.
void add_glyph_path(Group& g, const TextNode& node, geom::Path outline, const TextSpan* span) {
    PathNode p;
    p.transform = node.transform;
    p.data = std::move(outline);
    p.fill = span->fill;
    p.stroke = span->stroke;
    p.stroke_first = span->stroke_first;
    p.visible = span->visible;
    p.bounds = geom::bounding_box(p.data).value_or(geom::Rect{});
    g.children.push_back(Node{std::move(p)});
}

// Whether a character stands upright in vertical text when its span leaves it to the character:
// ideographs, kana, Hangul and other characters that East Asian text sets upright.
bool upright_by_character(char32_t c) {
    auto vo = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_VERTICAL_ORIENTATION);
    return vo == U_VO_UPRIGHT || vo == U_VO_TRANSFORMED_UPRIGHT;
}

// Where a following chunk without its own x or y starts; text_outline_group carries it from chunk
// to chunk.
struct VerticalPen {
    double x = 0, y = 0;
};

// One chunk of vertical text as glyph outlines: the chunk is shaped as a horizontal line, then its glyphs
// go down a column centred on the chunk's x. Upright glyphs take an em box each (ascent plus descent, and
// the letter spacing) and stand centred in it; turned glyphs keep their horizontal advances along the
// column, the middle of their em box on its centre line. An upward column runs from the chunk's y up, its
// glyphs all turned counter-clockwise. `dx` and `dy` move the pen at every character.
void vertical_chunk_outlines(Group& g, const TextNode& node, const TextChunk& chunk,
                             const std::vector<SpanRun>& runs, std::size_t chunk_first, VerticalPen& pen) {
    std::vector<TextLine> lines{TextLine{chunk.text, runs, 0, 0, chunk.anchor}};
    auto layout = text::shape_and_break_lines(text_data_from_lines(lines, 1), false, 0, false, 0);
    std::u32string chars = base::decode_utf8(chunk.text);
    // The pen's shift by dx and dy up to and including each character.
    std::vector<geom::Point> shift(chars.size() + 1);
    // The lists run over the whole node, hence the index from `chunk_first`; missing or non-finite
    // entries count as 0. The sums accumulate: dx of 5, 0 and 3 shift the characters by 5, 5 and
    // 8.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::size_t at = chunk_first + i;
        double dx = at < node.dx.size() ? node.dx[at] : 0;
        double dy = at < node.dy.size() ? node.dy[at] : 0;
        geom::Point before = i ? shift[i - 1] : geom::Point{0, 0};
        shift[i] = {before.x + (std::isfinite(dx) ? dx : 0), before.y + (std::isfinite(dy) ? dy : 0)};
    }
    // One more entry holds the total shift, for the pen at the end and for a cluster index past
    // the last character.
    shift[chars.size()] = chars.empty() ? geom::Point{0, 0} : shift[chars.size() - 1];
    double x0 = chunk.x.value_or(pen.x);
    double y0 = chunk.y.value_or(pen.y);

    // Glyphs wait here because the anchor's shift depends on the length of the whole column, which
    // is known after the last glyph.
    struct Placed {
        geom::Path outline;
        geom::Affine m;
        geom::Point origin;  // on the column, where the glyph's advance starts
        const TextSpan* span;
        unsigned cluster;
    };
    std::vector<Placed> placed;
    double along = 0;  // the column's length so far
    // A run of turned glyphs keeps the horizontal layout's spacing; an upright cluster shares one box.
    bool in_turned_run = false;
    double run_along = 0, run_x = 0;
    std::optional<unsigned> box_cluster;
    double box_along = 0, box_x = 0, box_width = 0;
    for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
        const text::LayoutGlyph& glyph = layout.glyphs[k];
        unsigned cluster = glyph.cluster_start;
        const TextSpan* span = span_at(runs, cluster);
        int turn = span->vertical_turn;
        // A negative turn leaves the choice to the character; an index past the text counts as
        // turned.
        if (turn < 0) turn = cluster < chars.size() && upright_by_character(chars[cluster]) ? 0 : 90;
        const text::FontFace* face = glyph.face();
        double ascent = 0.8 * glyph.font_size(), descent = 0.2 * glyph.font_size();
        if (face != nullptr && face->units_per_em > 0 && face->ascent + face->descent > 0) {
            double per_unit = glyph.font_size() / face->units_per_em;
            ascent = face->ascent * per_unit;
            descent = face->descent * per_unit;
        }
        // Takes the glyph's layout position back to the origin, so that the turns below pivot on
        // the glyph's own start on the baseline.
        geom::Affine local = geom::Affine::translate(-glyph.x, -glyph.y);
        geom::Affine m;
        geom::Point origin;
        if (turn == 90 || turn == 270) {
            box_cluster.reset();
            if (!in_turned_run) {
                in_turned_run = true;
                run_along = along;
                run_x = glyph.x;
            }
            // Kerning and spacing of the horizontal line are kept this way: a run that began at 30
            // on the column and 12 in the layout puts a glyph at layout x 20 at 38.
            double at = run_along + (glyph.x - run_x);
            // With y pointing down this is negative for usual fonts: ascent 12.8 and descent 3.2
            // give -4.8, and moving the glyph by 4.8 before the turn puts the middle of its em box
            // on the centre line.
            double middle = (descent - ascent) / 2;  // the em box's middle, below the baseline
            origin = {0, node.upward ? -at : at};
            // A clockwise quarter turn lets the advance run down the column, so the glyph starts
            // at `at`. Turned the other way in a downward column, its advance runs up, so it
            // starts at the far end and comes back to `at`.
            if (node.upward)
                m = geom::Affine::translate(0, -at) * geom::Affine::rotate(3 * std::numbers::pi / 2);
            else if (turn == 90)
                m = geom::Affine::translate(0, at) * geom::Affine::rotate(std::numbers::pi / 2);
            else
                m = geom::Affine::translate(0, at + glyph.advance) *
                    geom::Affine::rotate(3 * std::numbers::pi / 2);
            m = m * geom::Affine::translate(0, -middle) * local;
            // The maximum keeps a glyph that steps back in the layout from shortening the column.
            along = std::max(along, at + glyph.advance);
        } else {
            in_turned_run = false;
            // The first glyph of a cluster opens the box and moves the column on; the others, such
            // as marks on a base letter, are placed in that same box.
            if (box_cluster != cluster) {
                box_cluster = cluster;
                box_along = along;
                box_x = glyph.x;
                box_width = 0;
                for (std::size_t j = k; j < layout.glyphs.size() && layout.glyphs[j].cluster_start == cluster;
                     ++j)
                    box_width += layout.glyphs[j].advance;
                double spacing = std::isfinite(span->letter_spacing) ? span->letter_spacing : 0;
                // At ascent 12.8, descent 3.2 and spacing 2 a box takes 18. Strongly negative
                // spacing stops at 0, so the column doesn't run backwards.
                along += std::max(ascent + descent + spacing, 0.0);
            }
            origin = {0, box_along};
            // Centres the cluster by its summed advances, a width of 16 starting at -8, and puts
            // the baseline one ascent below the top of the box.
            m = geom::Affine::translate(glyph.x - box_x - box_width / 2, box_along + ascent) * local;
            if (turn == 180) {
                // Turning about the middle of the box keeps the glyph in its own place on the
                // column.
                geom::Point c{0, box_along + (ascent + descent) / 2};
                m = geom::Affine::translate(c.x, c.y) * geom::Affine::rotate(std::numbers::pi) *
                    geom::Affine::translate(-c.x, -c.y) * m;
            }
        }
        geom::Path outline = text::glyph_outline_path(glyph, glyph.glyph_id, layout.transform_of(k));
        // Spaces end here; their length is already in `along`, so the gap remains.
        if (outline.empty()) continue;
        placed.push_back(Placed{std::move(outline), m, origin, span, cluster});
    }
    // How far the column moves back from the anchor point: a downward column of 100 with an end
    // anchor at y 200 starts at 100. Upward the sign flips, and the column moves down instead.
    double lead = anchor_factor(chunk.anchor) * (node.upward ? -along : along);
    for (Placed& p : placed) {
        geom::Point d = shift[std::min<std::size_t>(p.cluster, chars.size())];
        geom::Affine to_column = geom::Affine::translate(x0 + d.x, y0 + d.y - lead);
        geom::Affine m = to_column * p.m;
        std::size_t at = chunk_first + p.cluster;
        // The character's own rotation comes on top of the vertical turn, about the point on the
        // column where its advance starts.
        double turn = at < node.rotate.size() ? node.rotate[at] : 0;
        if (turn != 0 && std::isfinite(turn)) {
            geom::Point o = to_column.apply(p.origin);
            m = geom::Affine::translate(o.x, o.y) * geom::Affine::rotate(turn * std::numbers::pi / 180) *
                geom::Affine::translate(-o.x, -o.y) * m;
        }
        add_glyph_path(g, node, geom::transformed(p.outline, m), p.span);
    }
    // The pen lands at the far end of the column with the dx and dy of all its characters added,
    // ready for a chunk without a position.
    pen.x = x0 + shift[chars.size()].x;
    pen.y = y0 + shift[chars.size()].y + (node.upward ? -along : along) * (1 - anchor_factor(chunk.anchor));
}

}  // namespace

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
Group text_outline_group(SvgImportContext& ctx, const TextNode& node, std::vector<geom::Rect>* cells) {
    // `installed_families` has to be listed by the caller. `cells`, if given, gets a box for every
    // glyph with an outline in horizontal and path chunks, in coordinates before node.transform;
    // vertical chunks add none.
    Group g;
    g.transform = node.transform;
    g.id = node.id;
    double pen_x = 0, pen_y = 0;
    std::size_t first = 0;
    for (const TextChunk& chunk : node.chunks) {
        std::size_t chunk_first = first;
        // Counted before any `continue`, so that dx, dy and rotate stay in step with the
        // characters when a chunk is skipped.
        first += char_count(chunk.text);
        auto runs = chunk_span_runs(chunk, 1, ctx.installed_families);
        if (runs.empty()) continue;
        // A chunk on a path takes the route below even in vertical text.
        if (node.vertical && !chunk.path) {
            VerticalPen pen{pen_x, pen_y};
            vertical_chunk_outlines(g, node, chunk, runs, chunk_first, pen);
            pen_x = pen.x;
            pen_y = pen.y;
            continue;
        }
        double dx = chunk_first < node.dx.size() ? node.dx[chunk_first] : 0;
        double dy = chunk_first < node.dy.size() ? node.dy[chunk_first] : 0;
        double x = chunk.x.value_or(pen_x) + dx;
        pen_y = chunk.y.value_or(pen_y) + dy;
        std::vector<TextLine> lines{TextLine{chunk.text, runs, x, pen_y, chunk.anchor}};
        model::TextData data = text_data_from_lines(lines, 1);
        std::optional<double> path_length;
        if (chunk.path) {
            path_length = first_subpath_length(*chunk.path);
            // The offset is divided by this length, so a path without any can't carry text and its
            // chunk is skipped.
            if (!path_length || *path_length <= 1e-9) continue;
            // The model wants the start as a share of the length: an offset of 50 on a path of 200
            // becomes 0.25.
            data.path = model::TextPath{
                path_text(*chunk.path),
                chunk.offset_is_fraction ? chunk.start_offset : chunk.start_offset / *path_length, false};
        }
        auto layout = text::shape_and_break_lines(data, false, 0, false, 0);
        double left = x - anchor_factor(chunk.anchor) * layout.width;
        double b0 = layout.lines.empty() ? 0 : layout.lines[0].baseline;
        // Layout on a path already yields positions in the path's coordinates. A straight line is
        // moved so that its first baseline falls on the pen's y.
        geom::Affine place = chunk.path ? geom::Affine{} : geom::Affine::translate(left, pen_y - b0);
        pen_x = x + layout.width * (1 - anchor_factor(chunk.anchor));
        for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
            const text::LayoutGlyph& glyph = layout.glyphs[k];
            const geom::Affine& transform = layout.transform_of(k);
            geom::Path outline = text::glyph_outline_path(glyph, glyph.glyph_id, transform);
            if (outline.empty()) continue;
            std::size_t at = chunk_first + glyph.cluster_start;
            double turn = at < node.rotate.size() ? node.rotate[at] : 0;
            geom::Affine m = place;
            if (turn != 0 && std::isfinite(turn)) {
                // The pivot is the glyph's start on the baseline after the layout's transform,
                // which on a path also carries it along the curve.
                geom::Point o = transform.apply(geom::Point{glyph.x, glyph.y});
                m = m * geom::Affine::translate(o.x, o.y) *
                    geom::Affine::rotate(turn * std::numbers::pi / 180) * geom::Affine::translate(-o.x, -o.y);
            }
            add_glyph_path(g, node, geom::transformed(outline, m), span_at(runs, glyph.cluster_start));
            if (cells) {
                // The glyph's cell: its advance across, the face's ascent and descent about the baseline.
                const text::FontFace* face = glyph.face();
                double ascent = 0.8 * glyph.font_size(), descent = 0.2 * glyph.font_size();
                if (face != nullptr && face->units_per_em > 0 && face->ascent + face->descent > 0) {
                    ascent = face->ascent * glyph.font_size() / face->units_per_em;
                    descent = face->descent * glyph.font_size() / face->units_per_em;
                }
                // The same transforms as for the outline; a rotated glyph therefore gets the
                // upright box around its turned cell.
                cells->push_back(geom::transform_rect_bounds(
                    {glyph.x, glyph.y - ascent, glyph.x + glyph.advance, glyph.y + descent}, m * transform));
            }
        }
    }
    return g;
}
PELTO_GCC12_END

std::optional<geom::Rect> text_outline_bounds(SvgImportContext& ctx, const TextNode& node,
                                              const geom::Affine& to_user) {
    list_installed(ctx);
    std::optional<geom::Rect> out;
    std::vector<geom::Rect> cells;
    const Group outlines = text_outline_group(ctx, node, &cells);
    // Glyph cells where the text is laid straight; the outlines' box otherwise.
    const bool straight =
        !node.vertical && std::none_of(node.chunks.begin(), node.chunks.end(),
                                       [](const TextChunk& c) { return c.path != nullptr; });
    // Cells make the box depend on advances and font metrics rather than on letter shapes, so "a"
    // and "g" in one font are equally tall. With no cells the outlines are empty too, and the
    // result is none.
    if (straight && !cells.empty()) {
        for (const geom::Rect& c : cells) {
            geom::Rect b = geom::transform_rect_bounds(c, to_user * node.transform);
            out = out ? out->union_with(b) : b;
        }
        return out;
    }
    for (const Node& child : outlines.children)
        if (const auto* p = std::get_if<PathNode>(&child.value))
            if (auto b = geom::bounding_box(geom::transformed(p->data, to_user * p->transform)))
                out = out ? out->union_with(*b) : *b;
    return out;
}

// Candidates come in order of preference; none means that the name isn't a generic keyword handled
// here. The comparison takes the name as it is, so trim it first.
std::optional<std::vector<std::string_view>> generic_family_candidates(std::string_view family) {
    std::string f = ascii_lower(family);
    if (f == "sans-serif" || f == "system-ui" || f == "cursive" || f == "fantasy")
        return std::vector<std::string_view>{"Inter",  "Helvetica", "Arial",       "Segoe UI",
                                             "Roboto", "Noto Sans", "DejaVu Sans", "Liberation Sans"};
    if (f == "serif")
        return std::vector<std::string_view>{"Times New Roman", "Times",        "Georgia",
                                             "Noto Serif",      "DejaVu Serif", "Liberation Serif"};
    if (f == "monospace")
        return std::vector<std::string_view>{"Menlo",          "Consolas",         "Courier New",
                                             "Noto Sans Mono", "DejaVu Sans Mono", "Liberation Mono"};
    return std::nullopt;
}

std::string font_style_name(int weight, bool italic) {
    static constexpr std::string_view kNames[] = {"Thin",       "Thin",   "Extra Light", "Light",
                                                  "Regular",    "Medium", "Semi Bold",   "Bold",
                                                  "Extra Bold", "Black"};
    // Rounds to the nearest hundred: 349 gives 3, Light, and 350 gives 4, Regular. "Thin" is
    // listed twice because 0 and 1 share it, and anything past 900 stays Black.
    int n = std::clamp((weight + 50) / 100, 0, 9);
    if (!italic) return std::string(kNames[n]);
    // The regular weight drops its name when italic, while the others put theirs in front, as in
    // "Bold Italic".
    if (n == 4) return "Italic";
    return std::string(kNames[n]) + " Italic";
}

model::TextStyle span_text_style(const TextSpan& span, double scale,
                                 const std::unordered_set<std::string>& installed) {
    model::TextStyle style = model::default_text_style();
    std::optional<std::string> family;
    // First pass: the span's families in order, the first installed one wins. A generic keyword
    // stands for its candidates, and if none of them is installed the search moves on to the next
    // family.
    for (const std::string& f : span.families) {
        std::string_view name = trim_space(f);
        if (auto list = generic_family_candidates(name)) {
            for (std::string_view c : *list)
                if (installed.contains(base::to_lower(c))) {
                    family = std::string(c);
                    break;
                }
        } else if (!name.empty() && installed.contains(base::to_lower(name))) {
            family = std::string(name);
        }
        if (family) break;
    }
    // Nothing is installed: the first family with a real name is kept although it can't be found.
    // A list of generic keywords alone leaves the default style's family.
    if (!family)
        for (const std::string& f : span.families) {
            std::string_view name = trim_space(f);
            if (!name.empty() && !generic_family_candidates(name)) {
                family = std::string(name);
                break;
            }
        }
    if (family) style.font_family = std::move(*family);
    style.font_style = font_style_name(span.weight, span.italic);
    style.font_size = span.font_size * scale;
    double ls = span.letter_spacing * scale;
    if (ls == 0)
        style.letter_spacing = model::LetterSpacingPercent{0};
    else
        style.letter_spacing = model::LetterSpacingPixels{ls};
    // The style holds one decoration, so underline wins where a span has both.
    style.decoration = span.underline      ? model::TextDecoration::underline
                       : span.line_through ? model::TextDecoration::strikethrough
                                           : model::TextDecoration::none;
    style.text_case = span.small_caps ? model::TextCase::smallCaps : model::TextCase::original;
    return style;
}

// `base` leads from the space that node.transform maps into to the parent's space. The most
// editable form is tried first, and each route returns once it has made its layers.
void import_svg_text(SvgImportContext& ctx, const TextNode& node, model::NodeId parent,
                     const geom::Affine& base, std::uint64_t depth) {
    geom::Affine m = base * node.transform;
    if (!finite_affine(m)) return;
    bool rotated = std::any_of(node.rotate.begin(), node.rotate.end(), [](float r) { return r != 0; });
    bool on_path =
        std::any_of(node.chunks.begin(), node.chunks.end(), [](const TextChunk& c) { return c.path; });
    // A single chunk on a path fits the model's text path; several chunks, or rotated glyphs,
    // don't and go to outlines below.
    bool one_on_path = node.chunks.size() == 1 && node.chunks[0].path;
    if (!rotated && !node.vertical && one_on_path) {
        const TextChunk& chunk = node.chunks[0];
        auto box = geom::bounding_box(*chunk.path);
        auto length = first_subpath_length(*chunk.path);
        if (box && length && *length > 1e-9) {
            list_installed(ctx);
            TextLine line{chunk.text, chunk_span_runs(chunk, 1, ctx.installed_families), 0, 0, chunk.anchor};
            if (line.runs.empty()) return;
            std::vector<TextLine> lines{std::move(line)};
            model::TextData data = text_data_from_lines(lines, 1);
            data.align_h = align_of(chunk.anchor);
            // As in the outlines, a share of the path's length, whichever way the file gave it.
            double start = chunk.offset_is_fraction ? chunk.start_offset : chunk.start_offset / *length;
            // The path is stored relative to the corner of its box and the layer's transform moves
            // it back: a path starting at x 30 is stored from 0 and shifted by 30. The box is at
            // least 1 wide and high, which matters for a straight level path with no height.
            data.path = model::TextPath{
                path_text(geom::transformed(*chunk.path, geom::Affine::translate(-box->x0, -box->y0))), start,
                false};
            geom::Affine t = m * geom::Affine::translate(box->x0, box->y0);
            create_text_layer(ctx, node.id, lines, std::move(data), t, std::max(box->width(), 1.0),
                              std::max(box->height(), 1.0), base, m, 1, parent);
            return;
        }
    }
    if (rotated || on_path || node.vertical) {
        add_import_note(ctx, std::string(interface_text(
                                 "text on a path, vertical or with rotated glyphs came in as outlines")));
        list_installed(ctx);
        Group outline = text_outline_group(ctx, node);
        auto group = add_wrapper_group(ctx, parent, layer_name_from_id(node.id, "Text"), true);
        if (!group) return;
        // `base` and not `m`, because every glyph path already carries node.transform.
        import_svg_group(ctx, outline, *group, base, depth + 1);
        finish_import_group(ctx, *group);
        return;
    }
    double q = std::hypot(m.a, m.b), r = std::hypot(m.c, m.d);
    double scale = 1;
    geom::Affine axes = m;
    // When the axes are perpendicular and equally long, the scale moves into the font size: 12
    // under a doubling becomes 24 on unit axes. Rotation and mirroring stay in `axes`. Under skew
    // or uneven scaling the scale stays 1 and the layer keeps the whole transform.
    if (q > 1e-9 && r > 1e-9 && std::abs(m.a * m.c + m.b * m.d) <= 1e-6 * q * r &&
        std::abs(q - r) <= 1e-6 * std::max(q, r)) {
        scale = q;
        axes = {m.a / q, m.b / q, m.c / r, m.d / r, m.e, m.f};
    }
    list_installed(ctx);

    std::vector<TextLine> lines;
    double pen_x = 0, pen_y = 0;
    std::size_t i = 0;
    for (std::size_t k = 0; k < node.chunks.size(); ++k) {
        const TextChunk& chunk = node.chunks[k];
        std::size_t first = i;
        // Advanced before the chunk can be skipped, so that the next one still finds its own dx
        // and dy.
        i += char_count(chunk.text);
        auto runs = chunk_span_runs(chunk, scale, ctx.installed_families);
        if (runs.empty()) continue;
        double dx = first < node.dx.size() ? node.dx[first] : 0;
        double dy = first < node.dy.size() ? node.dy[first] : 0;
        double x = chunk.x.value_or(pen_x) + dx;
        pen_y = chunk.y.value_or(pen_y) + dy;
        TextLine line{chunk.text, std::move(runs), x, pen_y, chunk.anchor};
        // The width is needed only when the next chunk has no x, so shaping is spared otherwise.
        // The layout is in scaled units: a width of 48 at scale 2 moves a start-anchored pen from
        // 10 to 34.
        if (k + 1 < node.chunks.size() && !node.chunks[k + 1].x) {
            auto layout =
                text::shape_and_break_lines(text_data_from_lines({line}, scale), false, 0, false, 0);
            pen_x = x + (layout.width / scale) * (1 - anchor_factor(chunk.anchor));
        }
        lines.push_back(std::move(line));
    }

    std::size_t k = 0;
    while (k < lines.size()) {
        std::size_t end = k + 1;
        double g = end < lines.size() ? lines[end].y - lines[k].y : 0;
        // Lines join one layer while they share anchor, x and first style and keep the first gap,
        // all going down. Baselines at 20, 44, 68 and 100 give a layer of three lines and one of a
        // single line.
        while (end < lines.size() && g > 0 && lines[end].anchor == lines[k].anchor &&
               std::abs(lines[end].x - lines[k].x) < 0.01 &&
               lines[end].runs[0].style == lines[k].runs[0].style &&
               std::abs(lines[end].y - lines[end - 1].y - g) <= 0.01)
            ++end;
        // The lines are moved out, which is fine as the next round starts at `end` and doesn't
        // look back.
        std::vector<TextLine> group(
            std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(k)),
            std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
        model::TextData data = text_data_from_lines(group, scale);
        data.align_h = align_of(group[0].anchor);
        auto layout = text::shape_and_break_lines(data, false, 0, false, 0);
        // Rounded up so the box isn't narrower than its text; `left` uses this same width, which
        // keeps the anchor point exactly on x.
        double width = std::max(std::ceil(layout.width), 1.0);
        double height = std::max(layout.height, 1.0);
        double b0 = layout.lines.empty() ? 0 : layout.lines[0].baseline;
        double left = group[0].x * scale - anchor_factor(group[0].anchor) * width;
        // Puts the first baseline, not the top of the box, on the line's y.
        double top = group[0].y * scale - b0;
        geom::Affine t = axes;
        // `left` and `top` are in scaled units and `axes` has the scale taken out, so together
        // they land where `m` would put the unscaled point.
        t.e = axes.a * left + axes.c * top + axes.e;
        t.f = axes.b * left + axes.d * top + axes.f;
        create_text_layer(ctx, node.id, group, std::move(data), t, width, height, base, m, scale, parent);
        k = end;
    }
}

}  // namespace brendosta::svg
