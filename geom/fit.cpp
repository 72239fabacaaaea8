/*
 * Turns polylines or whole paths into shorter chains of cubics that stay within a given accuracy.
 * Both entry points reduce their input to connected segments per subpath, and fit_segments cuts
 * these at corners into smooth runs. Each run is sampled into points with unit tangents at its
 * ends, then a Fitter lays cubics through the samples by least squares, splitting or growing
 * pieces until the error passes. Neighbouring cubics share a tangent where they meet, so a run
 * stays smooth. A lone straight piece, or a run whose fit takes more pieces than it had, is
 * written out unchanged.
 */
#include "geom/fit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/overloaded.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"

namespace brendosta::geom {

namespace {

using base::Overloaded;

constexpr int kMaxDepth = 32;
constexpr int kMaxLineSamples = 8;  // extra samples inside one straight piece of a smooth run

// A zero, infinite or NaN length gives the zero vector, which callers test for as meaning no
// direction.
Vec2 normalized(Vec2 v) {
    double len = v.length();
    // Divided, not scaled by 1 / len: that overflows for a subnormal length.
    return len > 0 && std::isfinite(len) ? Vec2{v.x / len, v.y / len} : Vec2{};
}

// Unsigned angle in radians, from 0 to pi, without needing unit vectors: (1,0) and (0,1) give
// atan2(1, 0), a quarter turn. A zero vector gives 0, so a missing tangent counts as no turn.
double turn_angle(Vec2 a, Vec2 b) {
    return std::atan2(std::abs(a.cross(b)), a.dot(b));
}

// One smooth stretch to fit: samples on the source, the start tangent (forward) and the end tangent
// (backward from the last sample), both unit length.
struct Run {
    std::vector<Point> pts;
    Vec2 tan_start;
    Vec2 tan_end;
};

// Fits one run at a time and writes only what follows the run's first sample; the caller must
// already have moved the output there. pts_ and out_ are borrowed from the arguments of fit, which
// sets them before the other methods read them.
class Fitter {
  public:
    Fitter(double accuracy, SimplifyMode mode) : acc_sq_(accuracy * accuracy), mode_(mode) {}

    void fit(const Run& run, Path& out) {
        pts_ = &run.pts;
        out_ = &out;
        std::size_t last = run.pts.size() - 1;
        if (last == 0) return;
        if (mode_ == SimplifyMode::Subdivide) {
            subdivide(0, last, run.tan_start, run.tan_end, 0);
        } else {
            optimize(run.tan_start, run.tan_end);
        }
    }

  private:
    const std::vector<Point>& pts() const { return *pts_; }

    // Backward unit tangent at an inner sample, from its neighbours.
    Vec2 center_tangent(std::size_t i) const {
        // Taking previous minus next makes the tangent point backward, as the end of a left-hand
        // piece needs. If the two neighbours coincide, as at the tip of a spike, the direction to
        // the previous sample is used. Both neighbours are read, so i must not be the first or
        // last sample.
        Vec2 t = normalized(pts()[i - 1] - pts()[i + 1]);
        if (t == Vec2{}) t = normalized(pts()[i - 1] - pts()[i]);
        return t;
    }

    // Gives each sample a parameter in proportion to the distance travelled so far. Steps of 1 and
    // 3 accumulate to 0, 1, 4 and become 0, 0.25, 1. A span of zero length gets all zeros instead
    // of a division by zero.
    std::vector<double> chord_params(std::size_t first, std::size_t last) const {
        std::vector<double> u(last - first + 1, 0.0);
        for (std::size_t i = first + 1; i <= last; ++i) {
            u[i - first] = u[i - first - 1] + (pts()[i] - pts()[i - 1]).length();
        }
        double total = u.back();
        for (double& v : u)
            v = total > 0 ? v / total : 0;
        return u;
    }

