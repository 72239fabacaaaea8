// Text layers: glyph and decoration outlines gathered per style run and filled once per run with the
// run's paints (or the layer's), colour glyphs drawn in their own colours over their run, and the
// layer's strokes around every run's outline.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "render/draw.h"
#include "render/shaders.h"
#include "render/tiny_layers.h"
#include "text/colour_glyphs.h"
#include "text/glyph_outlines.h"
#include "text/layout_cache.h"

namespace brendosta::render {

namespace {

struct ImageGlyph {
    SharedPixmap pixmap;
    geom::Affine placement;  // image pixels -> layout space
};
struct OutlineGlyph {
    geom::Path path;
    model::Color color;
};
struct ColourGlyph {
    unsigned style = 0;
    std::variant<ImageGlyph, OutlineGlyph> body;
};

std::optional<SharedPixmap> glyph_pixmap(const text::GlyphImage& img) {
    if (img.width < 1 || img.width >= (1u << 29) || img.height == 0 || !img.pixels) return std::nullopt;
    if (img.pixels->size() / 4 / img.width < img.height) return std::nullopt;
    Pixmap p(img.width, img.height);
    if (!p.valid()) return std::nullopt;
    std::memcpy(p.data.data(), img.pixels->data(), p.data.size());
    return std::make_shared<const Pixmap>(std::move(p));
}

double largest_font_size(const model::Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    if (!t) return 0;
    double m = (*t)->style.font_size;
    for (const auto& r : (*t)->runs)
        m = std::max(m, r.style.font_size);
    return m;
}

// Glyph and decoration outlines of each style run, apart from colour glyphs, which are kept whole; `s` is
// the scale of the drawing, which picks a colour glyph's bitmap.
struct TextOutlines {
    std::map<unsigned, geom::Path> groups;
    std::vector<ColourGlyph> colour;
};

// The ink of the lines whose glyphs are being made, into `ink` (one entry a line of the layout) for each
// line wholly among them; a line with a colour glyph is left unknown.
class InkRecorder {
  public:
    InkRecorder(const text::TextLayout& layout, std::size_t from, std::vector<std::array<double, 2>>* ink)
        : lines_(layout.lines), ink_(ink), from_(from) {
        if (!ink_) return;
        // The first line not wholly before the glyphs made.
        line_ =
            std::size_t(std::partition_point(lines_.begin(), lines_.end(),
                                             [&](const text::LayoutLine& l) { return l.glyph_end <= from; }) -
                        lines_.begin());
    }
    void glyph(std::size_t i, const geom::Path* outline) {
        if (!ink_) return;
        end(i);
        if (line_ >= lines_.size() || i < lines_[line_].glyph_start) return;
        if (!outline) {
            unknown_ = true;
            return;
        }
        for (const geom::PathEl& el : outline->els)
            std::visit(
                [&](const auto& e) {
                    using E = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<E, geom::CubicTo>) {
                        add(e.c1.y);
                        add(e.c2.y);
                    } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                        add(e.c.y);
                    }
                    if constexpr (!std::is_same_v<E, geom::ClosePath>) add(e.p.y);
                },
                el);
    }
    // Every line ending by glyph `to` is finished.
    void end(std::size_t to) {
        if (!ink_) return;
        while (line_ < lines_.size() && lines_[line_].glyph_end <= to) {
            if (!unknown_ && line_ < ink_->size() && lines_[line_].glyph_start >= from_)
                (*ink_)[line_] = {top_, bottom_};
            ++line_;
            top_ = INFINITY;
            bottom_ = -INFINITY;
            unknown_ = false;
        }
    }

  private:
    void add(double y) {
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }
    std::span<const text::LayoutLine> lines_;
    std::vector<std::array<double, 2>>* ink_;
    std::size_t from_;
    std::size_t line_ = 0;
    double top_ = INFINITY, bottom_ = -INFINITY;
    bool unknown_ = false;
};

