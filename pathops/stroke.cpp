/*
 * Turns a stroked path into the outline to be filled: the path is flattened, cut into dashes if
 * asked, and offset with its joins and caps. outline_stroke leads: stroke_body_outline picks
 * brush, variable width, plain or per-vertex stroking, then a closed inside or outside stroke is
 * cut by its shape, while an open path gets end markers. Point budgets are checked before
 * flattening and again during outlining, and exceeding them yields an empty outline.
 * stroke_refused_points repeats these decisions mostly without outlining, so its conditions have
 * to stay in step with the drawing code.
 */
#include "pathops/stroke.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <variant>

#include "base/overloaded.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "geom/path_walk.h"
#include "pathops/boolean.h"
#include "pathops/brush.h"
#include "pathops/flatten.h"
#include "pathops/width.h"

namespace brendosta::pathops {

namespace {

using geom::Point;
using geom::Vec2;
using model::StrokeCap;
using model::StrokeJoin;

constexpr double kMaxWeight = 1e6;

// Any non-finite limit, infinity included, becomes 4 rather than the upper bound of 100.
double clamped_miter(double limit) {
    return std::clamp(std::isfinite(limit) ? limit : 4.0, 1.0, 100.0);
}

// Onto the three ends a band can have; markers draw over the rest.
StrokeCap band_cap(StrokeCap cap) {
    // A filled circle or diamond keeps a band end of similar shape beneath it; the arrows fall to
    // the default and end the band flat.
    switch (cap) {
        case StrokeCap::round:
        case StrokeCap::circleFilled:
            return StrokeCap::round;
        case StrokeCap::square:
        case StrokeCap::diamondFilled:
            return StrokeCap::square;
        default:
            return StrokeCap::none;
    }
}

// Depends on the order of the enum: every value from lineArrow on counts as a marker, so where a
// new cap is declared decides how it is treated.
bool is_marker(StrokeCap cap) {
    return static_cast<int>(cap) >= static_cast<int>(StrokeCap::lineArrow);
}

// A closed polyline repeats its start as the last point, so the closing edge is included. Fewer
// than two points give 0.
double polyline_length(const std::vector<Point>& pts) {
    double l = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        l += (pts[i] - pts[i - 1]).length();
    return l;
}

// Outline points one vertex of a plain stroke may give on either side: two offset ends, a corner point and
// a round join's or cap's arc.
std::size_t outline_points_per_vertex(double width, StrokeJoin join, StrokeCap cap_start, StrokeCap cap_end) {
    // A round cap at either end raises the estimate for every vertex, which keeps the count an
    // upper bound. With no round part each vertex counts 3 per side.
    const bool round = join == StrokeJoin::round || band_cap(cap_start) == StrokeCap::round ||
                       band_cap(cap_end) == StrokeCap::round;
    return 3 + (round ? round_points(width / 2, std::numbers::pi) : 0);
}

// Whether a plain stroke of `flat` flattened points is refused before it is outlined.
bool polyline_refused(std::size_t flat, double width, StrokeJoin join, StrokeCap cap_start, StrokeCap cap_end,
                      bool dashed) {
    // Has to come first: the count may be saturated, and the product below would then overflow.
    // Dashed strokes skip the second test because their size depends on the dashes, so
    // stroke_polyline checks them as it goes.
    if (flat > kMaxStrokePoints) return true;
    return !dashed &&
           flat * 2 * outline_points_per_vertex(width, join, cap_start, cap_end) > kMaxStrokeOutlinePoints;
}

// Whether a line of length `length` is cut into dashes by the pattern (summing to `pattern_sum`), or
// drawn solid for having too many.
bool cut_into_dashes(std::size_t entries, double length, double pattern_sum) {
    // Estimates the pieces as entries per period times periods: 2 entries summing to 10 on a
    // length of 1000 give 200. Gaps are counted along with dashes. A zero sum gives infinity or
    // NaN, which fails the comparison, so the line is drawn solid.
    return static_cast<double>(entries) * length / pattern_sum < static_cast<double>(kMaxPlainDashes);
}

// The polyline stroker: flattens at the stroke tolerance and offsets each piece with constant half widths.
geom::Path stroke_polyline(const geom::Path& path, double width, StrokeJoin join, double miter_limit,
                           StrokeCap cap_start, StrokeCap cap_end,
                           const std::optional<std::vector<double>>& pattern) {
    geom::Path out;
    // Written as a negation so that a NaN width is refused as well.
    if (!(width > 0) || !std::isfinite(width) || !geom::path_coords_valid(path)) return out;
    // Counting costs no memory, so an oversized path is turned away before its points are stored.
    if (polyline_refused(count_flat_points(path, kStrokeTolerance), width, join, cap_start, cap_end,
                         pattern.has_value()))
        return out;
    const std::vector<Polyline> lines = flatten_polylines(path, kStrokeTolerance);
    const OutlineStyle style{miter_limit, band_cap(cap_start), band_cap(cap_end), join};
    const WidthPair half{width / 2, width / 2};
    double pattern_sum = 0;
    if (pattern) {
        for (double d : *pattern)
            pattern_sum += d;
    }
    std::vector<WidthPair> pairs;
    for (const Polyline& line : lines) {
        // One pair of half widths per point, the same throughout, as the outliner also serves
        // varying widths. The vector keeps its storage from line to line.
        pairs.assign(line.points.size(), half);
        if (pattern) {
            // Decided for each line on its own: a long subpath can fall through to the solid
            // outline while a short one in the same path is dashed.
            if (cut_into_dashes(pattern->size(), polyline_length(line.points), pattern_sum)) {
                for (const DashPiece& d : cut_dashes(line.points, pairs, *pattern, kMaxPlainDashes)) {
                    outline_dash_piece(d, style, out);
                    // Past the budget the whole outline is dropped, not just the rest.
                    // stroke_refused_points reads an empty result as a refusal, so a partial one
                    // would mislead it.
                    if (out.els.size() > kMaxStrokeOutlinePoints) return geom::Path{};
                }
                continue;
            }
        }
        outline_width_polyline(line.points, pairs, line.closed, style, out);
        if (out.els.size() > kMaxStrokeOutlinePoints) return geom::Path{};
    }
    return out;
}

std::optional<geom::PathSeg> first_segment(const geom::Path& path) {
    for (const geom::PathSeg& s : geom::segments(path))
        return s;
    return std::nullopt;
}

std::optional<geom::PathSeg> last_segment(const geom::Path& path) {
    std::optional<geom::PathSeg> last;
    for (const geom::PathSeg& s : geom::segments(path))
        last = s;
    return last;
}

// Direction of travel at an end, pointing out of the path: at the end along the last segment, at the start
// backwards along the first. A curve whose end handle is zero takes its tangent from the other control.
Vec2 end_direction(const geom::PathSeg& s, PathEnd end) {
    // The result is not normalized. For a line from (0, 0) to (10, 0) the end gives (10, 0) and
    // the start (-10, 0).
    return std::visit(
        [&](const auto& seg) -> Vec2 {
            using T = std::decay_t<decltype(seg)>;
            if constexpr (std::is_same_v<T, geom::Line>) {
                return end == PathEnd::end ? seg.p1 - seg.p0 : seg.p0 - seg.p1;
            } else if constexpr (std::is_same_v<T, geom::QuadBez>) {
                return end == PathEnd::end ? 2.0 * (seg.p2 - seg.p1) : -2.0 * (seg.p1 - seg.p0);
            } else {
                if (end == PathEnd::end) {
                    // Tries the near handle, then the other control, then the whole chord. If all
                    // four points coincide the result is zero, which stroke_end_marker rejects.
                    Vec2 d = 3.0 * (seg.p3 - seg.p2);
                    if (d.length() < 1e-9) d = seg.p3 - seg.p1;
                    if (d.length() < 1e-9) d = seg.p3 - seg.p0;
                    return d;
                }
                Vec2 d = -3.0 * (seg.p1 - seg.p0);
                if (d.length() < 1e-9) d = seg.p0 - seg.p2;
                if (d.length() < 1e-9) d = seg.p0 - seg.p3;
                return d;
            }
        },
        s);
}

void append_polygon(std::initializer_list<Point> pts, geom::Path& out) {
    polyline_to_closed_path(std::vector<Point>(pts), out);
}

void append_rect(double x0, double y0, double x1, double y1, geom::Path& out) {
    append_polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, out);
}

// The two paths must be different objects, because inserting a vector's own range into itself is
// undefined. The appended part should begin with a move, or it would continue the last subpath.
void append_all(const geom::Path& from, geom::Path& to) {
    to.els.insert(to.els.end(), from.els.begin(), from.els.end());
}

// prepare_network_stroke clears joins equal to the stroke's before it builds the data, so a join
// found here is meant to differ from the stroke's.
bool own_join_at(const NetworkStrokeData& net, std::uint64_t v) {
    return net.network.valid_vertex(v) && net.network.vertices[v].join.has_value();
}

std::optional<StrokeCap> own_cap_at(const NetworkStrokeData& net, std::uint64_t v) {
    if (!net.network.valid_vertex(v)) return std::nullopt;
    return net.network.vertices[v].cap;
}

// An index past the table gives 0, which fails the callers' tests for exactly two segment ends.
std::uint32_t degree_at(const NetworkStrokeData& net, std::uint64_t v) {
    return v < net.degree.size() ? net.degree[v] : 0;
}

// Where a segment leaves vertex v: toward its own handle, else the other handle, else the far vertex.
std::optional<Vec2> leave_direction(const model::VectorNetwork& n, const model::SegmentEnd& end) {
    // Handles are offsets from their own vertex. Leaving (0, 0) with a zero handle toward (10, 0),
    // whose handle is (0, 5), aims at (10, 5), which normalizes to about (0.894, 0.447).
    if (!n.valid_segment_ends(end.segment)) return std::nullopt;
    const model::Segment& s = n.segments[end.segment];
    const Point v = n.point(end.at_start ? s.a : s.b);
    const Point far = n.point(end.at_start ? s.b : s.a);
    const Vec2 own = end.at_start ? s.ta : s.tb;
    const Point other = far + (end.at_start ? s.tb : s.ta);
    Vec2 d = own;
    // The negated comparisons send NaN on to the next candidate as well; if none is usable the
    // final check returns nothing.
    if (!(d.length() > 1e-9)) d = other - v;
    if (!(d.length() > 1e-9)) d = far - v;
    const double l = d.length();
    if (!(l > 1e-12) || !std::isfinite(l)) return std::nullopt;
    return Vec2{d.x / l, d.y / l};
}

}  // namespace

