#include "text/text_on_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/path_ops.h"
#include "geom/path_walk.h"
#include "text/glyph_outlines.h"

namespace brendosta::text {
namespace {

// The point and unit normal at fraction t of the placement's polyline, searched in place: one glyph at a
// time must not copy a path of thousands of points.
std::optional<geom::PolylineSample> sample_at(const TextPathPlacement& pl, double t) {
    if (pl.lengths.empty() || !std::isfinite(t)) return std::nullopt;
    const double total = pl.lengths.back();
    if (!(total > 1e-9)) return std::nullopt;
    const double s = std::clamp(t, 0.0, 1.0) * total;
    const auto k = static_cast<std::size_t>(std::upper_bound(pl.lengths.begin(), pl.lengths.end(), s) -
                                            pl.lengths.begin());
    const std::size_t last = std::max<std::size_t>(pl.points.empty() ? 0 : pl.points.size() - 1, 1);
    const std::size_t i = std::clamp<std::size_t>(k, 1, last);
    if (i >= pl.points.size() || i >= pl.lengths.size()) return std::nullopt;
    const geom::Point p0 = pl.points[i - 1];
    const geom::Vec2 d = pl.points[i] - p0;
    const double l0 = pl.lengths[i - 1], l1 = pl.lengths[i];
    const double u = l1 - l0 > 1e-12 ? std::clamp((s - l0) / (l1 - l0), 0.0, 1.0) : 0.0;
    const double len = std::max(d.length(), 1e-12);
    return geom::PolylineSample{p0 + d * u, geom::Vec2{-d.y / len, d.x / len}};
}

// Bent decorations are cut into pieces no longer than this, or longer ones when there would be more than
// kMaxBendPieces of them.
constexpr double kBendStep = 1;
constexpr double kMaxBendPieces = 40000;

// The point of layout space (x, y) on the path: x along it, y − baseline along its normal. An open path's
// ends hold points just past them (rounding at a cut end).
geom::Point bend(const TextPathPlacement& pl, double total, geom::Point p) {
    double c = pl.offset + p.x;
    if (pl.closed) {
        c = std::fmod(c, total);
        if (c < 0) c += total;
    } else {
        c = std::clamp(c, 0.0, total);
    }
    const double f = pl.flip ? 1 - c / total : c / total;
    const auto at = sample_at(pl, f);
    if (!at) return p;
    const double side = pl.flip ? -(p.y - pl.baseline) : (p.y - pl.baseline);
    return at->point + at->normal * side;
}

}  // namespace

std::optional<TextPathPlacement> build_text_path_placement(const model::TextPath& path, double start_shift,
                                                           double baseline) {
    auto subpaths = geom::walk_path_elements(model::text_path_to_path(path));
    if (!subpaths || subpaths->empty()) return std::nullopt;
    geom::FlatSubpath first = std::move(subpaths->front());
    TextPathPlacement out;
    out.closed = first.closed ||
                 (!first.points.empty() && (first.points.back() - first.points.front()).length() < 1e-6);
    out.offset = model::text_path_start(path) * first.total_length() - start_shift;
    out.baseline = baseline;
    out.flip = path.flip;
    out.points = std::move(first.points);
    out.lengths = std::move(first.lengths);
    return out;
}

std::optional<geom::Affine> place_on_text_path(const TextPathPlacement& pl, double distance, double y) {
    if (pl.lengths.empty()) return std::nullopt;
    double c = pl.offset + distance;
    const double total = pl.lengths.back();
    if (!std::isfinite(c) || !(total > 1e-9)) return std::nullopt;
    if (pl.closed) {
        c = std::fmod(c, total);
        if (c < 0) c += total;
    } else if (c < 0 || c > total) {
        return std::nullopt;
    }
    double f = c / total;
    if (pl.flip) f = 1 - f;
    const auto at = sample_at(pl, f);
    if (!at) return std::nullopt;
    const geom::Vec2 n = at->normal;
    double theta = std::atan2(-n.x, n.y);  // the tangent is the normal turned back a quarter
    if (pl.flip) theta += std::numbers::pi;
    const double side = pl.flip ? -(y - pl.baseline) : (y - pl.baseline);
    const geom::Point q = at->point + n * side;
    const double cs = std::cos(theta), sn = std::sin(theta);
    // R(theta) * (p - (distance, y)) + q.
    const geom::Affine m{cs, sn, -sn, cs, q.x - (cs * distance - sn * y), q.y - (sn * distance + cs * y)};
    // A y that is not finite, or one so far off that the move overflows, places nothing.
    if (!std::isfinite(m.e) || !std::isfinite(m.f)) return std::nullopt;
    return m;
}

geom::Point path_point(const TextLayout& layout, double x, double y) {
    if (!layout.path) return {x, y};
    double baseline = y;
    if (!layout.lines.empty()) {
        const auto it = std::find_if(layout.lines.begin(), layout.lines.end(),
                                     [&](const LayoutLine& l) { return y <= l.top + l.height; });
        baseline = (it == layout.lines.end() ? layout.lines.back() : *it).baseline;
    }
    const auto m = place_on_text_path(*layout.path, x, baseline);
    return m ? m->apply(geom::Point{x, y}) : geom::Point{x, y};
}

geom::Path layout_decoration_path(const TextLayout& layout, const LayoutDecoration& decoration) {
    if (!layout.path) return decoration_path(decoration);
    const TextPathPlacement& pl = *layout.path;
    const double total = pl.lengths.empty() ? 0 : pl.lengths.back();
    if (!(total > 1e-9)) return {};
    LayoutDecoration piece = decoration;
    if (!pl.closed) {
        const double lo = -pl.offset;
        if (piece.x0 < lo) {
            // Dots keep their places: the cut start moves on by whole dot steps.
            const double t = std::isfinite(piece.thickness) ? std::max(piece.thickness, 0.01) : 0.01;
            piece.x0 = piece.kind == model::DecorationStyle::dotted
                           ? piece.x0 + std::ceil((lo - piece.x0) / (2 * t)) * 2 * t
                           : lo;
        }
        piece.x1 = std::min(piece.x1, total - pl.offset);
        if (!(piece.x1 > piece.x0)) return {};
    }
    // Dots of a thick decoration need no finer chords than a hundredth of their size.
    const double tolerance = std::max(geom::kWalkTolerance, std::fabs(piece.thickness) * 0.01);
    const geom::Path flat = geom::flatten(decoration_path(piece), tolerance);
    double length = 0;
    geom::Point start, cur;
    for (const geom::PathEl& el : flat.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) start = cur = m->p;
        if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            length += (l->p - cur).length();
            cur = l->p;
        }
        if (std::holds_alternative<geom::ClosePath>(el)) {
            length += (start - cur).length();
            cur = start;
        }
    }
    if (!std::isfinite(length)) return {};
    const double step = std::max(kBendStep, length / kMaxBendPieces);
    geom::Path out;
    for (const geom::PathEl& el : flat.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            start = cur = m->p;
            out.move_to(bend(pl, total, cur));
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            const auto pieces = static_cast<std::size_t>(std::ceil((l->p - cur).length() / step));
            for (std::size_t k = 1; k < pieces; ++k)
                out.line_to(bend(pl, total, geom::lerp(cur, l->p, static_cast<double>(k) / pieces)));
            out.line_to(bend(pl, total, l->p));
            cur = l->p;
        } else {
            // The closing edge of a bar runs along the path too.
            const auto pieces = static_cast<std::size_t>(std::ceil((start - cur).length() / step));
            for (std::size_t k = 1; k < pieces; ++k)
                out.line_to(bend(pl, total, geom::lerp(cur, start, static_cast<double>(k) / pieces)));
            out.close();
            cur = start;
        }
    }
    return out;
}

void place_on_path(const model::TextData& text, TextLayout& layout) {
    if (!text.path) return;
    double shift = 0;
    if (text.align_h == model::TextAlignH::center) shift = 0.5 * layout.width;
    if (text.align_h == model::TextAlignH::right) shift = layout.width;
    const double baseline = layout.lines.empty() ? 0 : layout.lines.front().baseline;
    auto placement = build_text_path_placement(*text.path, shift, baseline);
    if (!placement) {
        // Lines keep their characters but point at no glyphs; underlines of text that is not drawn go too.
        layout.glyphs.clear();
        layout.decorations.clear();
        for (LayoutLine& line : layout.lines)
            line.glyph_start = line.glyph_end = 0;
        return;
    }
    layout.glyph_transforms.clear();
    layout.glyph_transforms.reserve(layout.glyphs.size());
    for (const LayoutGlyph& g : layout.glyphs)
        layout.glyph_transforms.push_back(place_on_text_path(*placement, g.x + 0.5 * g.advance, g.y)
                                              .value_or(geom::Affine{0, 0, 0, 0, 0, 0}));
    layout.path = std::move(placement);
}

}  // namespace brendosta::text