// Of the glyphs [from, to), with the decorations when asked; each whole line's ink into `ink`, if given.
TextOutlines text_outlines(const text::TextLayout& layout, double s, std::size_t from, std::size_t to,
                           bool decorations, std::vector<std::array<double, 2>>* ink = nullptr) {
    TextOutlines out;
    auto& groups = out.groups;
    auto& colour = out.colour;
    InkRecorder recorder(layout, from, ink);
    for (std::size_t i = from; i < to; ++i) {
        const text::LayoutGlyph& g = layout.glyphs[i];
        const geom::Affine& transform = layout.transform_of(i);
        if (g.font && g.face()) {
            const text::PlacedGlyph placed{
                g.font->face, std::uint16_t(g.glyph_id), g.coords(), g.x, g.y, g.font_size(), transform};
            if (auto cg = text::color_glyph_image(placed, s)) {
                if (const auto* layered = std::get_if<text::LayeredGlyph>(&*cg)) {
                    if (layered->layers)
                        for (const auto& layer : *layered->layers)
                            colour.push_back(
                                {g.style, OutlineGlyph{text::glyph_outline_path(g, layer.glyph, transform),
                                                       {layer.rgba[0] / 255.0f, layer.rgba[1] / 255.0f,
                                                        layer.rgba[2] / 255.0f, layer.rgba[3] / 255.0f}}});
                } else if (const auto* bitmap = std::get_if<text::BitmapGlyph>(&*cg)) {
                    if (bitmap->image)
                        if (auto pm = glyph_pixmap(*bitmap->image))
                            colour.push_back({g.style, ImageGlyph{*pm, bitmap->transform}});
                }
                recorder.glyph(i, nullptr);
                continue;
            }
        }
        geom::Path p = text::glyph_outline_path(g, g.glyph_id, transform);
        recorder.glyph(i, &p);
        auto& group = groups[g.style];
        group.els.insert(group.els.end(), p.els.begin(), p.els.end());
    }
    recorder.end(to);
    if (decorations)
        for (const auto& d : layout.decorations) {
            geom::Path p = text::decoration_path(d);
            auto& group = groups[d.style];
            group.els.insert(group.els.end(), p.els.begin(), p.els.end());
        }
    return out;
}

TextOutlines text_outlines(const text::TextLayout& layout, double s) {
    return text_outlines(layout, s, 0, layout.glyphs.size(), true);
}

// A long text is drawn in bands of whole lines, so that its outlines (some fifty times the size of the
// glyphs' own records) are never all held at once; a short one in one band.
constexpr std::size_t kBandGlyphs = 4096;

std::vector<std::pair<std::size_t, std::size_t>> glyph_bands(const text::TextLayout& layout) {
    const std::size_t n = layout.glyphs.size();
    std::vector<std::pair<std::size_t, std::size_t>> bands;
    std::size_t start = 0;
    if (n > kBandGlyphs)
        for (const text::LayoutLine& line : layout.lines)
            if (line.glyph_end <= n && line.glyph_end >= start + kBandGlyphs) {
                bands.emplace_back(start, line.glyph_end);
                start = line.glyph_end;
            }
    if (start < n || bands.empty()) bands.emplace_back(start, n);
    return bands;
}