// Goes through the same early checks as stroke_polyline, so a path refused there for its
// coordinates or point count answers false. One solid line is enough for true, even when the
// others are dashed.
bool dashes_drawn_solid(const geom::Path& path, const model::StrokeProps& stroke) {
    const auto pattern = stroke_dash_pattern(stroke);
    if (!pattern || !geom::path_coords_valid(path) ||
        count_flat_points(path, kStrokeTolerance) > kMaxStrokePoints)
        return false;
    double pattern_sum = 0;
    for (double d : *pattern)
        pattern_sum += d;
    for (const Polyline& line : flatten_polylines(path, kStrokeTolerance))
        if (!cut_into_dashes(pattern->size(), polyline_length(line.points), pattern_sum)) return true;
    return false;
}

geom::Path plain_stroke_outline(const geom::Path& path, double width, const model::StrokeProps& stroke) {
    // Has to precede the clamp, which would turn an infinite width into the maximum and draw it.
    if (!(width > 0) || !std::isfinite(width)) return {};
    return stroke_polyline(path, std::min(width, kMaxWeight), stroke.join, clamped_miter(stroke.miter_limit),
                           stroke.cap_start, stroke.cap_end, stroke_dash_pattern(stroke));
}

std::optional<NetworkStrokeData> prepare_network_stroke(const model::VectorNetwork& network,
                                                        const model::StrokeProps& stroke) {
    // No result means that the network is stroked as an ordinary path. Dashes, width profiles and
    // brushes take that way, so caps and joins set on single vertices have no effect with them.
    const bool has_profile = stroke.width_profile && !stroke.width_profile->points.empty();
    if (stroke_dash_pattern(stroke) || has_profile || stroke.brush) return std::nullopt;
    // Any vertex cap asks for the per-vertex route, even one equal to the stroke's; a join does so
    // only when it differs.
    const bool own =
        std::any_of(network.vertices.begin(), network.vertices.end(), [&](const model::Vertex& v) {
            return v.cap.has_value() || (v.join.has_value() && *v.join != stroke.join);
        });
    if (!own) return std::nullopt;
    model::VectorNetwork net = network;
    // Joins equal to the stroke's are cleared so that just the differing corners get separate
    // treatment later. An unset join compares unequal and is left alone.
    for (model::Vertex& v : net.vertices) {
        if (v.join == stroke.join) v.join.reset();
    }
    NetworkStrokeData data;
    // Rounding corners may change vertices and segments, so the chains and degrees below are taken
    // from the stored network and not from the argument.
    if (auto rounded = model::round_vector_network_corners(net)) {
        data.network = std::move(*rounded);
    } else {
        data.network = std::move(net);
    }
    data.chains = model::vector_network_stroke_subpaths(data.network);
    data.degree.assign(data.network.vertices.size(), 0);
    // Counts segment ends rather than segments: a segment from a vertex back to itself adds 2 to
    // that vertex.
    for (std::size_t i = 0; i < data.network.segments.size(); ++i) {
        if (!data.network.valid_segment_ends(i)) continue;
        ++data.degree[data.network.segments[i].a];
        ++data.degree[data.network.segments[i].b];
    }
    return data;
}

