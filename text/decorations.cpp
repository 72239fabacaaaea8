/*
 * Draws underlines and strikethroughs as boxes on a layout whose glyph positions and baselines are
 * already final. The glyphs of a line are cut into runs of one style; a run's thickness and height
 * come from its settings or else from font metrics. For an underline that skips ink, glyph
 * outlines are intersected with a band around the line, and the boxes cover what lies between the
 * hits. A coloured decoration gets a style of its own, appended to the layout's styles at the end.
 */
#include "text/decorations.h"

#include <algorithm>
#include <cmath>

#include "geom/path_ops.h"

namespace brendosta::text {
namespace {

// Pixels of a thickness or offset setting; none for automatic.
std::optional<double> setting_px(const model::LineHeight& v, double size) {
    if (const auto* px = std::get_if<model::LineHeightPixels>(&v)) return px->value;
    // A percentage is of the font size: 10 at size 20 gives 2 pixels.
    if (const auto* pct = std::get_if<model::LineHeightPercent>(&v)) return pct->value * size / 100;
    return std::nullopt;
}

struct Gap {
    double x0, x1;
};

// The x extent of a glyph's drawn outline inside the band [y0, y1]; none when it does not touch it.
std::optional<Gap> ink_in_band(const LayoutGlyph& g, const geom::Affine& transform, double y0, double y1) {
    const FontFace& face = *g.face();
    const auto outline = glyph_outline(face, static_cast<std::uint16_t>(g.glyph_id), g.coords());
    if (!outline) return std::nullopt;
    const double k = g.font_size() / (face.units_per_em > 0 ? face.units_per_em : 1);
    // Flattening happens in font units, so the tolerance is divided by the scale: at size 20 with
    // 1000 units per em, k is 0.02 and 12.5 units come out as a quarter pixel.
    geom::Path drawn = geom::flatten(*outline, 0.25 / std::max(k, 1e-9));
    geom::apply_affine(drawn, geom::Affine{k, 0, 0, k, g.x, g.y});
    geom::apply_affine(drawn, transform);
    // The extent starts inverted, so it stays lo > hi when no segment touches the band.
    double lo = INFINITY, hi = -INFINITY;
    geom::Point start{}, cur{};
    auto segment = [&](geom::Point a, geom::Point b) {
        if (a.y > b.y) std::swap(a, b);
        if (b.y < y0 || a.y > y1) return;
        // A level segment would divide by zero in x_at; having passed the band test, it counts
        // with its whole width.
        if (a.y == b.y) {
            lo = std::min({lo, a.x, b.x});
            hi = std::max({hi, a.x, b.x});
            return;
        }
        auto x_at = [&](double y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); };
        // Clips the segment to the band: from (0,0) to (10,10) with the band 4 to 6, x runs from 4
        // to 6.
        const double xa = x_at(std::max(a.y, y0)), xb = x_at(std::min(b.y, y1));
        lo = std::min({lo, xa, xb});
        hi = std::max({hi, xa, xb});
    };
    for (const geom::PathEl& el : drawn.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            start = cur = m->p;
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            segment(cur, l->p);
            cur = l->p;
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            segment(cur, start);
            cur = start;
        }
    }
    if (!(lo <= hi)) return std::nullopt;
    return Gap{lo, hi};
}

}  // namespace