// The band's fills: each style's outline filled once with its paints (or the layer's), its colour glyphs
// over it. Unless `keep` (the strokes want them), each outline is let go once it is in the rasteriser's
// form: the two are never held with the fill's own cells.
void fill_text_band(const DrawContext& c, Pixmap& dst, const model::Node& n, const text::TextLayout& layout,
                    const geom::Affine& tt, TextOutlines& outlines, bool keep) {
    auto& groups = outlines.groups;
    const auto& colour = outlines.colour;
    std::set<unsigned> indices;
    for (const auto& [k, v] : groups)
        indices.insert(k);
    for (const auto& cg : colour)
        indices.insert(cg.style);

    for (unsigned idx : indices) {
        const std::vector<model::Paint>& paints =
            idx < layout.styles.size() && layout.styles[idx].fills && !layout.styles[idx].fills->empty()
                ? *layout.styles[idx].fills
                : n.fills;
        if (auto it = groups.find(idx); it != groups.end()) {
            auto rp = to_raster_path(it->second);
            if (!keep) geom::Path().els.swap(it->second.els);
            if (rp) draw_paints(dst, *rp, paints, n.width, n.height, tt, false, c.time, *c.document);
        }
        for (const auto& cg : colour) {
            if (cg.style != idx) continue;
            if (const auto* img = std::get_if<ImageGlyph>(&cg.body)) {
                geom::Path rect;
                const double w = img->pixmap->width, h = img->pixmap->height;
                rect.move_to({0, 0});
                rect.line_to({w, 0});
                rect.line_to({w, h});
                rect.line_to({0, h});
                rect.close();
                if (auto rp = to_raster_path(rect))
                    fill_path(dst, *rp, PatternShader{img->pixmap, {}, Spread::pad, Sampling::bilinear, 1},
                              FillRule::nonzero, tt * img->placement);
            } else if (const auto* o = std::get_if<OutlineGlyph>(&cg.body)) {
                if (auto rp = to_raster_path(o->path))
                    if (o->color.a > 0) fill_path(dst, *rp, SolidShader{o->color}, FillRule::nonzero, tt);
            }
        }
    }
}

}  // namespace