// One contour of a stroke body (a dash, a cap marker, a whole band) as a range of its elements.
struct BodyPiece {
    // A half-open range into the body's elements, meaningful only while that body stays unchanged.
    std::size_t begin = 0, end = 0;
    geom::Rect box;
};

std::vector<BodyPiece> body_pieces(const geom::Path& body) {
    std::vector<BodyPiece> pieces;
    for (std::size_t i = 0; i < body.els.size(); ++i) {
        const geom::PathEl& el = body.els[i];
        // Elements before the first move open a piece at the origin. Each new piece also fixes
        // where the one before it ends.
        if (std::holds_alternative<geom::MoveTo>(el) || pieces.empty()) {
            if (!pieces.empty()) pieces.back().end = i;
            pieces.push_back({i, i, {}});
            const Point p =
                std::holds_alternative<geom::MoveTo>(el) ? std::get<geom::MoveTo>(el).p : Point{0, 0};
            pieces.back().box = geom::Rect::from_points(p, p);
        }
        geom::Rect& box = pieces.back().box;
        // Control points are included. A curve lies within the hull of its control points, so the
        // box can be too large but never too small.
        std::visit(base::Overloaded{[&](const geom::MoveTo& m) { box = box.union_with(m.p); },
                                    [&](const geom::LineTo& l) { box = box.union_with(l.p); },
                                    [&](const geom::QuadTo& q) { box = box.union_with(q.c).union_with(q.p); },
                                    [&](const geom::CubicTo& c) {
                                        box = box.union_with(c.c1).union_with(c.c2).union_with(c.p);
                                    },
                                    [](const geom::ClosePath&) {}},
                   el);
    }
    if (!pieces.empty()) pieces.back().end = body.els.size();
    return pieces;
}

