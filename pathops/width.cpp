/*
 * Turns a stroked path into filled closed subpaths whose width may change along the way. The path
 * is flattened, extra points are inserted, two half widths are sampled for each point, and each
 * subpath, or each dash cut from it, goes to outline_width_polyline. That function builds unit
 * segments, offsets them once per side and links the sides with caps into one ring, or gives two
 * opposite rings for a closed line. Points and half widths are matched by index at every stage, so
 * the two lists must stay in step. Results are appended to paths or vectors that the caller owns.
 */
#include "pathops/width.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/arc.h"

namespace brendosta::pathops {

namespace {

using geom::Point;
using geom::Vec2;
using model::StrokeCap;
using model::StrokeJoin;

constexpr double kPi = std::numbers::pi;
// Round joins and caps keep their chords within this distance of the arc.
constexpr double kArcTolerance = 0.05;

double half_on(const WidthPair& w, int side) {
    return side > 0 ? w.plus : w.minus;
}

// Segments of an arc of radius r turning by |angle|: at least 2, at most 64.
int arc_steps(double r, double angle) {
    // A chord spanning angle s strays r * (1 - cos(s / 2)) from its arc; this solves for s at the
    // tolerance. With r = 10, acos(0.995) is about 0.1, so s is 0.2 and a half turn takes 16
    // segments. The clamp matters below r = 0.025, where the argument would leave acos's domain.
    const double step = 2 * std::acos(std::clamp(1 - kArcTolerance / r, -1.0, 1.0));
    double k = std::ceil(std::fabs(angle) / std::max(step, 0.001));
    // The negated test also catches NaN, and the cap is applied while k is still a double, so the
    // cast is in range.
    if (!(k >= 2)) k = 2;
    return static_cast<int>(std::min(k, 64.0));
}

WidthPair lerp_pair(const WidthPair& a, const WidthPair& b, double f) {
    return {a.plus + (b.plus - a.plus) * f, a.minus + (b.minus - a.minus) * f};
}

// t is a fraction of the subpath's length; the profile's side values are factors, scaled here by
// half the stroke width.
WidthPair pair_at(const model::WidthProfile& profile, double t, double half) {
    const model::SideWidths s = model::width_profile_at(profile, t);
    // left is the (1 - bias) side, drawn opposite the normal; right is on the normal's side.
    return {s.right * half, s.left * half};
}

}  // namespace

std::vector<WidthSegment> width_segments(std::span<const Point> points, std::span<const WidthPair> pairs) {
    std::vector<WidthSegment> out;
    // Surplus entries in the longer list are ignored.
    const std::size_t n = std::min(points.size(), pairs.size());
    if (n >= 2) out.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vec2 v = points[i + 1] - points[i];
        const double len = v.length();
        // Dropping short segments keeps the division below sound. When repeated points carry
        // different pairs, the neighbours then meet with prev.w1 unlike cur.w0, which is why the
        // offsetter reads a width from each.
        if (!(len > 1e-9)) continue;
        const Vec2 d{v.x / len, v.y / len};
        out.push_back({points[i], points[i + 1], pairs[i], pairs[i + 1], d, {-d.y, d.x}});
    }
    return out;
}

