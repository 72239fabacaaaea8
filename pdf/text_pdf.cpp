// Text layers in PDF: glyph runs in embedded font subsets wherever the paint and the glyph allow,
// filled outlines for the rest (and for decorations), hyperlink areas, inner shadows and strokes.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "base/log.h"
#include "base/unicode.h"
#include "pdf/walk_context.h"
#include "render/outlines.h"
#include "text/glyph_outlines.h"
#include "text/layout_cache.h"

namespace brendosta::pdf {
namespace {

// Draws a text layer in a fixed order: link areas are recorded, each style's fills are painted,
// then the inner shadows are placed, and the strokes come last, on top. For each style, the first
// paint that text can carry is written as glyph runs, so the characters go into the file as text
// once; other paints, and glyphs that can't be embedded, are filled as outlines. A GlyphRun
// gathers glyphs of one line, style, face and size together with their UTF-8 text, and
// draw_glyph_run converts it to the writer's units. Positions stay in layout space until the
// layer's transform is applied.
struct GlyphRun {
    FontRef font;
    double font_size = 0;
    double origin_x = 0, origin_y = 0;
    std::string text;
    struct Glyph {
        double x = 0, y = 0, advance = 0;
        std::uint32_t glyph_id = 0;
        // Byte offsets into the run's text, shared by the glyphs of one cluster.
        std::uint32_t text_start = 0, text_end = 0;
        // The cluster's range in the layer's decoded characters, kept to notice when the next
        // glyph belongs to the same cluster. For "é" as one character this range has length 1,
        // while its byte range has length 2.
        unsigned char_start = 0, char_end = 0;
    };
    std::vector<Glyph> glyphs;
    std::uint32_t face_id = 0;
};

std::optional<FontRef> check_font_embeddable(PdfWalkContext& context, const text::FontFace& face) {
    // Refusals are cached as well, as an empty optional, so a face that can't be embedded is tried
    // and logged only once.
    if (auto it = context.font_cache.find(face.face_id); it != context.font_cache.end()) return it->second;
    std::optional<FontRef> font;
    if (face.data) font = context.writer->font_from_bytes(face.data->bytes, face.index);
    if (!font)
        base::log("brendosta_pdf::text", base::LogLevel::Warn,
                  fmt::format("PDF export: the font {} {} can't be embedded; its text is outlined",
                              face.family, face.style));
    context.font_cache.emplace(face.face_id, font);
    return font;
}

void draw_glyph_run(Writer& writer, const GlyphRun& run, const model::Paint& paint, double bw, double bh,
                    const geom::Affine& t, bool cmyk) {
    auto fill = paint_to_fill(paint, bw, bh, cmyk);
    if (!fill || run.glyphs.empty()) return;
    const auto mode = pdf_blend_mode(paint.blend);
    // Remembers whether a pop is owed, since there may be no blend mode to push or the push may be
    // refused.
    const bool blended = mode && writer.push_blend(*mode);
    if (writer.push_transform(to_matrix(t))) {
        fill->rule = FillRule::nonzero;
        writer.set_fill(*fill);
        // A stroke left from earlier drawing would otherwise outline the letters.
        writer.clear_stroke();
        std::vector<RunGlyph> glyphs;
        glyphs.reserve(run.glyphs.size());
        for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
            const auto& g = run.glyphs[i];
            RunGlyph r;
            r.glyph_id = g.glyph_id;
            r.text_start = g.text_start;
            r.text_end = g.text_end;
            // The distance to the next glyph is used instead of the glyph's own advance, so
            // kerning and spacing from the layout survive. At size 20, glyphs at x = 0 and 12 give
            // 0.6. The division relies on the caller letting only positive sizes into a run.
            const double adv = i + 1 < run.glyphs.size() ? run.glyphs[i + 1].x - g.x : g.advance;
            r.x_advance = float(adv / run.font_size);
            // Layout y grows downwards and this offset upwards: with the origin at 30, a glyph at
            // 28 and size 20 it is 0.1.
            r.y_offset = float((run.origin_y - g.y) / run.font_size);
            glyphs.push_back(r);
        }
        writer.draw_glyph_run(run.font, float(run.font_size), run.origin_x, run.origin_y, run.text, glyphs);
        writer.pop();
    }
    if (blended) writer.pop();
}

bool text_paint(const model::Paint& p) {
    // Solid paints and linear and radial gradients can fill real text; the rest go through
    // outlines.
    if (model::paint_is<model::SolidPaint>(p.kind)) return true;
    const auto* g = model::paint_if<model::Gradient>(&p.kind);
    return g && (g->kind == model::GradientKind::linear || g->kind == model::GradientKind::radial);
}

}  // namespace

