/*
 * Turns a text layout into vector geometry and measures the area it covers. Glyph outlines are
 * scaled from font units, moved to their origin and passed through the transform for their index;
 * decorations become closed shapes, or bent ones when the layout follows a path. Bounds are
 * computed separately from padded glyph cells, so measuring needs no glyph outlines.
 */
#include "text/glyph_outlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "text/text_on_path.h"

namespace brendosta::text {
namespace {

// Dots are circles of cubics within this distance.
constexpr double kDotTolerance = 0.05;

// Appends `src` with every point p mapped to m(origin + scale * p); m is skipped when it is the identity.
void append_mapped(geom::Path& out, const geom::Path& src, double scale, geom::Point origin,
                   const geom::Affine& m) {
    const bool plain = m == geom::Affine::identity();
    auto map = [&](geom::Point p) {
        // Scaling comes first, then the origin, then the transform. With scale 0.01 and origin
        // (10, 20), the point (500, 700) becomes (15, 27) before m. Neither axis is flipped.
        const geom::Point q{origin.x + scale * p.x, origin.y + scale * p.y};
        return plain ? q : m.apply(q);
    };
    // Mapping the control points is enough, since an affine map of a Bezier curve is the curve of
    // its mapped control points. No flattening is needed.
    for (const geom::PathEl& el : src.els) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::MoveTo>) {
                    out.move_to(map(e.p));
                } else if constexpr (std::is_same_v<E, geom::LineTo>) {
                    out.line_to(map(e.p));
                } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    out.quad_to(map(e.c), map(e.p));
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    out.cubic_to(map(e.c1), map(e.c2), map(e.p));
                } else {
                    out.close();
                }
            },
            el);
    }
}

void append_glyph(geom::Path& out, const LayoutGlyph& g, std::uint32_t id, const geom::Affine& transform) {
    const FontFace* face = g.face();
    // The check has to precede the narrowing to 16 bits, which would turn 0x10001 into glyph 1.
    if (!face || id > 0xFFFF) return;
    const auto outline = glyph_outline(*face, static_cast<std::uint16_t>(id), g.coords());
    if (!outline || outline->empty()) return;
    // A units_per_em of zero or less is replaced by 1 to avoid dividing by zero. At size 16 with
    // 1000 units per em, the scale is 0.016.
    const double upem = face->units_per_em > 0 ? face->units_per_em : 1;
    append_mapped(out, *outline, g.font_size() / upem, {g.x, g.y}, transform);
}

void append_rect(geom::Path& out, double x0, double y0, double x1, double y1) {
    out.move_to({x0, y0});
    out.line_to({x1, y0});
    out.line_to({x1, y1});
    out.line_to({x0, y1});
    out.close();
}

void append_dots(geom::Path& out, const LayoutDecoration& d, double t, double cy) {
    const double r = t / 2;
    // One circle, moved to every centre: the same cubics each time.
    const geom::Path dot = geom::ellipse_to_path({0, 0}, {r, r}, 0, kDotTolerance);
    // The last centre may sit one radius before the end, with a tiny allowance for rounding. For
    // x0 = 0, x1 = 10 and t = 2, the centres are 1, 5 and 9, leaving gaps as wide as a dot.
    const double last = d.x1 - r + 1e-9;
    for (std::size_t k = 0; k < kMaxDecorationDots; ++k) {
        const double cx = d.x0 + r + static_cast<double>(k) * 2 * t;
        // The first dot is drawn even if the piece is shorter than a dot. The negated comparison
        // also stops the loop when a value is NaN.
        if (k > 0 && !(cx <= last)) break;
        append_mapped(out, dot, 1, {cx, cy}, geom::Affine::identity());
    }
}

void append_wave(geom::Path& out, const LayoutDecoration& d, double t, double cy) {
    const double amp = 0.75 * t + 0.5;
    const double wavelength = 6 * amp;
    // Eight intervals per wavelength. With t = 2 the amplitude is 2 and the wavelength 12, so a
    // width of 60 gives 40 intervals.
    const double want = std::ceil((d.x1 - d.x0) / wavelength * 8);
    std::size_t n = 2;
    // NaN and negative widths fail this test and keep two intervals. The upper limit is applied
    // before the cast, because converting a double too large for size_t is undefined.
    if (want >= 3)
        n = want > static_cast<double>(kMaxWaveIntervals) ? kMaxWaveIntervals
                                                          : static_cast<std::size_t>(want);
    std::vector<geom::Point> centre(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
        const double x = d.x0 + static_cast<double>(k) * (d.x1 - d.x0) / static_cast<double>(n);
        // The phase is measured from x0, so each piece starts on its centre line wherever it lies.
        centre[k] = {x, cy + amp * std::sin(2 * std::numbers::pi * (x - d.x0) / wavelength)};
    }
    // The band is one closed outline: along the edge at -h from left to right, then back along the
    // edge at +h. Its thickness is measured vertically, not across the slope.
    const double h = t / 2;
    out.move_to({centre[0].x, centre[0].y - h});
    for (std::size_t k = 1; k <= n; ++k)
        out.line_to({centre[k].x, centre[k].y - h});
    // The test reads k before decrementing it, so the body sees n down to 0 without the unsigned
    // counter wrapping.
    for (std::size_t k = n + 1; k-- > 0;)
        out.line_to({centre[k].x, centre[k].y + h});
    out.close();
}