// Pairs of pieces sharing a cell of a grid sized to the typical piece, on average a piece, past which the
// pieces are dense: dashes far shorter than the stroke is wide, each overlapping hundreds of others, on
// which the sweep's cut of their union takes time growing with the square of the overlaps (minutes for
// ten thousand dots).
constexpr std::size_t kDensePairsPerPiece = 16;
// Fewer pieces than this are cut together whatever their overlaps.
constexpr std::size_t kDensePieceCount = 64;

// Enters every piece into the grid cells its box touches, then counts pairs within each cell. A
// pair that shares several cells counts once per cell, so this is an estimate that leans toward
// dense. For 100 pieces the limit is 1600 pairs; all of them in one cell would give 4950.
bool densely_overlapping(std::vector<BodyPiece>& pieces) {
    const std::size_t n = pieces.size();
    if (n < kDensePieceCount) return false;
    std::vector<double> sizes(n);
    geom::Rect all = pieces[0].box;
    for (std::size_t i = 0; i < n; ++i) {
        sizes[i] = std::max(pieces[i].box.width(), pieces[i].box.height());
        all = all.union_with(pieces[i].box);
    }
    // Bodies of invalid coordinates go to the boolean, which refuses them.
    if (!std::isfinite(all.width()) || !std::isfinite(all.height())) return false;
    // The median takes linear time and, unlike a mean, is not stretched by a few very large
    // pieces. It reorders sizes, which from here on no longer match the pieces.
    std::nth_element(sizes.begin(), sizes.begin() + n / 2, sizes.end());
    // Not finer than a 2^20 grid over the whole body, so that cell numbers stay small integers.
    const double cell = std::max({sizes[n / 2], all.width() / 1048576, all.height() / 1048576, 1e-9});
    // Cells all pieces may claim together: past that many the pieces are dense, so the count stays linear.
    const std::size_t max_cells = 64 * n;
    const std::size_t limit = kDensePairsPerPiece * n;
    std::vector<std::uint64_t> cells;
    cells.reserve(4 * n);
    for (const BodyPiece& piece : pieces) {
        const auto cx0 = static_cast<std::uint64_t>((piece.box.x0 - all.x0) / cell);
        const auto cx1 = static_cast<std::uint64_t>((piece.box.x1 - all.x0) / cell);
        const auto cy0 = static_cast<std::uint64_t>((piece.box.y0 - all.y0) / cell);
        const auto cy1 = static_cast<std::uint64_t>((piece.box.y1 - all.y0) / cell);
        // Tested before the cells are stored. The stored number never exceeds max_cells, so the
        // subtraction cannot wrap.
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > max_cells - cells.size()) return true;
        // Column in the high 32 bits and row in the low 32; the lower bound on the cell size keeps
        // both far below that, so two cells never share a number.
        for (std::uint64_t x = cx0; x <= cx1; ++x)
            for (std::uint64_t y = cy0; y <= cy1; ++y)
                cells.push_back(x << 32 | y);
    }
    // Sorting puts equal cells side by side, and a run of k of them adds k * (k - 1) / 2 pairs: 5
    // pieces in a cell give 10.
    std::sort(cells.begin(), cells.end());
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t j = i + 1;
        while (j < cells.size() && cells[j] == cells[i])
            ++j;
        pairs += (j - i) * (j - i - 1) / 2;
        if (pairs > limit) return true;
        i = j;
    }
    return false;
}