// Walks the segments and lets each vertex add the end of one offset edge, the join, and the start
// of the next. An open line also gets its two end points. A closed one has none and finishes with
// the vertex between the last and first segments.
std::vector<Point> offset_polyline_side(std::span<const WidthSegment> segments, int side, bool closed,
                                        double miter_limit, StrokeJoin join) {
    std::vector<Point> out;
    if (segments.empty()) return out;
    const double b = side > 0 ? 1.0 : -1.0;
    out.reserve(segments.size() * 2 + 2);
    auto vertex = [&](const WidthSegment& prev, const WidthSegment& cur) {
        const Point D = cur.p0;
        const double u = half_on(prev.w1, side);
        const double v = half_on(cur.w0, side);
        const Vec2 C = prev.n;
        const Vec2 E = cur.n;
        // x and y are the cosine and sine of the turn, as both directions are unit vectors; y > 0
        // bends towards the normal.
        const double x = prev.d.dot(cur.d);
        const double y = prev.d.cross(cur.d);
        // A slight turn, as the flattening of a curve makes at every point: the two offset lines meet
        // close to both ends, on either side, and their meeting point alone is the outline (a round or
        // bevelled join within the arc tolerance of it), where the corner's three points would give the
        // same area with three times the points.
        if (u == v && u > 0 && x > 0.9) {
            const Vec2 s = C + E;
            const double sl = s.length();
            const double c = std::sqrt(std::max((1 + x) / 2, 0.0));  // cos of half the turn
            const double reach = u * std::fabs(y) / (1 + x);         // u tan(J / 2)
            const bool close =
                join == StrokeJoin::miter ? miter_limit * c >= 1 : u * (1 / c - 1) <= kArcTolerance;
            // The meeting point shifts by `reach` along both segments. If it passed the far end of
            // a short one, the offset line would fold back.
            if (sl > 1e-9 && c > 0 && close && reach <= (prev.p1 - prev.p0).length() &&
                reach <= (cur.p1 - cur.p0).length()) {
                // The point lies u / c along the bisector of the two normals. For u = 5 and a 10
                // degree turn, c is 0.9962 and the distance 5.019, only 0.019 beyond the arc, so
                // round and bevel joins accept it too.
                out.push_back(D + (b * u / c / sl) * s);
                return;
            }
        }
        out.push_back(D + b * u * C);
        const bool straight = x > 0 && std::fabs(y) < 1e-12;
        if (!straight) {
            // On a full reversal the sign of y tells nothing, so the minus side is taken as the
            // outer one. That fits J = +pi: turning the minus offset by +pi sweeps ahead of the
            // line's end, while the plus offset would sweep back over it.
            const bool reversal = std::fabs(y) < 1e-12;  // and x <= 0
            const bool outer = reversal ? b < 0 : b * y < 0;
            if (outer) {
                const double J = reversal ? kPi : std::atan2(y, x);
                if (join == StrokeJoin::miter) {
                    const double c = std::cos(J / 2);
                    const Vec2 s = C + E;
                    const double sl = s.length();
                    // The mitre tip is u / c from the vertex, using the mean when the widths
                    // differ: a right angle at half width 5 gives 7.07. Past the limit no tip is
                    // added, and the points on either side of it form a bevel. A reversal has c
                    // near 0 and ends up there as well.
                    if (c > 1e-6 && miter_limit >= 1 / c && sl > 1e-9) {
                        out.push_back(D + (b * ((u + v) / 2) / c / sl) * s);
                    }
                } else if (join == StrokeJoin::round) {
                    const double r = std::max(u, v);
                    if (r > 0.05 && std::isfinite(J)) {
                        const int k = arc_steps(r, J);
                        const Vec2 from = b * u * C;
                        const double a0 = std::atan2(from.y, from.x);
                        // Only interior points are added, since both arc ends are pushed outside
                        // this branch. The radius slides from u to v, so unequal widths blend
                        // along the arc.
                        for (int i = 1; i < k; ++i) {
                            const double f = static_cast<double>(i) / k;
                            const double a = a0 + J * f;
                            const double rad = u + (v - u) * f;
                            out.push_back({D.x + rad * std::cos(a), D.y + rad * std::sin(a)});
                        }
                    }
                }
            } else {
                // On the inner side the offset edges cross, so the outline returns to the path's
                // own vertex between them.
                out.push_back(D);
            }
        }
        out.push_back(D + b * v * E);
    };
    if (!closed)
        out.push_back(segments.front().p0 + b * half_on(segments.front().w0, side) * segments.front().n);
    for (std::size_t i = 1; i < segments.size(); ++i)
        vertex(segments[i - 1], segments[i]);
    if (closed) {
        vertex(segments.back(), segments.front());
    } else {
        out.push_back(segments.back().p1 + b * half_on(segments.back().w1, side) * segments.back().n);
    }
    return out;
}