    // Least-squares cubic through the samples with fixed end tangents.
    CubicBez generate(std::size_t first, std::size_t last, const std::vector<double>& u, Vec2 t1,
                      Vec2 t2) const {
        Point p0 = pts()[first];
        Point p3 = pts()[last];
        // The end points and handle directions are fixed, so only the two handle lengths al and ar
        // are unknown. These sums are the 2 by 2 normal equations for them, solved below by
        // Cramer's rule.
        double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
        for (std::size_t i = first; i <= last; ++i) {
            double s = u[i - first];
            double ms = 1 - s;
            double b0 = ms * ms * ms, b1 = 3 * ms * ms * s, b2 = 3 * ms * s * s, b3 = s * s * s;
            Vec2 a0 = t1 * b1;
            Vec2 a1 = t2 * b2;
            c00 += a0.dot(a0);
            c01 += a0.dot(a1);
            c11 += a1.dot(a1);
            Point q = pts()[i];
            // What is left of the sample once both handles have length zero, where p1 falls on p0
            // and p2 on p3; the handles have to make up this remainder.
            Vec2 tmp{q.x - (p0.x * (b0 + b1) + p3.x * (b2 + b3)),
                     q.y - (p0.y * (b0 + b1) + p3.y * (b2 + b3))};
            x0 += a0.dot(tmp);
            x1 += a1.dot(tmp);
        }
        // With just two samples b1 and b2 vanish at both, so det is 0 and the lengths fall through
        // to the chord / 3 default.
        double det = c00 * c11 - c01 * c01;
        double al = det != 0 ? (x0 * c11 - x1 * c01) / det : 0;
        double ar = det != 0 ? (c00 * x1 - c01 * x0) / det : 0;
        double chord = (p3 - p0).length();
        if (chord == 0) {
            // A closed stretch: size the handles by the path length instead.
            for (std::size_t i = first + 1; i <= last; ++i)
                chord += (pts()[i] - pts()[i - 1]).length();
            chord *= 0.5;
        }
        double eps = 1e-6 * chord;
        // A negative or tiny handle would make the curve leave against its tangent or form a cusp.
        // The negated comparisons also catch NaN. A chord of 3 then gives two handles of length 1.
        if (!(al >= eps) || !(ar >= eps) || !std::isfinite(al) || !std::isfinite(ar)) al = ar = chord / 3;
        return {p0, p0 + t1 * al, p3 + t2 * ar, p3};
    }

    // Largest squared distance from a sample to its point on the curve, and where.
    std::pair<double, std::size_t> max_error(const CubicBez& c, std::size_t first, std::size_t last,
                                             const std::vector<double>& u) const {
        double worst = 0;
        std::size_t at = (first + last) / 2;
        // The end samples are skipped because the cubic starts and ends on them exactly, so a span
        // of two samples has error 0. Measuring at the sample's own parameter can only overstate
        // its distance from the curve.
        for (std::size_t i = first + 1; i < last; ++i) {
            Vec2 d = eval(c, u[i - first]) - pts()[i];
            double e = d.dot(d);
            if (e > worst) {
                worst = e;
                at = i;
            }
        }
        return {worst, at};
    }

    // One Newton step per inner sample toward the parameter where the offset r is perpendicular to
    // the curve, that is r.dot(d1) = 0. The first and last parameters stay put.
    void reparameterize(const CubicBez& c, std::size_t first, std::vector<double>& u) const {
        for (std::size_t k = 1; k + 1 < u.size(); ++k) {
            double t = u[k];
            Vec2 d1 = deriv(c, t);
            double mt = 1 - t;
            Vec2 d2 = 6 * mt * ((c.p2 - c.p1) - (c.p1 - c.p0)) + 6 * t * ((c.p3 - c.p2) - (c.p2 - c.p1));
            Vec2 r = eval(c, t) - pts()[first + k];
            double den = d1.dot(d1) + r.dot(d2);
            // A denominator of zero or less means the step would not head for a minimum of the
            // distance, so the old parameter is kept.
            if (den > 0) u[k] = std::clamp(t - r.dot(d1) / den, 0.0, 1.0);
        }
    }