void append_decoration(geom::Path& out, const LayoutDecoration& d) {
    // A thickness that is not finite would make shapes of no size or of infinite size: drawn as the thinnest.
    const double t = std::isfinite(d.thickness) ? std::max(d.thickness, 0.01) : 0.01;
    const double cy = (d.y0 + d.y1) * 0.5;
    switch (d.kind) {
        case model::DecorationStyle::solid:
            // A solid bar uses the piece's own top and bottom; the clamped thickness shapes only
            // dots and waves.
            append_rect(out, d.x0, d.y0, d.x1, d.y1);
            return;
        case model::DecorationStyle::dotted:
            append_dots(out, d, t, cy);
            return;
        case model::DecorationStyle::wavy:
            append_wave(out, d, t, cy);
            return;
    }
    // Reached only for a value outside the listed kinds, which is drawn as a solid bar.
    append_rect(out, d.x0, d.y0, d.x1, d.y1);
}

bool collapsed(const geom::Affine& m) {
    // An exact comparison with the all-zero transform, which sends every point to the origin.
    return m == geom::Affine{0, 0, 0, 0, 0, 0};
}

}  // namespace

geom::Path glyph_outline_path(const LayoutGlyph& glyph, std::uint32_t id, const geom::Affine& transform) {
    geom::Path out;
    append_glyph(out, glyph, id, transform);
    return out;
}

geom::Path layout_glyph_paths(const TextLayout& layout) {
    geom::Path out;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i)
        append_glyph(out, layout.glyphs[i], layout.glyphs[i].glyph_id, layout.transform_of(i));
    for (const LayoutDecoration& d : layout.decorations) {
        // Straight decorations are already in layout space, while those on a path are bent first
        // and their elements appended unchanged.
        if (!layout.path) {
            append_decoration(out, d);
            continue;
        }
        const geom::Path bent = layout_decoration_path(layout, d);
        out.els.insert(out.els.end(), bent.els.begin(), bent.els.end());
    }
    return out;
}

geom::Path decoration_path(const LayoutDecoration& decoration) {
    geom::Path out;
    append_decoration(out, decoration);
    return out;
}

std::optional<geom::Rect> layout_bounds(const TextLayout& layout) {
    // The box starts inside out, so the first accepted point sets all four sides.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto take = [&](std::initializer_list<geom::Point> pts) {
        // All points are checked before any is used, so one non-finite corner discards its whole
        // shape instead of leaving it half counted.
        for (const geom::Point& p : pts)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        for (const geom::Point& p : pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    };
    for (const LayoutLine& line : layout.lines) {
        // A line whose glyph range is reversed or runs past the glyph array is skipped, which
        // keeps the indexing below in range.
        if (line.glyph_start > line.glyph_end || line.glyph_end > layout.glyphs.size()) continue;
        for (unsigned i = line.glyph_start; i < line.glyph_end; ++i) {
            const LayoutGlyph& g = layout.glyphs[i];
            // A glyph past the end of its path paints nothing; its collapsed corners would pull in the
            // origin.
            const geom::Affine& m = layout.transform_of(i);
            if (collapsed(m)) continue;
            // Half the font size on each side leaves room for ink outside the cell. For size 20, x
            // = 100 and advance 12, the cell spans 90 to 122. The absolute value keeps a negative
            // size from shrinking it.
            const double pad = std::fabs(g.font_size()) * 0.5;
            const double gx0 = g.x - pad, gx1 = g.x + g.advance + pad;
            const double gy0 = line.top - pad, gy1 = line.top + line.height + pad;
            // All four corners are mapped, since under rotation or skew any of them can become an
            // extreme.
            take({m.apply(geom::Point{gx0, gy0}), m.apply(geom::Point{gx1, gy0}),
                  m.apply(geom::Point{gx1, gy1}), m.apply(geom::Point{gx0, gy1})});
        }
    }
    for (const LayoutDecoration& d : layout.decorations) {
        if (!layout.path) {
            take({{d.x0, d.y0}, {d.x1, d.y1}});
        } else if (const auto box = geom::bounding_box(layout_decoration_path(layout, d))) {
            take({{box->x0, box->y0}, {box->x1, box->y1}});
        }
    }
    // Still inside out when no point was accepted, as with an empty layout. A zero-width or
    // zero-height box passes.
    if (!(x0 <= x1) || !(y0 <= y1)) return std::nullopt;
    return geom::Rect{x0, y0, x1, y1};
}

}  // namespace brendosta::text