void width_outline_cap(Point p, Vec2 d, double e, double f, StrokeCap cap, std::vector<Point>& out) {
    const Vec2 m{-d.y, d.x};
    // Unequal sides put the cap's centre off the line. With e = 6 and f = 2 the band runs from +6
    // to -2, so the centre moves by 2 and the radius is 4.
    const Point H = p + ((e - f) / 2) * m;
    const double g = (e + f) / 2;
    switch (cap) {
        case StrokeCap::round:
        case StrokeCap::circleFilled: {
            if (!(g > 0.05)) return;
            const int k = arc_steps(g, kPi);
            const double a = std::atan2(m.y, m.x);
            for (int i = 1; i < k; ++i) {
                // The angle falls from the m side through d, a quarter turn on, to the opposite
                // side. Both ends are left out because the caller already has them.
                const double ang = a - kPi * i / k;
                out.push_back({H.x + g * std::cos(ang), H.y + g * std::sin(ang)});
            }
            return;
        }
        case StrokeCap::square:
        case StrokeCap::diamondFilled:
            out.push_back(H + g * m + g * d);
            out.push_back(H - g * m + g * d);
            return;
        default:
            // Other caps add no points, so the two sides are joined by a straight edge.
            return;
    }
}

std::size_t round_points(double r, double angle) {
    // The threshold and the count must match the loops in the round joins and caps, which skip
    // both ends of the arc: 16 segments add 15 points.
    if (!(r > 0.05)) return 0;
    return static_cast<std::size_t>(arc_steps(r, angle) - 1);
}