// g++ 12: members of a run's vector taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void draw_text_node(PdfWalkContext& context, Writer& writer, const model::Node& layer,
                    const geom::Affine& transform, const std::vector<PlacedImage>& inner_shadows) {
    const auto* data = std::get_if<model::Text>(&layer.kind);
    if (!data) return;
    const auto laid = text::layout_node_text(layer);
    if (!laid || !laid->layout) return;
    const text::TextLayout& layout = *laid->layout;
    const bool on_path = layout.path.has_value();
    const double h = on_path ? 0 : laid->offset_y;
    const geom::Affine& m = transform;
    // The layer's transform with a shift by (0, h) applied before it. With a scale of 2, h = 5 and
    // f = 10, the new f is 20.
    const geom::Affine t{m.a, m.b, m.c, m.d, m.e + h * m.c, m.f + h * m.d};
    if (!affine_usable(t)) return;
    // Clusters count characters, not bytes, so the text is decoded before it is indexed.
    const std::u32string chars = base::decode_utf8((*data)->characters);
    const bool cmyk = context.cmyk();

    // Links.
    if (context.mask_depth == 0 && context.pattern_depth == 0) {
        auto link_of = [&](const text::LayoutGlyph& g) -> const std::string* {
            if (g.style >= layout.styles.size()) return nullptr;
            const auto& link = layout.styles[g.style].link;
            if (!link || base::trim_white_space(*link).empty()) return nullptr;
            // One position that isn't finite would spoil the box of the whole link.
            if (!std::isfinite(g.x) || !std::isfinite(g.x + g.advance)) return nullptr;
            return &*link;
        };
        // Areas are closed at the end of each line, so a link that wraps gets one box per line
        // instead of a large one across both.
        for (const text::LayoutLine& line : layout.lines) {
            const std::string* open = nullptr;
            double x0 = 0, x1 = 0;
            auto close = [&] {
                if (!open) return;
                // Past the limit further areas are dropped, but the text itself is still drawn.
                if (context.links.size() < kMaxLinks) {
                    const geom::Point corners[] = {t.apply(geom::Point{x0, line.top}),
                                                   t.apply(geom::Point{x1, line.top}),
                                                   t.apply(geom::Point{x0, line.top + line.height}),
                                                   t.apply(geom::Point{x1, line.top + line.height})};
                    // Starts inside out, so the first corner sets all four sides. All corners are
                    // needed because the transform may rotate: a 10 x 2 span turned by 90 degrees
                    // needs a 2 x 10 box.
                    PdfLink l{INFINITY, INFINITY, -INFINITY, -INFINITY, *open};
                    for (const geom::Point& p : corners) {
                        l.x0 = std::min(l.x0, p.x), l.y0 = std::min(l.y0, p.y);
                        l.x1 = std::max(l.x1, p.x), l.y1 = std::max(l.y1, p.y);
                    }
                    context.links.push_back(std::move(l));
                }
                open = nullptr;
            };
            for (unsigned i = line.glyph_start; i < line.glyph_end && i < layout.glyphs.size(); ++i) {
                const text::LayoutGlyph& g = layout.glyphs[i];
                const std::string* link = link_of(g);
                // The link texts are compared, not the pointers, so neighbouring glyphs in
                // different styles but with the same link share one area.
                if (open && (!link || *link != *open)) close();
                if (!link) continue;
                // An advance may be negative: x = 10 with advance -4 covers 6 to 10.
                const double a = std::min(g.x, g.x + g.advance), b = std::max(g.x, g.x + g.advance);
                if (!open) {
                    open = link;
                    x0 = a, x1 = b;
                } else {
                    x0 = std::min(x0, a), x1 = std::max(x1, b);
                }
            }
            close();
        }
    }

    std::set<unsigned> styles;
    for (const auto& g : layout.glyphs)
        styles.insert(g.style);
    // A style found only on a decoration must be visited too, or its line would not be painted.
    for (const auto& d : layout.decorations)
        styles.insert(d.style);
    const bool stroked = std::any_of(layer.strokes.begin(), layer.strokes.end(),
                                     [](const model::Paint& p) { return p.visible; }) &&
                         layer.stroke->weight > 0;
    std::vector<geom::Path> stroke_outlines;
    for (unsigned s : styles) {
        // A style's own fills replace the layer's; without them, or with an index out of range,
        // the layer's fills apply.
        const std::vector<model::Paint>& paints =
            s < layout.styles.size() && layout.styles[s].fills ? *layout.styles[s].fills : layer.fills;
        geom::Path decorations;
        for (const auto& d : layout.decorations)
            if (d.style == s) {
                const geom::Path p = text::decoration_path(d);
                decorations.els.insert(decorations.els.end(), p.els.begin(), p.els.end());
            }
        // The glyphs' outlines, made only for a paint drawn as outlines or for the strokes: text written
        // as glyph runs never needs them, and a long text's take some fifty times its glyphs' records.
        std::optional<geom::Path> outlines;
        auto all = [&]() -> geom::Path& {
            if (!outlines) {
                outlines.emplace();
                for (std::size_t i = 0; i < layout.glyphs.size(); ++i)
                    if (const text::LayoutGlyph& g = layout.glyphs[i]; g.style == s) {
                        const geom::Path p = text::glyph_outline_path(g, g.glyph_id, layout.transform_of(i));
                        outlines->els.insert(outlines->els.end(), p.els.begin(), p.els.end());
                    }
                outlines->els.insert(outlines->els.end(), decorations.els.begin(), decorations.els.end());
            }
            return *outlines;
        };
        bool wrote_text = false;
        for (const model::Paint& paint : paints) {
            // Written as a negated comparison so that a NaN opacity is skipped too.
            if (!paint.visible || !(paint.opacity > 0)) continue;
            // wrote_text lets only one paint become real text; a second copy would make selected
            // or searched text appear twice. With two solid fills the first is text and the second
            // outlines; with an image fill below a solid one, the solid one is still text.
            if (!text_paint(paint) || wrote_text || context.options->outline_text || on_path) {
                fill_path_with_paint(context, writer, all(), FillRule::nonzero, paint, layer.width,
                                     layer.height, t);
                continue;
            }
            wrote_text = true;
            geom::Path fallback;
            for (const text::LayoutLine& line : layout.lines) {
                std::optional<GlyphRun> run;
                auto flush = [&] {
                    if (run) draw_glyph_run(writer, *run, paint, layer.width, layer.height, t, cmyk);
                    run.reset();
                };
                for (unsigned i = line.glyph_start; i < line.glyph_end && i < layout.glyphs.size(); ++i) {
                    const text::LayoutGlyph& g = layout.glyphs[i];
                    if (g.style != s) continue;
                    const text::FontFace* face = g.face();
                    std::optional<FontRef> font;
                    // The order matters: face is tested before it is dereferenced, and the font is
                    // looked up last, so a face is not embedded for a glyph that fails another
                    // test. Glyphs with variation coordinates are outlined because font_from_bytes
                    // is given only the file and face index. Ids must fit the two-byte codes used
                    // for text.
                    const bool usable = g.cluster_end <= chars.size() && g.cluster_end > g.cluster_start &&
                                        g.coords()->empty() && std::isfinite(g.font_size()) &&
                                        g.font_size() > 0 && std::isfinite(g.x) && std::isfinite(g.y) &&
                                        g.glyph_id <= 0xFFFF && face &&
                                        (font = check_font_embeddable(context, *face));
                    if (!usable) {
                        const geom::Path p = text::glyph_outline_path(g, g.glyph_id, layout.transform_of(i));
                        fallback.els.insert(fallback.els.end(), p.els.begin(), p.els.end());
                        // The run stays open across an outlined glyph. With glyphs at x = 0, 10
                        // and 20 and the middle one outlined, the first gets an advance of 20, so
                        // the third still lands in place.
                        continue;
                    }
                    if (!run || run->face_id != face->face_id ||
                        !(std::fabs(run->font_size - g.font_size()) < 1e-9)) {
                        flush();
                        // The first glyph's position becomes the run's origin, from which the
                        // others are measured.
                        run = GlyphRun{*font, g.font_size(), g.x, g.y, {}, {}, face->face_id};
                    }
                    GlyphRun::Glyph rg{g.x, g.y, g.advance, g.glyph_id, 0, 0, g.cluster_start, g.cluster_end};
                    // Several glyphs can make up one cluster, such as a letter and its accent.
                    // They share one byte range, and the characters are appended only once.
                    if (!run->glyphs.empty() && run->glyphs.back().char_start == g.cluster_start &&
                        run->glyphs.back().char_end == g.cluster_end) {
                        rg.text_start = run->glyphs.back().text_start;
                        rg.text_end = run->glyphs.back().text_end;
                    } else {
                        // With "a" already in the run, a cluster "é" gets the range 1 to 3.
                        rg.text_start = static_cast<std::uint32_t>(run->text.size());
                        for (unsigned c = g.cluster_start; c < g.cluster_end; ++c)
                            base::append_utf8(run->text, chars[c]);
                        rg.text_end = static_cast<std::uint32_t>(run->text.size());
                    }
                    run->glyphs.push_back(rg);
                }
                flush();
            }
            // Decorations have no glyphs to embed, so they are filled with the same paint,
            // together with the outlined glyphs of all lines.
            fallback.els.insert(fallback.els.end(), decorations.els.begin(), decorations.els.end());
            fill_path_with_paint(context, writer, fallback, FillRule::nonzero, paint, layer.width,
                                 layer.height, t);
        }
        // Moving the path out is fine here, as the style's fills are done and nothing reads it
        // again.
        if (stroked) stroke_outlines.push_back(std::move(all()));
    }
    // Placed after every style's fills and before the strokes, so the shadows cover the fills but
    // not the strokes.
    for (const PlacedImage& img : inner_shadows)
        place_raster_image(context, writer, img, 1.0, model::BlendMode::normal);
    // The fill rule has to fit the shape node_stroke_outline returns. Per-side strokes use
    // even-odd, as does an undashed stroke that isn't centred; without per-side widths, a centred
    // or dashed one uses nonzero.
    const bool even_odd = layer.stroke->sides.has_value() ||
                          (layer.stroke->dashes.empty() && layer.stroke->align != model::StrokeAlign::center);
    for (const geom::Path& o : stroke_outlines) {
        if (o.empty()) continue;
        render::SharedPath outline = render::node_stroke_outline(layer, o, true);
        if (!outline || outline->empty()) continue;
        // Strokes take the layer's paints for each style, even where the style has fills of its
        // own.
        for (const model::Paint& p : layer.strokes)
            fill_path_with_paint(context, writer, *outline, even_odd ? FillRule::evenodd : FillRule::nonzero,
                                 p, layer.width, layer.height, t);
    }
}
PELTO_GCC12_END

}  // namespace brendosta::pdf