// Elements the piece-by-piece cut may hand the sweep in all: each piece goes with the whole shape.
constexpr std::size_t kMaxDenseCutElements = std::size_t{1} << 24;

// The inside or outside stroke's cut of its body (drawn twice as wide on both sides) by the shape. Dense
// pieces are cut one at a time: filled non-zero, the cuts side by side cover what the cut of their union
// does, in time linear in the pieces. None when a cut fails or the work is past its bound.
std::optional<geom::Path> cut_stroke_body(const geom::Path& body, const geom::Path& shape, PathOp op) {
    std::vector<BodyPiece> pieces = body_pieces(body);
    if (!densely_overlapping(pieces)) return path_boolean(body, shape, op);
    // The division comes first so that the product in the second test cannot overflow, and max
    // avoids dividing by zero for an empty shape. For example, 1000 pieces against 100 shape
    // elements with a body of 5000 come to 105000, well within the bound.
    if (pieces.size() > kMaxDenseCutElements / std::max<std::size_t>(shape.els.size(), 1) ||
        body.els.size() + pieces.size() * shape.els.size() > kMaxDenseCutElements) {
        return std::nullopt;
    }
    geom::Path out, piece;
    for (const BodyPiece& p : pieces) {
        piece.els.assign(body.els.begin() + static_cast<std::ptrdiff_t>(p.begin),
                         body.els.begin() + static_cast<std::ptrdiff_t>(p.end));
        auto cut = path_boolean(piece, shape, op);
        // One failed cut gives up the whole result, since carrying on would leave a dash out. The
        // caller then falls back to the uncut body.
        if (!cut) return std::nullopt;
        append_all(*cut, out);
    }
    return out;
}