void draw_text(const DrawContext& c, Pixmap& dst, const model::Node& n, const geom::Affine& t,
               const InnerShadowRequest* request) {
    if (c.lod && largest_font_size(n) * c.scale < 4) {
        const double m = std::max(n.height, 10.0);
        draw_greeked_text(dst, n, t, {-m, -m / 2, n.width + m, n.height + m / 2});
        serve_inner_shadows(dst, request);
        return;
    }
    // Upright and unskewed, the pixmap's last row is a node-space y below which nothing is drawn: a long
    // text cut off by a small frame is laid out only down to it. (The windows of a whole image share the
    // whole layout instead.)
    double bottom = std::numeric_limits<double>::infinity();
    if (t.b == 0 && t.c == 0 && t.d > 0 && !in_row_window(dst))
        bottom = (double(dst.height) + 18 - t.f) / t.d + 2 * largest_font_size(n) + 2;
    const auto laid = text::layout_node_text_down_to(n, bottom);
    if (!laid || !laid->layout) return;
    const text::TextLayout& layout = *laid->layout;
    const geom::Affine tt = t * geom::Affine::translate(0, laid->offset_y);
    const double s = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));

    const auto bands = glyph_bands(layout);
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    const bool stroked = stroke_visible && n.stroke->weight > 0;
    // The glyphs of band b that can reach the pixmap's rows. A long text drawn in bands of the output
    // makes only the outlines of the lines near each: the others fill nothing there, and each band of
    // lines stays one fill. None when no line of the band is near; the last band keeps the decorations
    // it holds. A stroked text keeps every band, as the strokes ask whether any band has glyphs.
    const double margin = 2 * largest_font_size(n) + 2;
    const double slack = 18;  // past the rasteriser's own clip margin
    const DeviceRows rows = device_rows(dst);
    // In a window of the output the lines' ink is kept for the pass once made: then a line is made only
    // when its ink reaches the window's rows (a row and a little past the narrowed transform's error).
    constexpr double kInkSlack = 2;
    std::vector<std::array<double, 2>>* ink = nullptr;
    if (bands.size() > 1 && c.caches && in_row_window(dst)) {
        TextLineInk& kept_ink = c.caches->text_ink[n.id];
        if (kept_ink.layout != laid->layout) {
            kept_ink.layout = laid->layout;
            kept_ink.lines.assign(layout.lines.size(), {NAN, NAN});
        }
        ink = &kept_ink.lines;
    }
    auto band_glyphs = [&](std::size_t b) -> std::optional<std::pair<std::size_t, std::size_t>> {
        const auto whole = bands[b];
        if (bands.size() == 1 || stroked || tt.b != 0 || !layout.glyph_transforms.empty()) return whole;
        std::size_t from = whole.second, to = whole.first, in_lines = 0;
        for (std::size_t li = 0; li < layout.lines.size(); ++li) {
            const text::LayoutLine& line = layout.lines[li];
            if (line.glyph_start < whole.first || line.glyph_end > whole.second ||
                line.glyph_start >= line.glyph_end)
                continue;
            in_lines += line.glyph_end - line.glyph_start;
            if (!ink || std::isnan((*ink)[li][0])) {
                const double y0 = tt.d * (line.top - margin) + tt.f;
                const double y1 = tt.d * (line.top + line.height + margin) + tt.f;
                if (std::max(y0, y1) < rows.top - slack || std::min(y0, y1) > rows.bottom + slack) continue;
            }
            if (ink && !std::isnan((*ink)[li][0])) {
                const auto [top, bottom] = (*ink)[li];
                if (top > bottom) continue;  // no ink
                const double y0 = tt.d * top + tt.f, y1 = tt.d * bottom + tt.f;
                if (std::max(y0, y1) < rows.top - kInkSlack || std::min(y0, y1) > rows.bottom + kInkSlack)
                    continue;
            }
            from = std::min(from, std::size_t(line.glyph_start));
            to = std::max(to, std::size_t(line.glyph_end));
        }
        if (in_lines != whole.second - whole.first) return whole;  // glyphs outside the lines: all of them
        if (from < to) return std::pair{from, to};
        if (b + 1 == bands.size()) return std::pair{whole.second, whole.second};
        return std::nullopt;
    };
    auto band_outlines = [&](std::size_t b) -> std::optional<TextOutlines> {
        const auto glyphs = band_glyphs(b);
        if (!glyphs) return std::nullopt;
        return text_outlines(layout, s, glyphs->first, glyphs->second, b + 1 == bands.size(), ink);
    };
    // One band's outlines serve the strokes too; each of several is made again for them.
    std::optional<TextOutlines> kept;
    bool any_group = false;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        std::optional<TextOutlines> outlines = band_outlines(b);
        if (!outlines) continue;
        any_group = any_group || !outlines->groups.empty();
        const bool keep = stroked && bands.size() == 1;
        fill_text_band(c, dst, n, layout, tt, *outlines, keep);
        if (keep) kept = std::move(*outlines);
    }

    serve_inner_shadows(dst, request);
    if (!stroked || !any_group) return;
    const bool evenodd = n.stroke->sides.has_value() ||
                         (n.stroke->align != model::StrokeAlign::center && n.stroke->dashes.empty());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const TextOutlines outlines = kept ? std::move(*kept) : *band_outlines(b);
        for (const auto& [idx, path] : outlines.groups) {
            const SharedPath o = node_stroke_outline(n, path, true);
            if (auto rp = to_raster_path(*o))
                draw_paints(dst, *rp, n.strokes, n.width, n.height, tt, evenodd, c.time, *c.document);
        }
    }
}

std::optional<std::size_t> text_stroke_refused_points(const model::Node& n) {
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (!stroke_visible || !(n.stroke->weight > 0)) return std::nullopt;
    const auto laid = text::layout_node_text(n);
    if (!laid || !laid->layout) return std::nullopt;
    // The runs' strokes in the order they are drawn: the first left out is the one told.
    for (const auto& [idx, path] : text_outlines(*laid->layout, 1).groups)
        if (auto points = stroke_refused_points(n, path, true)) return points;
    return std::nullopt;
}

}  // namespace brendosta::render