void add_decorations(const Itemisation& items, TextLayout& layout) {
    if (std::none_of(items.styles.begin(), items.styles.end(),
                     [](const model::TextStyle& s) { return s.decoration != model::TextDecoration::none; }))
        return;
    std::vector<model::TextStyle> extra;
    // Coloured styles are numbered from here on, which fits the append at the end as long as
    // layout.styles comes in with as many entries as items.styles.
    const auto distinct = static_cast<unsigned>(items.styles.size());
    for (const LayoutLine& line : layout.lines) {
        if (line.glyph_end > layout.glyphs.size() || line.glyph_start > line.glyph_end) continue;
        unsigned g = line.glyph_start;
        while (g < line.glyph_end) {
            const LayoutGlyph& first = layout.glyphs[g];
            // Glyphs with an empty cluster range carry no decoration and also end a run.
            if (first.cluster_start >= first.cluster_end || first.style >= distinct) {
                ++g;
                continue;
            }
            unsigned end = g + 1;
            while (end < line.glyph_end && layout.glyphs[end].style == first.style &&
                   layout.glyphs[end].cluster_start < layout.glyphs[end].cluster_end)
                ++end;
            const unsigned run_start = g;
            // Moved on before the `continue`s below, which would otherwise repeat the same run
            // without end.
            g = end;
            const model::TextStyle& s = items.styles[first.style];
            if (s.decoration == model::TextDecoration::none) continue;
            const double size = effective_font_size(s);
            // The style's primary face comes first, so a run beginning with a fallback glyph keeps
            // the same line metrics.
            const FontFace* face =
                items.faces[first.style].primary ? items.faces[first.style].primary.get() : first.face();
            if (!face) continue;
            const double sc = size / (face->units_per_em > 0 ? face->units_per_em : 1);
            const model::DecorationLook look = s.decoration_look.value_or(model::DecorationLook{});
            const double automatic = std::max(face->underline_thickness * sc, 0.5);
            double t = setting_px(look.thickness, size).value_or(automatic);
            if (!std::isfinite(t)) t = automatic;
            t = std::min(size, std::max(0.1, t));
            const bool underline = s.decoration == model::TextDecoration::underline;
            double top;
            const auto offset = setting_px(look.offset, size);
            if (underline && offset) {
                const double o = std::isfinite(*offset) ? *offset : 0;
                // An explicit offset sets the top edge, measured down from the baseline and held
                // within one font size either way.
                top = line.baseline + std::min(size, std::max(o, -size));
            } else {
                const double p = underline ? face->underline_position : face->strikeout_position;
                // The font's position is taken as the middle of the line: position -100 of 1000
                // units at size 20, with t = 1, puts the top 2 - 0.5 = 1.5 below the baseline.
                top = line.baseline - p * sc - t * 0.5;
            }
            const double w = look.style == model::DecorationStyle::wavy ? 0.5 + 0.75 * t : 0;
            unsigned style_index = first.style;
            if (look.color) {
                model::TextStyle coloured = s;
                model::Color c = *look.color;
                const float alpha = c.a;
                // The alpha moves from the colour to the paint, so it is not carried twice.
                c.a = 1;
                coloured.fills = std::vector<model::Paint>{model::Paint{model::SolidPaint{c}, alpha, true}};
                auto it = std::find(extra.begin(), extra.end(), coloured);
                if (it == extra.end()) it = extra.insert(extra.end(), coloured);
                style_index = distinct + static_cast<unsigned>(it - extra.begin());
            }
            const double x_start = layout.glyphs[run_start].x;
            const double x_end = layout.glyphs[end - 1].x + layout.glyphs[end - 1].advance;
            std::vector<Gap> gaps;
            if (underline && look.skip_ink) {
                // With t = 2, top = 100 and a straight line, the band is 99 to 103, and ink from
                // 10 to 14 opens a gap from 8 to 16.
                const double pad = std::max(t, 1.0);
                const double b0 = top - 0.5 * pad - w, b1 = top + t + 0.5 * pad + w;
                for (unsigned k = run_start; k < end; ++k)
                    if (auto gap = ink_in_band(layout.glyphs[k], layout.transform_of(k), b0, b1))
                        gaps.push_back({gap->x0 - pad, gap->x1 + pad});
                std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.x0 < b.x0; });
            }
            auto emit = [&](double x0, double x1) {
                layout.decorations.push_back({x0, top - w, x1, top + t + w, style_index, t, look.style});
            };
            // Sweeps the sorted gaps; the max lets overlapping ones merge. A run from 0 to 50 with
            // gaps 8 to 16 and 12 to 20 gives 0 to 8 and 20 to 50. Pieces of half a pixel or less
            // are dropped.
            double cursor = x_start;
            for (const Gap& gap : gaps) {
                const double g0 = std::min(gap.x0, x_end);
                if (cursor + 0.5 < g0) emit(cursor, g0);
                cursor = std::max(cursor, gap.x1);
            }
            if (x_end > cursor + 0.5) emit(cursor, x_end);
        }
    }
    layout.styles.insert(layout.styles.end(), extra.begin(), extra.end());
}

}  // namespace brendosta::text