geom::Path stroke_body_outline(const NetworkStrokeData* network, const model::StrokeProps& stroke,
                               const geom::Path& path, double width) {
    // The width is passed apart from the stroke's weight, because inside and outside strokes ask
    // for twice the weight. A brush goes before a width profile, and if the chosen one yields
    // nothing the stroke is drawn plain without trying the other.
    if (!network) {
        if (stroke.brush) {
            if (auto b = brush_stroke_outline(path, width, stroke, *stroke.brush)) return std::move(*b);
        } else if (stroke.width_profile && !stroke.width_profile->points.empty()) {
            const model::WidthProfile profile = model::normalize_width_profile(stroke.width_profile->points);
            if (auto v = variable_width_outline(path, width, stroke, profile)) return std::move(*v);
        }
        return plain_stroke_outline(path, width, stroke);
    }
    const double miter = clamped_miter(stroke.miter_limit);
    geom::Path out;
    // At a vertex with two segment ends and its own join the band ends flat, because the corner is
    // drawn separately below. Elsewhere the vertex's cap wins over the stroke's.
    auto chain_cap = [&](std::uint64_t v, StrokeCap fallback) {
        if (degree_at(*network, v) == 2 && own_join_at(*network, v)) return StrokeCap::none;
        return own_cap_at(*network, v).value_or(fallback);
    };
    for (const model::NetworkSubpath& chain : network->chains) {
        const StrokeCap cs = chain_cap(chain.start, stroke.cap_start);
        const StrokeCap ce = chain_cap(chain.end, stroke.cap_end);
        // No pattern is passed, as prepare_network_stroke turns dashed strokes away.
        append_all(stroke_polyline(chain.path, width, stroke.join, miter, cs, ce, std::nullopt), out);
    }
    const model::VectorNetwork& net = network->network;
    // Length of the two short arms that carry a corner: width 10 gives 0.5, while width 2 gives
    // the minimum of 0.2.
    const double reach = std::max(0.05 * width, 0.2);
    for (std::uint64_t v = 0; v < net.vertices.size(); ++v) {
        if (!own_join_at(*network, v) || degree_at(*network, v) != 2) continue;
        const std::vector<model::SegmentEnd> ends = model::segment_ends_at_vertex(net, v);
        if (ends.size() < 2) continue;
        const auto d1 = leave_direction(net, ends[0]);
        const auto d2 = leave_direction(net, ends[1]);
        if (!d1 || !d2) continue;
        const Point p = net.point(v);
        geom::Path piece;
        // Runs in along one segment's direction to the vertex and out along the other's, so the
        // middle point is a corner that takes the vertex's own join. The arms have no caps and lie
        // over the ends of the chains.
        piece.move_to(p + reach * *d1);
        piece.line_to(p);
        piece.line_to(p + reach * *d2);
        append_all(stroke_polyline(piece, width, *net.vertices[v].join, miter, StrokeCap::none,
                                   StrokeCap::none, std::nullopt),
                   out);
    }
    return out;
}

std::optional<geom::Path> stroke_end_marker(const geom::Path& path, StrokeCap cap, double width,
                                            PathEnd end) {
    // Takes just the range from lineArrow to diamondFilled; other caps are finished by the band
    // itself.
    if (!is_marker(cap) || static_cast<int>(cap) > static_cast<int>(StrokeCap::diamondFilled)) {
        return std::nullopt;
    }
    const auto seg = end == PathEnd::end ? last_segment(path) : first_segment(path);
    if (!seg) return std::nullopt;
    Vec2 D = end_direction(*seg, end);
    const double dl = D.length();
    // Also true for NaN. An end without a usable direction gets no marker, as there is no way to
    // orient it.
    if (!(dl >= 1e-12) || !std::isfinite(dl)) return std::nullopt;
    D = Vec2{D.x / dl, D.y / dl};
    const Point E = end == PathEnd::end ? geom::end_point(*seg) : geom::start_point(*seg);
    const double w = width;
    // The marker's size is three widths but at least 6 units: width 1 gives 6 and width 4 gives
    // 12. The shapes below are built from the end point E, the outward unit direction D, its
    // perpendicular n, and M, which lies K back from the end.
    const double K = std::max(3 * w, 6.0);
    const Vec2 n{-D.y, D.x};
    const Point M = E - K * D;
    geom::Path out;
    switch (cap) {
        case StrokeCap::lineArrow: {
            // An open V stroked at the path's own width, always with round joins and caps whatever
            // the stroke's settings. At width 4 its wings start 12 back and 8.4 to either side. A
            // round cap is no marker, so nothing further is added.
            geom::Path arrow;
            arrow.move_to(M + 0.7 * K * n);
            arrow.line_to(E);
            arrow.line_to(M - 0.7 * K * n);
            model::StrokeProps s;
            s.join = StrokeJoin::round;
            s.cap_start = s.cap_end = StrokeCap::round;
            s.miter_limit = 4;
            return plain_stroke_outline(arrow, w, s);
        }
        case StrokeCap::triangleArrow:
            // The tip reaches half a width past the end: at width 4 that is 2 beyond it, with a
            // base 12 back and 7.2 to either side.
            append_polygon({E + 0.5 * w * D, M + 0.6 * K * n, M - 0.6 * K * n}, out);
            return out;
        case StrokeCap::reversedTriangle:
            // Points back into the path, with its base across the end point.
            append_polygon({M, E + 0.6 * K * n, E - 0.6 * K * n}, out);
            return out;
        case StrokeCap::circleFilled:
            // 0.4 * K is at least 1.2 widths, so it reaches past the round band end, which extends
            // half a width.
            append_circle(E, 0.4 * K, out);
            return out;
        case StrokeCap::diamondFilled:
            // Corners lie at least 1.5 widths from the end point, enough to cover the square band
            // end, whose corners are half a width out and half a width aside.
            append_polygon({E + 0.5 * K * D, E + 0.5 * K * n, E - 0.5 * K * D, E - 0.5 * K * n}, out);
            return out;
        default:
            return std::nullopt;
    }
}

