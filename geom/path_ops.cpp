/*
 * Measures and rewrites paths by walking their elements while carrying the current point, since an
 * element does not store where it starts. Area and winding use a walk that closes every subpath;
 * the tight bounds and the length use the Segments iterator, which adds a closing line only at an
 * explicit close. The maths for a single segment is left to other overloads, whose results are
 * summed or united here. Flattening picks a line count for each curve from its control points and
 * sends the lines to a sink, which either streams them or fills a Path.
 */
#include "geom/path_ops.h"

#include <algorithm>
#include <cmath>

#include "base/overloaded.h"
#include "geom/bezier.h"

namespace brendosta::geom {

namespace {

constexpr double kMaxPieces = 65536;  // bounds the flattening of huge or wild curves

using base::Overloaded;

// Calls seg(PathSeg) for every drawn segment, every subpath counted as closed.
template <class F>
void for_each_closed_segment(const Path& path, F&& seg) {
    Point start;
    Point last;
    bool open = false;  // a subpath with drawn segments that is not closed yet
    // Adds the missing closing line and takes the current point back to the subpath's start, so
    // elements after a close without a move continue from there. Once it has run, a second call
    // draws nothing, which makes a close followed by a move harmless.
    auto close_subpath = [&] {
        if (open && last != start) seg(PathSeg{Line{last, start}});
        open = false;
        last = start;
    };
    for (const PathEl& el : path.els) {
        std::visit(Overloaded{[&](const MoveTo& m) {
                                  // Has to run before start is overwritten, because the closing
                                  // line still ends at the old start.
                                  close_subpath();
                                  start = last = m.p;
                              },
                              [&](const LineTo& l) {
                                  seg(PathSeg{Line{last, l.p}});
                                  last = l.p;
                                  open = true;
                              },
                              [&](const QuadTo& q) {
                                  seg(PathSeg{QuadBez{last, q.c, q.p}});
                                  last = q.p;
                                  open = true;
                              },
                              [&](const CubicTo& c) {
                                  seg(PathSeg{CubicBez{last, c.c1, c.c2, c.p}});
                                  last = c.p;
                                  open = true;
                              },
                              [&](const ClosePath&) { close_subpath(); }},
                   el);
    }
    close_subpath();
}

}  // namespace

// Steps over elements until one yields a segment and leaves index_ one past it. Moves only set the
// points. All progress sits in index_, start_ and last_, so a copied iterator goes on
// independently.
void Segments::iterator::advance() {
    const std::size_t n = els_->size();
    while (index_ < n) {
        const PathEl& el = (*els_)[index_++];
        switch (el.index()) {
            case 0:
                start_ = last_ = std::get<MoveTo>(el).p;
                break;
            case 1: {
                Point p = std::get<LineTo>(el).p;
                seg_ = Line{last_, p};
                last_ = p;
                return;
            }
            case 2: {
                const auto& q = std::get<QuadTo>(el);
                seg_ = QuadBez{last_, q.c, q.p};
                last_ = q.p;
                return;
            }
            case 3: {
                const auto& c = std::get<CubicTo>(el);
                seg_ = CubicBez{last_, c.c1, c.c2, c.p};
                last_ = c.p;
                return;
            }
            default: {
                bool draws = last_ != start_;
                // The old end is saved because last_ returns to the start whether or not a closing
                // line is drawn.
                Point from = last_;
                last_ = start_;
                if (draws) {
                    seg_ = Line{from, start_};
                    return;
                }
                break;
            }
        }
    }
    // One beyond n, since n is still a valid position while the last element's segment is held:
    // for a move and a line n is 2, the line is held at index 2 and the end is 3.
    index_ = n + 1;
}

// Equality compares index_ alone, so the points and the segment can stay at their defaults.
Segments::iterator Segments::end() const {
    iterator it;
    it.els_ = els_;
    it.index_ = els_->size() + 1;
    return it;
}

std::optional<Rect> bounding_box(const Path& path) {
    std::optional<Rect> box;
    auto add = [&box](const Rect& r) { box = box ? box->union_with(r) : r; };
    for (const PathEl& el : path.els) {
        // The segment loop below skips moves, so a path holding just a move gets its box here.
        if (const auto* m = std::get_if<MoveTo>(&el)) add(Rect::from_points(m->p, m->p));
    }
    for (const PathSeg& s : segments(path))
        add(bounding_box(s));
    return box;
}

// A Bezier curve stays inside the hull of its control points, so their box also holds everything
// drawn, with no need to solve for the curve's extremes.
std::optional<Rect> control_box(const Path& path) {
    std::optional<Rect> box;
    auto add = [&box](Point p) { box = box ? box->union_with(p) : Rect::from_points(p, p); };
    // Drawing before the first move starts at (0, 0), as the segments and the tight box have it.
    bool started = false;
    for (const PathEl& el : path.els) {
        if (!started && !std::holds_alternative<ClosePath>(el)) {
            started = true;
            if (!std::holds_alternative<MoveTo>(el)) add(Point{0, 0});
        }
        std::visit(Overloaded{[&](const MoveTo& m) { add(m.p); }, [&](const LineTo& l) { add(l.p); },
                              [&](const QuadTo& q) {
                                  add(q.c);
                                  add(q.p);
                              },
                              [&](const CubicTo& c) {
                                  add(c.c1);
                                  add(c.c2);
                                  add(c.p);
                              },
                              [](const ClosePath&) {}},
                   el);
    }
    return box;
}

double signed_area(const Path& path) {
    double area = 0;
    // The shares of single segments add up to an area only round a closed boundary, so open
    // subpaths need the implied line that segments() leaves out.
    for_each_closed_segment(path, [&area](const PathSeg& s) { area += signed_area(s); });
    return area;
}

int winding(const Path& path, Point p) {
    int w = 0;
    for_each_closed_segment(path, [&w, p](const PathSeg& s) { w += winding(s, p); });
    return w;
}

double perimeter(const Path& path, double accuracy) {
    std::size_t curves = 0;
    for (const PathEl& el : path.els) {
        if (el.index() == 2 || el.index() == 3) ++curves;
    }
    // Lines are exact, so the curves share the whole allowance.
    double each = curves > 0 ? accuracy / static_cast<double>(curves) : accuracy;
    // With accuracy 0.1 and four curves each gets 0.025, so errors of that size add up to at most
    // 0.1 even if they all have the same sign.
    double total = 0;
    for (const PathSeg& s : segments(path))
        total += arc_length(s, each);
    return total;
}

// Cuts the path into runs of drawing elements, each ended by a move, a close or the end of the
// path, and writes every run from its last point back. The closing line is not written out: A, B,
// C, close becomes C, B, A, close, where the new close draws A to C. A run that follows a close
// without a move gets a move of its own, since its first point changes.
Path reversed(const Path& path) {
    Path out;
    out.els.reserve(path.els.size());
    const auto& els = path.els;
    std::size_t i = 0;
    Point start;  // start of the current subpath, also for elements after a close without a move
    while (i < els.size()) {
        if (els[i].index() == 4) {  // a stray close draws nothing
            ++i;
            continue;
        }
        std::size_t first = i;
        if (const auto* m = std::get_if<MoveTo>(&els[i])) {
            start = m->p;
            first = ++i;
        }
        while (i < els.size() && els[i].index() != 0 && els[i].index() != 4)
            ++i;
        bool closed = i < els.size() && els[i].index() == 4;
        // Points where each drawing element starts, to write them backwards.
        std::vector<Point> from;
        from.reserve(i - first);
        Point last = start;
        for (std::size_t k = first; k < i; ++k) {
            from.push_back(last);
            std::visit(Overloaded{[&](const LineTo& l) { last = l.p; }, [&](const QuadTo& q) { last = q.p; },
                                  [&](const CubicTo& c) { last = c.p; }, [](const auto&) {}},
                       els[k]);
        }
        out.move_to(last);
        // Testing before the decrement visits i - 1 down to first without wrapping the unsigned
        // index. A lone move has no elements here and stays a lone move.
        for (std::size_t k = i; k-- > first;) {
            // An element now ends where it used to start. A cubic also swaps its two control
            // points, while a quadratic keeps its single one.
            Point to = from[k - first];
            std::visit(
                Overloaded{[&](const LineTo&) { out.line_to(to); },
                           [&](const QuadTo& q) { out.quad_to(q.c, to); },
                           [&](const CubicTo& c) { out.cubic_to(c.c2, c.c1, to); }, [](const auto&) {}},
                els[k]);
        }
        if (closed) {
            out.close();
            ++i;
        }
    }
    return out;
}

namespace {

// NaN fails the comparison and falls back like zero, negative and infinite values, so
// flatten_pieces never divides by zero.
double clean_tolerance(double tolerance) {
    return tolerance > 1e-9 && std::isfinite(tolerance) ? tolerance : 1e-9;
}

// Wang's bound: n pieces keep a degree-d curve within tolerance of its chords when
// n >= sqrt(d (d - 1) / 8 * M / tolerance), M the largest second difference of the control points.
double flatten_pieces(double m, double k, double tolerance) {
    // For the quadratic (0, 0), (1, 1), (2, 0) and tolerance 0.01, m is 2 and k is 0.25; the root
    // of 50 is about 7.07, which gives 8 pieces.
    double n = std::ceil(std::sqrt(k * m / tolerance));
    // Evenly spaced control points on a line give 0, and NaN fails the test; both become one line.
    // The cap below also brings infinity down to a count that can be cast to an integer.
    if (!(n >= 1)) return 1.0;
    return std::min(n, kMaxPieces);
}

// The factor k is d (d - 1) / 8 from the bound above: 0.25 for degree 2 and 0.75 for degree 3.
double quad_pieces(const QuadBez& c, double tolerance) {
    return flatten_pieces(((c.p0 - c.p1) - (c.p1 - c.p2)).length(), 0.25, tolerance);
}

double cubic_pieces(const CubicBez& c, double tolerance) {
    double m = std::max(((c.p0 - c.p1) - (c.p1 - c.p2)).length(), ((c.p1 - c.p2) - (c.p2 - c.p3)).length());
    return flatten_pieces(m, 0.75, tolerance);
}

template <class Sink>
void flatten_into(const Path& path, double tolerance, Sink&& sink) {
    tolerance = clean_tolerance(tolerance);
    Point last;
    for (const PathEl& el : path.els) {
        switch (el.index()) {
            case 0:
                last = std::get<MoveTo>(el).p;
                sink(el);
                break;
            case 1:
                last = std::get<LineTo>(el).p;
                sink(el);
                break;
            case 2: {
                const auto& q = std::get<QuadTo>(el);
                QuadBez c{last, q.c, q.p};
                double n = quad_pieces(c, tolerance);
                // Only interior points are evaluated, at equal parameter steps, and one piece has
                // none. The end point is sent as stored, so the curve ends exactly there without
                // rounding.
                for (double i = 1; i < n; ++i)
                    sink(PathEl{LineTo{eval(c, i / n)}});
                sink(PathEl{LineTo{q.p}});
                last = q.p;
                break;
            }
            case 3: {
                const auto& cu = std::get<CubicTo>(el);
                CubicBez c{last, cu.c1, cu.c2, cu.p};
                double n = cubic_pieces(c, tolerance);
                for (double i = 1; i < n; ++i)
                    sink(PathEl{LineTo{eval(c, i / n)}});
                sink(PathEl{LineTo{cu.p}});
                last = cu.p;
                break;
            }
            default:
                sink(el);
                break;
        }
    }
}

}  // namespace

// Lines made from curves reach the sink as references to temporaries, so it must copy what it
// wants to keep.
void flatten(const Path& path, double tolerance, const std::function<void(const PathEl&)>& sink) {
    flatten_into(path, tolerance, sink);
}

Path flatten(const Path& path, double tolerance) {
    // Count first so the output is allocated once.
    double tol = clean_tolerance(tolerance);
    // Repeats the piece counts flatten_into will use, so the two should change together. The count
    // only sizes the reservation: a mismatch would cost memory or a reallocation, not a wrong
    // path.
    std::size_t count = 0;
    Point last;
    for (const PathEl& el : path.els) {
        switch (el.index()) {
            case 0:
                last = std::get<MoveTo>(el).p;
                ++count;
                break;
            case 1:
                last = std::get<LineTo>(el).p;
                ++count;
                break;
            case 2: {
                const auto& q = std::get<QuadTo>(el);
                count += static_cast<std::size_t>(quad_pieces(QuadBez{last, q.c, q.p}, tol));
                last = q.p;
                break;
            }
            case 3: {
                const auto& c = std::get<CubicTo>(el);
                count += static_cast<std::size_t>(cubic_pieces(CubicBez{last, c.c1, c.c2, c.p}, tol));
                last = c.p;
                break;
            }
            default:
                ++count;
                break;
        }
    }
    Path out;
    out.els.reserve(count);
    flatten_into(path, tol, [&out](const PathEl& el) { out.els.push_back(el); });
    return out;
}

// Mapping the control points maps the whole curve, because each point of a Bezier is a weighted
// average of them with weights that sum to one. No curve has to be split or refitted.
void apply_affine(Path& path, const Affine& m) {
    for (PathEl& el : path.els) {
        std::visit(Overloaded{[&](MoveTo& e) { e.p = m.apply(e.p); }, [&](LineTo& e) { e.p = m.apply(e.p); },
                              [&](QuadTo& e) {
                                  e.c = m.apply(e.c);
                                  e.p = m.apply(e.p);
                              },
                              [&](CubicTo& e) {
                                  e.c1 = m.apply(e.c1);
                                  e.c2 = m.apply(e.c2);
                                  e.p = m.apply(e.p);
                              },
                              [](ClosePath&) {}},
                   el);
    }
}

Path transformed(const Path& path, const Affine& m) {
    Path out = path;
    apply_affine(out, m);
    return out;
}

}  // namespace brendosta::geom