void polyline_to_closed_path(std::span<const Point> points, geom::Path& out) {
    if (points.empty()) return;
    // Grow geometrically: outlines are appended piece after piece.
    const std::size_t need = out.els.size() + points.size() + 1;
    // `need` covers one move, a line for each further point and one close.
    if (out.els.capacity() < need) out.els.reserve(std::max(need, 2 * out.els.capacity()));
    out.move_to(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        out.line_to(points[i]);
    out.close();
}

void append_circle(Point centre, double radius, geom::Path& out) {
    const geom::Path c = geom::ellipse_to_path(centre, {radius, radius}, 0, kArcTolerance);
    out.els.insert(out.els.end(), c.els.begin(), c.els.end());
}

void outline_width_polyline(std::span<const Point> points, std::span<const WidthPair> pairs, bool closed,
                            const OutlineStyle& style, geom::Path& out) {
    const std::vector<WidthSegment> segs = width_segments(points, pairs);
    if (segs.empty()) {
        if (points.empty() || pairs.empty()) return;
        // No segment survived, so there is no direction to offset from. A round start cap leaves a
        // dot whose radius is the mean half width; other start caps leave nothing.
        const double r = (pairs[0].plus + pairs[0].minus) / 2;
        if ((style.cap_start == StrokeCap::round || style.cap_start == StrokeCap::circleFilled) && r > 0) {
            append_circle(points[0], r, out);
        }
        return;
    }
    std::vector<Point> plus = offset_polyline_side(segs, 1, closed, style.miter_limit, style.join);
    std::vector<Point> minus = offset_polyline_side(segs, -1, closed, style.miter_limit, style.join);
    if (closed) {
        polyline_to_closed_path(plus, out);
        // Reversing one ring makes the two wind in opposite directions, so the inner one cuts a
        // hole under the nonzero rule.
        std::reverse(minus.begin(), minus.end());
        polyline_to_closed_path(minus, out);
        return;
    }
    const WidthSegment& last = segs.back();
    const WidthSegment& first = segs.front();
    // The single ring runs along the plus side, round the end cap, back along the minus side and
    // round the start cap, so the order of these appends matters.
    width_outline_cap(last.p1, last.d, last.w1.plus, last.w1.minus, style.cap_end, plus);
    plus.insert(plus.end(), minus.rbegin(), minus.rend());
    // The start cap faces backwards, which swaps the sides: its first half width is the minus one.
    width_outline_cap(first.p0, {-first.d.x, -first.d.y}, first.w0.minus, first.w0.plus, style.cap_start,
                      plus);
    polyline_to_closed_path(plus, out);
}

std::optional<std::vector<double>> stroke_dash_pattern(const model::StrokeProps& stroke) {
    std::vector<double> out;
    double sum = 0;
    for (double d : stroke.dashes) {
        // Unusable entries are dropped one by one, but zeros stay because a zero dash can still
        // show its caps.
        if (std::isfinite(d) && d >= 0) {
            out.push_back(d);
            sum += d;
        }
    }
    if (!(sum > 0.01)) return std::nullopt;
    if (out.size() % 2 == 1) {
        // n is fixed first because `out` grows inside the loop. [5, 3, 2] becomes [5, 3, 2, 5, 3,
        // 2], so dashes and gaps alternate over a whole cycle.
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(out[i]);
    }
    return out;
}

namespace {

// The dash walk shared by cutting and counting: `vertex(i)` keeps point i of the polyline in the current
// piece, `cut(j, f)` a boundary at fraction f of segment j, `end()` closes the piece.
template <class Vertex, class Cut, class End>
void walk_dashes(std::span<const Point> points, std::size_t n, std::span<const double> pattern,
                 std::size_t max_dashes, Vertex&& vertex, Cut&& cut, End&& end) {
    if (n == 0 || pattern.empty()) return;
    std::size_t entry = 0, pieces = 0;
    // What is left of the current entry carries over from segment to segment, so dashes run round
    // corners.
    double remaining = pattern[0];
    bool on = true;
    vertex(std::size_t{0});
    for (std::size_t j = 0; j + 1 < n && pieces < max_dashes; ++j) {
        const double g = (points[j + 1] - points[j]).length();
        double pos = 0;
        // With pattern [4, 2] on one segment of length 10, cuts fall at 4 and 6, giving pieces 0-4
        // and 6-10. The strict test puts a boundary that lands exactly on a point off until the
        // next segment, so none is made at the very end.
        while (g - pos > remaining && pieces < max_dashes) {
            pos += remaining;
            // Each boundary is reported whether it ends a dash or starts one; in the second case
            // the cut point opens the next piece.
            cut(j, g > 0 ? pos / g : 0);
            if (on) {
                end();
                ++pieces;
            }
            on = !on;
            entry = (entry + 1) % pattern.size();
            remaining = pattern[entry];
        }
        remaining -= g - pos;
        if (on) vertex(j + 1);
    }
    // The dash still running at the end of the line is closed here, unless the limit has been
    // reached.
    if (on && pieces < max_dashes) end();
}

}  // namespace

std::vector<DashPiece> cut_dashes(std::span<const Point> points, std::span<const WidthPair> pairs,
                                  std::span<const double> pattern, std::size_t max_dashes) {
    std::vector<DashPiece> out;
    DashPiece piece;
    walk_dashes(
        points, std::min(points.size(), pairs.size()), pattern, max_dashes,
        [&](std::size_t i) {
            piece.points.push_back(points[i]);
            piece.pairs.push_back(pairs[i]);
        },
        [&](std::size_t j, double f) {
            piece.points.push_back(geom::lerp(points[j], points[j + 1], f));
            piece.pairs.push_back(lerp_pair(pairs[j], pairs[j + 1], f));
            piece.direction = points[j + 1] - points[j];
        },
        [&] {
            out.push_back(std::move(piece));
            // A moved-from piece has unspecified contents, so a fresh one is assigned before the
            // next dash.
            piece = DashPiece{};
        });
    return out;
}

void outline_dash_piece(const DashPiece& piece, const OutlineStyle& style, geom::Path& out) {
    const bool zero_length =
        !piece.points.empty() && std::all_of(piece.points.begin(), piece.points.end(),
                                             [&](const Point& q) { return q == piece.points.front(); });
    const double len = piece.direction.length();
    if (zero_length && !piece.pairs.empty() &&
        (style.cap_start == StrokeCap::square || style.cap_end == StrokeCap::square) && len > 0 &&
        std::isfinite(len)) {
        // A hair-short piece along the line: its square caps make the square.
        constexpr double kHair = 1e-6;
        const Point at = piece.points.front();
        const Point points[] = {
            at, {at.x + piece.direction.x / len * kHair, at.y + piece.direction.y / len * kHair}};
        const WidthPair pairs[] = {piece.pairs.front(), piece.pairs.front()};
        outline_width_polyline(points, pairs, false, style, out);
        return;
    }
    outline_width_polyline(piece.points, piece.pairs, false, style, out);
}

DashCount count_dashes(std::span<const Point> points, std::span<const double> pattern,
                       std::size_t max_dashes) {
    DashCount c;
    walk_dashes(
        points, points.size(), pattern, max_dashes, [&](std::size_t) { ++c.points; },
        [&](std::size_t, double) { ++c.points; }, [&] { ++c.pieces; });
    return c;
}

std::optional<geom::Path> variable_width_outline(const geom::Path& path, double width,
                                                 const model::StrokeProps& stroke,
                                                 const model::WidthProfile& profile) {
    // An empty path means there is nothing to draw, unlike none, which asks for the plain outline.
    if (!(width > 0) || !std::isfinite(width)) return geom::Path{};
    auto subpaths = geom::walk_path_elements(path);
    if (!subpaths) return std::nullopt;
    const double half = width / 2;
    const OutlineStyle style{
        std::clamp(std::isfinite(stroke.miter_limit) ? stroke.miter_limit : 4, 1.0, 100.0), stroke.cap_start,
        stroke.cap_end, stroke.join};
    const auto pattern = stroke_dash_pattern(stroke);
    double pattern_sum = 0;
    if (pattern) {
        for (double d : *pattern)
            pattern_sum += d;
    }
    // The budget is shared: each subpath takes its points from what the earlier ones left.
    std::size_t budget = kMaxWidthPoints;
    geom::Path out;
    for (const geom::FlatSubpath& sub : *subpaths) {
        const double L = sub.total_length();
        if (!(L > 1e-9)) continue;
        const double step = L / 128;
        // Count before allocating: every kept point plus the points inserted between neighbours.
        std::size_t count = 1;
        // Each gap counts at least once, for its end point. A square of side 25 has L = 100 and
        // step 0.78125, so each side gives 32 and the count is 129. The insertion loop below uses
        // the same formula and must keep doing so.
        for (std::size_t i = 1; i < sub.points.size(); ++i) {
            const double g = sub.lengths[i] - sub.lengths[i - 1];
            count += static_cast<std::size_t>(std::clamp(std::ceil(g / step), 1.0, 40000.0));
            if (count > budget) return std::nullopt;
        }
        std::vector<Point> pts;
        std::vector<double> lens;
        pts.reserve(count);
        lens.reserve(count);
        pts.push_back(sub.points[0]);
        lens.push_back(sub.lengths[0]);
        for (std::size_t i = 1; i < sub.points.size(); ++i) {
            const double l0 = sub.lengths[i - 1];
            const double g = sub.lengths[i] - l0;
            const auto k = static_cast<std::size_t>(std::clamp(std::ceil(g / step), 1.0, 40000.0));
            for (std::size_t j = 1; j < k; ++j) {
                const double f = static_cast<double>(j) / k;
                pts.push_back(geom::lerp(sub.points[i - 1], sub.points[i], f));
                lens.push_back(l0 + g * f);
            }
            pts.push_back(sub.points[i]);
            lens.push_back(sub.lengths[i]);
        }
        std::vector<WidthPair> pairs;
        pairs.reserve(pts.size());
        // Widths are sampled along the whole subpath before dashes are cut, so the profile does
        // not restart at each dash.
        for (double s : lens)
            pairs.push_back(pair_at(profile, s / L, half));

        // Estimates the pattern entries, dashes and gaps alike, along the subpath: [4, 2] over a
        // length of 600 gives 200. The sum exceeds 0.01 whenever a pattern exists, so the division
        // is sound.
        const bool dashed = pattern && static_cast<double>(pattern->size()) * L / pattern_sum <
                                           static_cast<double>(kMaxWidthDashes);
        if (dashed) {
            // Dashes of a closed subpath are open pieces too, so none is joined across its start
            // point.
            for (const DashPiece& d : cut_dashes(pts, pairs, *pattern, kMaxWidthDashes)) {
                outline_dash_piece(d, style, out);
            }
        } else {
            outline_width_polyline(pts, pairs, sub.closed, style, out);
        }
        budget -= pts.size();
    }
    return out;
}

std::optional<SubpathNearest> nearest_on_subpaths(std::span<const geom::FlatSubpath> subpaths, Point p) {
    std::optional<SubpathNearest> best;
    for (std::size_t i = 0; i < subpaths.size(); ++i) {
        auto n = geom::nearest_on_polyline(subpaths[i], p);
        if (!n) continue;
        // A NaN distance holds its place only until a real one turns up; std::isless is false for
        // NaN and raises no floating-point exception.
        if (!best || std::isless(n->distance, best->nearest.distance) ||
            (std::isnan(best->nearest.distance) && !std::isnan(n->distance))) {
            best = SubpathNearest{i, *n};
        }
    }
    return best;
}

}  // namespace brendosta::pathops