geom::Path outline_stroke(const geom::Path& path, const model::StrokeProps& stroke_in, bool closed,
                          const model::VectorNetwork* network) {
    // Rejects infinity and NaN ahead of the clamp below, which would make an infinite weight
    // drawable.
    if (!(stroke_in.weight > 0) || !std::isfinite(stroke_in.weight)) return {};
    model::StrokeProps stroke = stroke_in;
    stroke.weight = std::min(stroke.weight, kMaxWeight);
    std::optional<NetworkStrokeData> net;
    if (network) net = prepare_network_stroke(*network, stroke);
    const NetworkStrokeData* data = net ? &*net : nullptr;

    if (closed && stroke.align != model::StrokeAlign::center) {
        // Twice the weight leaves the full weight on the wanted side: weight 3 gives a band of 6,
        // and the cut by the shape keeps the 3 inside or the 3 outside.
        geom::Path body = stroke_body_outline(data, stroke, path, 2 * stroke.weight);
        const PathOp op =
            stroke.align == model::StrokeAlign::inside ? PathOp::intersection : PathOp::difference;
        if (auto cut = cut_stroke_body(body, path, op)) return std::move(*cut);
        // When the cut fails the stroke shows on both sides of the edge rather than vanishing.
        return body;
    }
    // Open paths are drawn centered whatever their alignment, since they have no inside to cut by.
    geom::Path out = stroke_body_outline(data, stroke, path, stroke.weight);
    if (closed) return out;

    auto add_marker = [&](const geom::Path& p, StrokeCap cap, PathEnd end) {
        if (!is_marker(cap)) return;
        if (auto m = stroke_end_marker(p, cap, stroke.weight, end)) append_all(*m, out);
    };
    if (!data) {
        add_marker(path, stroke.cap_start, PathEnd::start);
        add_marker(path, stroke.cap_end, PathEnd::end);
        return out;
    }
    // With no chains this wraps around, but the loop then never runs and the value goes unread.
    const std::size_t last = data->chains.size() - 1;
    for (std::size_t i = 0; i < data->chains.size(); ++i) {
        const model::NetworkSubpath& chain = data->chains[i];
        if (chain.closed) continue;
        // The stroke's own caps put markers only at the start of the first chain and the end of
        // the last. Other chain ends get a marker only from a cap on their vertex, unlike the
        // bands, where the stroke's caps are the fallback for every chain.
        auto cap_at = [&](std::uint64_t v, std::optional<StrokeCap> fallback) {
            if (degree_at(*data, v) == 2 && own_join_at(*data, v)) return StrokeCap::none;
            if (auto own = own_cap_at(*data, v)) return *own;
            return fallback.value_or(StrokeCap::none);
        };
        add_marker(chain.path, cap_at(chain.start, i == 0 ? std::optional(stroke.cap_start) : std::nullopt),
                   PathEnd::start);
        add_marker(chain.path, cap_at(chain.end, i == last ? std::optional(stroke.cap_end) : std::nullopt),
                   PathEnd::end);
    }
    return out;
}