    // A cubic within the accuracy of every sample, or none; `split` gets the worst sample.
    std::optional<CubicBez> try_fit(std::size_t first, std::size_t last, Vec2 t1, Vec2 t2,
                                    std::size_t* split) const {
        std::vector<double> u = chord_params(first, last);
        CubicBez c = generate(first, last, u, t1, t2);
        auto [err, at] = max_error(c, first, last, u);
        if (split) *split = at;
        if (err <= acc_sq_) return c;
        // Errors are squared, so 16 means four times the accuracy: at accuracy 0.1, a worst
        // distance up to 0.4 is worth up to four rounds of refinement. Beyond that the span is
        // rejected at once.
        if (err <= 16 * acc_sq_) {
            for (int i = 0; i < 4; ++i) {
                reparameterize(c, first, u);
                c = generate(first, last, u, t1, t2);
                auto [e2, at2] = max_error(c, first, last, u);
                if (e2 <= acc_sq_) return c;
                if (split) *split = at2;
            }
        }
        return std::nullopt;
    }

    void emit(const CubicBez& c) { out_->cubic_to(c.p1, c.p2, c.p3); }

    void emit_lines(std::size_t first, std::size_t last) {
        for (std::size_t i = first + 1; i <= last; ++i)
            out_->line_to(pts()[i]);
    }

    // Fits the span with one cubic or splits it at the worst sample and recurses, left part first
    // so that pieces come out in path order.
    void subdivide(std::size_t first, std::size_t last, Vec2 t1, Vec2 t2, int depth) {
        std::size_t split = 0;
        if (auto c = try_fit(first, last, t1, t2, &split)) {
            emit(*c);
            return;
        }
        if (depth >= kMaxDepth || last - first < 2) {
            // Give up on curves here: the samples themselves are within any accuracy.
            emit_lines(first, last);
            return;
        }
        // The split must leave at least one step on each side or the recursion would not shrink.
        // The range is valid because spans of fewer than two steps have returned above.
        split = std::clamp(split, first + 1, last - 1);
        Vec2 tc = center_tangent(split);
        subdivide(first, split, t1, tc, depth + 1);
        // The right part starts along the reverse of the tangent the left part ended with, which
        // keeps the join smooth.
        subdivide(split, last, tc * -1.0, t2, depth + 1);
    }

    // Grows each piece as far as it fits: exponential then binary search on its end sample.
    void optimize(Vec2 t_start, Vec2 t_end) {
        std::size_t last = pts().size() - 1;
        std::size_t s = 0;
        Vec2 t1 = t_start;
        while (s < last) {
            auto end_tangent = [&](std::size_t e) { return e == last ? t_end : center_tangent(e); };
            auto fits = [&](std::size_t e) { return try_fit(s, e, t1, end_tangent(e), nullptr); };
            std::size_t good = s + 1;
            // One step is the smallest piece, so good starts there and s advances on each pass.
            std::optional<CubicBez> best = fits(good);
            std::size_t step = 1;
            std::size_t bad = last + 1;
            while (good < last) {
                // The reach doubles while fits succeed: from s = 0 it tries samples 2, 4, 8 and
                // 16. If 16 fails, the search below narrows between 8 and 16.
                std::size_t e = std::min(last, good + step);
                if (auto c = fits(e)) {
                    good = e;
                    best = c;
                    step *= 2;
                } else {
                    bad = e;
                    break;
                }
            }
            // bad still equal to last + 1 means nothing failed and good reached the end, so this
            // is skipped. Fitting need not be monotonic in the end sample, so the result is a
            // piece that fits, not necessarily the longest.
            while (bad - good > 1 && bad <= last) {
                std::size_t mid = good + (bad - good) / 2;
                if (auto c = fits(mid)) {
                    good = mid;
                    best = c;
                } else {
                    bad = mid;
                }
            }
            if (best) {
                emit(*best);
            } else {
                emit_lines(s, good);
            }
            t1 = end_tangent(good) * -1.0;
            s = good;
        }
    }