std::optional<std::size_t> stroke_refused_points(const geom::Path& path, const model::StrokeProps& stroke,
                                                 bool closed, const model::VectorNetwork* network,
                                                 const std::function<bool()>& outline_empty) {
    // Nothing is returned here although nothing would be drawn: these strokes are not turned down
    // for their size, which is all this function reports.
    if (!(stroke.weight > 0) || !std::isfinite(stroke.weight) || !geom::path_coords_valid(path))
        return std::nullopt;
    // A brush stamps any path it can walk; past that it is stroked plain.
    if (stroke.brush && brush_preset_from_name(stroke.brush->preset) && geom::walk_path_elements(path))
        return std::nullopt;
    // Follows outline_stroke: the weight is capped first and then doubled for closed inside or
    // outside strokes. The width matters because the points of a round arc depend on it.
    double width = std::min(stroke.weight, kMaxWeight);
    if (closed && stroke.align != model::StrokeAlign::center) width *= 2;
    const auto pattern = stroke_dash_pattern(stroke);
    // The same test stroke_polyline makes before flattening; the count returned is that of the
    // flattened points.
    auto refused = [&](const geom::Path& p, StrokeCap cs, StrokeCap ce) -> std::optional<std::size_t> {
        const std::size_t flat = count_flat_points(p, kStrokeTolerance);
        if (polyline_refused(flat, width, stroke.join, cs, ce, pattern.has_value())) return flat;
        return std::nullopt;
    };
    std::optional<NetworkStrokeData> net;
    if (network) net = prepare_network_stroke(*network, stroke);
    if (!net && pattern) {
        if (auto r = refused(path, stroke.cap_start, stroke.cap_end)) return r;
        // Dashes are outlined one after another until the outline points run out. What the points of the
        // pieces cannot reach is drawn; the rest is known only from the outline.
        double pattern_sum = 0;
        for (double d : *pattern)
            pattern_sum += d;
        DashCount pieces;
        for (const Polyline& line : flatten_polylines(path, kStrokeTolerance)) {
            if (cut_into_dashes(pattern->size(), polyline_length(line.points), pattern_sum)) {
                const DashCount c = count_dashes(line.points, *pattern, kMaxPlainDashes);
                pieces.points += c.points;
                pieces.pieces += c.pieces;
            } else {
                // A line drawn solid for having too many dashes counts with its own points instead
                // of those of its dashes.
                pieces.points += line.points.size();
                pieces.pieces += 2;  // a closed line gives two rings
            }
        }
        const std::size_t per_vertex =
            outline_points_per_vertex(width, stroke.join, stroke.cap_start, stroke.cap_end);
        // Each point gives at most per_vertex outline points on either side, plus two elements per
        // piece: 1000 points in 500 pieces at 3 per vertex come to 7000. Within the budget the
        // outline need not be built.
        if (pieces.points * 2 * per_vertex + 2 * pieces.pieces <= kMaxStrokeOutlinePoints)
            return std::nullopt;
        // The costly case. A caller that already has the outline can answer through outline_empty;
        // an unset function means it is built here. Bad weights and coordinates were excluded
        // above, so an empty outline is read as a refusal.
        const bool empty =
            outline_empty ? outline_empty() : outline_stroke(path, stroke, closed, network).empty();
        if (empty) return pieces.points;
        return std::nullopt;
    }
    if (!net) return refused(path, stroke.cap_start, stroke.cap_end);
    // Each chain is outlined alone; the largest refused is told.
    std::optional<std::size_t> most;
    for (const model::NetworkSubpath& chain : net->chains) {
        // Chooses caps as stroke_body_outline does for its bands, since a round one raises the
        // estimate.
        auto cap = [&](std::uint64_t v, StrokeCap fallback) {
            if (degree_at(*net, v) == 2 && own_join_at(*net, v)) return StrokeCap::none;
            return own_cap_at(*net, v).value_or(fallback);
        };
        const auto r =
            refused(chain.path, cap(chain.start, stroke.cap_start), cap(chain.end, stroke.cap_end));
        if (r && (!most || *r > *most)) most = r;
    }
    return most;
}

geom::Path side_stroke_outline(double width, double height, const std::array<double, 4>& weights,
                               model::StrokeAlign align) {
    // The order is top, right, bottom, left. Negative, NaN and infinite weights become 0, so that
    // side is not drawn and its neighbors do not extend past the corner for it.
    auto weight = [](double w) { return std::isfinite(w) && w > 0 ? w : 0.0; };
    const double t = weight(weights[0]), r = weight(weights[1]), b = weight(weights[2]),
                 l = weight(weights[3]);
    // The share of each weight that lies outside the box; the remaining 1 - f lies inside.
    const double f = align == model::StrokeAlign::inside   ? 0.0
                     : align == model::StrokeAlign::center ? 0.5
                                                           : 1.0;
    const double W = width, H = height;
    geom::Path out;
    // Top and bottom take the corners, and the left and right bars fit between them, so that
    // corners are not drawn twice. For a 100 by 50 box with centered weights of 4, the top spans
    // (-2, -2) to (102, 2) and the left bar (-2, 2) to (2, 48).
    if (t > 0) append_rect(-f * l, -f * t, W + f * r, (1 - f) * t, out);
    if (b > 0) append_rect(-f * l, H - (1 - f) * b, W + f * r, H + f * b, out);
    if (l > 0) append_rect(-f * l, (1 - f) * t, (1 - f) * l, H - (1 - f) * b, out);
    if (r > 0) append_rect(W - (1 - f) * r, (1 - f) * t, W + f * r, H - (1 - f) * b, out);
    return out;
}

}  // namespace brendosta::pathops