    double acc_sq_;
    SimplifyMode mode_;
    const std::vector<Point>* pts_ = nullptr;
    Path* out_ = nullptr;
};

// Samples of a straight piece from a to b (b included, a not), enough that a smooth fit through them
// cannot wander far from the line.
void sample_line(std::vector<Point>& out, Point a, Point b, double accuracy) {
    double len = (b - a).length();
    // One extra sample per four accuracies of length: length 1 at accuracy 0.1 gives floor(2.5) =
    // 2, placed at one and two thirds. The cap is applied before the cast so that a huge length
    // cannot overflow the int.
    int extra = static_cast<int>(std::min<double>(kMaxLineSamples, std::floor(len / (4 * accuracy))));
    for (int k = 1; k <= extra; ++k)
        out.push_back(lerp(a, b, static_cast<double>(k) / (extra + 1)));
    out.push_back(b);
}

// Appends samples after the segment's start point, which the caller or the previous segment has
// already pushed.
void sample_segment(std::vector<Point>& out, const PathSeg& seg, double accuracy) {
    if (const auto* l = std::get_if<Line>(&seg)) {
        sample_line(out, l->p0, l->p1, accuracy);
        return;
    }
    CubicBez c = to_cubic(seg);
    // As many samples as flattening at a quarter of the accuracy would take, within bounds.
    double m = std::max(((c.p0 - c.p1) - (c.p1 - c.p2)).length(), ((c.p1 - c.p2) - (c.p2 - c.p3)).length());
    // Chord error of a cubic is at most 0.75 * m / n^2, solved here for n. With m = 10 and
    // accuracy 0.1 that is sqrt(300), rounded up to 18.
    double n = std::ceil(std::sqrt(0.75 * m / (0.25 * accuracy)));
    // Written as a negation so that NaN also becomes 4.
    if (!(n >= 4)) n = 4;
    n = std::min(n, 256.0);
    for (double i = 1; i < n; ++i)
        out.push_back(eval(c, i / n));
    out.push_back(c.p3);
}

// The derivative vanishes when the first control point sits on the start, so the direction then
// comes from the next distinct control point.
Vec2 start_tangent(const PathSeg& s) {
    Vec2 d = deriv(s, 0);
    if (d.x == 0 && d.y == 0) {
        CubicBez c = to_cubic(s);
        d = c.p2 - c.p0;
        if (d.x == 0 && d.y == 0) d = c.p3 - c.p0;
    }
    return normalized(d);
}

// Mirror of start_tangent, still pointing forward along the travel; fit_segments negates it for
// Run::tan_end.
Vec2 end_tangent(const PathSeg& s) {
    Vec2 d = deriv(s, 1);
    if (d.x == 0 && d.y == 0) {
        CubicBez c = to_cubic(s);
        d = c.p3 - c.p1;
        if (d.x == 0 && d.y == 0) d = c.p3 - c.p0;
    }
    return normalized(d);
}

void append_segment(Path& out, const PathSeg& s) {
    std::visit(Overloaded{[&out](const Line& l) { out.line_to(l.p1); },
                          [&out](const QuadBez& q) { out.quad_to(q.p1, q.p2); },
                          [&out](const CubicBez& c) { out.cubic_to(c.p1, c.p2, c.p3); }},
               s);
}

bool is_line(const PathSeg& s) {
    return s.index() == 0;
}

// Fits one subpath given as its drawn segments (closing line included for a closed one).
void fit_segments(const std::vector<PathSeg>& segs, bool closed, double accuracy,
                  const SimplifyOptions& options, Path& out) {
    std::size_t n = segs.size();
    if (n == 0) return;
    // Joins between two straight pieces get their own, additional limit, so a polyline tracing a
    // curve can be fitted as smooth. The index wraps, so the last join of a closed subpath is
    // tested against its first segment.
    auto smooth_join = [&](std::size_t i) {  // between segs[i] and segs[(i + 1) % n]
        const PathSeg& a = segs[i];
        const PathSeg& b = segs[(i + 1) % n];
        double th = turn_angle(end_tangent(a), start_tangent(b));
        if (th <= options.angle_threshold) return true;
        return is_line(a) && is_line(b) && th <= options.polyline_corner_angle;
    };
    // Start at a corner so that every run runs corner to corner; a closed loop with none is one run.
    std::size_t first = 0;
    bool any_corner = !closed;
    if (closed) {
        for (std::size_t i = 0; i < n; ++i) {
            // Tests the join in front of segs[i]; for i = 0 that is the closing join.
            if (!smooth_join((i + n - 1) % n)) {
                first = i;
                any_corner = true;
                break;
            }
        }
    }
    Fitter fitter(accuracy, options.mode);
    // A closed subpath may therefore start at a different point than its input did, namely at its
    // first corner.
    out.move_to(start_point(segs[first]));
    Run run;
    Path piece;
    std::size_t k = 0;
    while (k < n) {
        std::size_t i = (first + k) % n;
        run.pts.clear();
        run.pts.push_back(start_point(segs[i]));
        run.tan_start = start_tangent(segs[i]);
        std::size_t j = i;
        while (true) {
            sample_segment(run.pts, segs[j], accuracy);
            ++k;
            // k is tested first, so a loop without corners stops after one lap.
            bool run_ends = k >= n || !smooth_join(j);
            if (!closed && j == n - 1) run_ends = true;
            if (run_ends) break;
            j = (first + k) % n;
        }
        if (j == i && is_line(segs[i])) {
            // A lone straight piece between corners stays a line.
            out.line_to(end_point(segs[i]));
            continue;
        }
        run.tan_end = end_tangent(segs[j]) * -1.0;
        if (!any_corner) {
            // One smooth loop: the tangent where it starts is shared by both ends.
            Vec2 t = normalized(end_tangent(segs[(first + n - 1) % n]) + start_tangent(segs[first]));
            if (t != Vec2{}) {
                run.tan_start = t;
                run.tan_end = t * -1.0;
            }
        }
        // A fit that needs more pieces than the run had is no simplification: keep the run as it was.
        std::size_t run_segments = j >= i ? j - i + 1 : j + n - i + 1;
        piece.els.clear();
        fitter.fit(run, piece);
        // The count wraps with the loop: of five segments, a run from 4 to 1 covers 4, 0 and 1, so
        // up to three pieces are accepted. Otherwise the originals are copied in the same wrapped
        // order.
        if (piece.els.size() <= run_segments) {
            out.els.insert(out.els.end(), piece.els.begin(), piece.els.end());
        } else {
            for (std::size_t s = 0; s < run_segments; ++s)
                append_segment(out, segs[(i + s) % n]);
        }
    }
    if (closed) out.close();
}

// The negated sense of the test sends NaN, zero and negative values to 1e-9 too, so the sampling
// code never divides by zero.
double clean_accuracy(double accuracy) {
    return accuracy >= 1e-9 ? accuracy : 1e-9;
}

}  // namespace

Path fit_polyline(std::span<const Point> points, bool closed, double accuracy,
                  const SimplifyOptions& options) {
    Path out;
    accuracy = clean_accuracy(accuracy);
    std::vector<Point> pts;
    pts.reserve(points.size());
    for (Point p : points) {
        // Non-finite points and immediate repeats are dropped, since a segment between equal
        // points would have no tangent.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (pts.empty() || pts.back() != p) pts.push_back(p);
    }
    // A closed outline may repeat its first point at the end; the closing segment is added below,
    // so the repeat would give it zero length.
    if (closed && pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
    if (pts.empty()) return out;
    if (pts.size() == 1) {
        out.move_to(pts[0]);
        return out;
    }
    std::vector<PathSeg> segs;
    segs.reserve(pts.size());
    for (std::size_t i = 1; i < pts.size(); ++i)
        segs.emplace_back(Line{pts[i - 1], pts[i]});
    // Closing needs three distinct steps: A, B, C gives AB, BC and CA, while a closed pair is
    // fitted as one open line.
    if (closed && pts.size() > 2) segs.emplace_back(Line{pts.back(), pts.front()});
    fit_segments(segs, closed && pts.size() > 2, accuracy, options, out);
    return out;
}

namespace {

bool finite_from(const Path& path, std::size_t first) {
    auto ok = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (std::size_t i = first; i < path.els.size(); ++i) {
        const bool finite = std::visit(
            Overloaded{[&](const MoveTo& m) { return ok(m.p); }, [&](const LineTo& l) { return ok(l.p); },
                       [&](const QuadTo& q) { return ok(q.c) && ok(q.p); },
                       [&](const CubicTo& c) { return ok(c.c1) && ok(c.c2) && ok(c.p); },
                       [](const ClosePath&) { return true; }},
            path.els[i]);
        if (!finite) return false;
    }
    return true;
}

}  // namespace

// Collects segments until a move, a close or the end of the path, then fits that subpath. Subpaths
// that draw nothing, such as a lone move, leave no output.
Path simplify_path(const Path& path, double accuracy, const SimplifyOptions& options) {
    Path out;
    accuracy = clean_accuracy(accuracy);
    std::vector<PathSeg> segs;
    Point start;
    Point last;
    auto flush = [&](bool closed) {
        if (closed && !segs.empty() && last != start) segs.emplace_back(Line{last, start});
        // Remembers where this subpath's output begins, so that only it is checked and rolled back
        // if a coordinate is not finite.
        const std::size_t before = out.els.size();
        fit_segments(segs, closed, accuracy, options, out);
        // Near the largest doubles the fitted handles can overflow: keep such a subpath as it was.
        if (!finite_from(out, before) && !segs.empty()) {
            out.els.resize(before);
            out.move_to(start_point(segs.front()));
            for (const PathSeg& seg : segs) {
                std::visit(Overloaded{[&](const Line& l) { out.line_to(l.p1); },
                                      [&](const QuadBez& q) { out.quad_to(q.p1, q.p2); },
                                      [&](const CubicBez& c) { out.cubic_to(c.p1, c.p2, c.p3); }},
                           seg);
            }
            if (closed) out.close();
        }
        segs.clear();
        // After a close, drawing without a new move continues from the subpath's start.
        last = start;
    };
    auto add = [&](const PathSeg& s, Point end) {
        // Pieces that draw nothing carry no shape and no tangent.
        CubicBez c = to_cubic(s);
        // Only exact coincidence of all four points counts; last still advances.
        if (!(c.p0 == c.p1 && c.p1 == c.p2 && c.p2 == c.p3)) segs.push_back(s);
        last = end;
    };
    for (const PathEl& el : path.els) {
        switch (el.index()) {
            case 0:
                if (!segs.empty()) flush(false);
                start = last = std::get<MoveTo>(el).p;
                break;
            case 1: {
                Point p = std::get<LineTo>(el).p;
                add(Line{last, p}, p);
                break;
            }
            case 2: {
                const auto& q = std::get<QuadTo>(el);
                add(QuadBez{last, q.c, q.p}, q.p);
                break;
            }
            case 3: {
                const auto& c = std::get<CubicTo>(el);
                add(CubicBez{last, c.c1, c.c2, c.p}, c.p);
                break;
            }
            default:
                flush(true);
                break;
        }
    }
    if (!segs.empty()) flush(false);
    return out;
}

}  // namespace brendosta::geom
