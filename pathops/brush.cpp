/*
 * Builds the filled outline of a brush stroke from a path, a width and a named preset. The path is
 * first flattened into subpaths. A stretched preset is then bent along each of them by
 * StampMapper, which reads stamp x as the fraction of the subpath's length and stamp y as a share
 * of the width across it. A scattered preset is copied at even steps, each copy scaled, turned and
 * shifted by numbers hashed from the seed. No state outlives a call, so equal input gives an equal
 * outline.
 */
#include "pathops/brush.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "geom/path_ops.h"
#include "geom/shapes.h"

namespace brendosta::pathops {

namespace {

using geom::Point;
using geom::Vec2;

constexpr double kPi = std::numbers::pi;
// Stamps are flattened in their own units, where the whole shape is about one unit across.
constexpr double kStampTolerance = 0.002;

// A profile without points counts as no profile, so the plain width applies.
bool has_profile(const model::StrokeProps& stroke) {
    return stroke.width_profile && !stroke.width_profile->points.empty();
}

// The 65 fractions 0, 1/64, ..., 1.
double sixty_fourth(int i) {
    return static_cast<double>(i) / 64;
}

// Runs along the upper edge to x = 1 and back along the lower one. The first loop starts at 1/64,
// so `first` has to be the upper edge's point at 0.
template <class Upper, class Lower>
geom::Path band_stamp(Point first, Upper upper, Lower lower) {
    geom::Path p;
    p.move_to(first);
    for (int i = 1; i <= 64; ++i)
        p.line_to({sixty_fourth(i), upper(sixty_fourth(i))});
    for (int i = 64; i >= 0; --i)
        p.line_to({sixty_fourth(i), lower(sixty_fourth(i))});
    p.close();
    return p;
}

void append_bristle(geom::Path& p, int j) {
    const double c = 0.25 * j - 0.375;
    const double a = 0.03 * j;
    const double b = 1 - 0.04 * (3 - j);
    // Half thickness at u. The clamp brings it down to practically zero outside a..b, and the
    // outer max keeps rounding from giving sqrt a negative number.
    auto t = [&](double u) {
        return 0.09 *
               std::sqrt(std::max(0.0, std::sin(kPi * std::min(1.0, std::max(0.0, (u - a) / (b - a))))));
    };
    p.move_to({0, c - t(0)});
    for (int i = 1; i <= 64; ++i)
        p.line_to({sixty_fourth(i), c - t(sixty_fourth(i))});
    for (int i = 64; i >= 0; --i)
        p.line_to({sixty_fourth(i), c + t(sixty_fourth(i))});
    p.close();
}

geom::Path dot_stamp() {
    // Four cubic quarter arcs of radius 0.5.
    constexpr double k = 0.5 * 0.5522847498307936;
    geom::Path p;
    p.move_to({0.5, 0});
    p.cubic_to({0.5, k}, {k, 0.5}, {0, 0.5});
    p.cubic_to({-k, 0.5}, {-0.5, k}, {-0.5, 0});
    p.cubic_to({-0.5, -k}, {-k, -0.5}, {0, -0.5});
    p.cubic_to({k, -0.5}, {0.5, -k}, {0.5, 0});
    p.close();
    return p;
}

// Maps the flattened stamp of a stretched preset onto one subpath.
class StampMapper {
  public:
    StampMapper(const geom::FlatSubpath& sub, std::size_t samples, double width,
                const model::StrokeProps& stroke, geom::Path& out)
        : sub_(sub), samples_(samples), width_(width), stroke_(stroke), out_(out) {}

    // Takes the elements in path order, since current_ carries the last stamp point to the next
    // line. Curves have no branch here, so the stamp must be flattened first.
    void operator()(const geom::PathEl& el) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            if (auto p = map(m->p)) out_.move_to(*p);
            current_ = m->p;
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            const Point to = l->p;
            // A straight stamp edge has to bend with the path, so it is cut by how far it runs
            // along x: with 512 samples an edge 1/64 long becomes 8 pieces, and one straight
            // across the stroke stays a single piece.
            const double span = std::fabs(to.x - current_.x);
            const double s = static_cast<double>(samples_);
            const auto m = static_cast<std::size_t>(std::clamp(std::ceil(s * span), 1.0, s));
            for (std::size_t i = 1; i <= m; ++i) {
                const double f = static_cast<double>(i) / m;
                if (auto p = map(geom::lerp(current_, to, f))) out_.line_to(*p);
            }
            current_ = to;
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            out_.close();
        }
    }

  private:
    // For example, width 10 and stamp y -0.5 give a point 5 units from the path, against the
    // normal.
    std::optional<Point> map(Point stamp) const {
        auto s = geom::sample_polyline_at(sub_, stamp.x);
        if (!s) return std::nullopt;
        return s->point + (stamp.y * brush_width_at(width_, stroke_, stamp.x)) * s->normal;
    }

    const geom::FlatSubpath& sub_;
    std::size_t samples_;
    double width_;
    const model::StrokeProps& stroke_;
    geom::Path& out_;
    Point current_;
};

}  // namespace

std::optional<BrushPreset> brush_preset_from_name(std::string_view name) {
    for (const BrushPreset& p : kBrushPresets) {
        if (p.id == name) return p;
    }
    return std::nullopt;
}

// Stretched shapes run from x = 0 to 1, with y roughly within half a unit of the path. Scattered
// shapes are centred on the origin, because they are scaled and turned about it. An unknown id
// gives an empty path.
geom::Path brush_stamp(const BrushPreset& preset) {
    geom::Path p;
    if (preset.id == "taper") {
        p.move_to({0, 0});
        p.cubic_to({0.3, -0.5}, {0.7, -0.5}, {1, 0});
        p.cubic_to({0.7, 0.5}, {0.3, 0.5}, {0, 0});
        p.close();
    } else if (preset.id == "ink") {
        // Envelope that rises from 0 to 1 over the first 4% and falls back over the last 30%, so
        // both wavy edges meet at the ends: it is 0.5 at u = 0.02 and again at u = 0.85.
        auto e = [](double u) { return std::min(1.0, u / 0.04) * std::min(1.0, (1 - u) / 0.3); };
        p = band_stamp(
            {0, 0}, [&](double u) { return e(u) * (0.04 * std::sin(9 * kPi * u) - 0.5); },
            [&](double u) { return e(u) * (0.04 * std::sin(1 + 13 * kPi * u) + 0.45); });
    } else if (preset.id == "ribbon") {
        // The edges mirror each other and cross at u = 1/6, 1/2 and 5/6, so neighbouring lobes
        // wind in opposite directions.
        p = band_stamp(
            {0, -0.5}, [](double u) { return -0.5 * std::cos(3 * kPi * u); },
            [](double u) { return 0.5 * std::cos(3 * kPi * u); });
    } else if (preset.id == "bristle") {
        for (int j = 0; j < 4; ++j)
            append_bristle(p, j);
    } else if (preset.id == "dots") {
        p = dot_stamp();
    } else if (preset.id == "stars") {
        const std::vector<Point> pts = geom::star_points(1, 1, 5, 0.4);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point q{pts[i].x - 0.5, pts[i].y - 0.5};
            if (i == 0) {
                p.move_to(q);
            } else {
                p.line_to(q);
            }
        }
        p.close();
    } else if (preset.id == "confetti") {
        p.move_to({-0.3, -0.3});
        p.line_to({0.3, -0.3});
        p.line_to({0.3, 0.3});
        p.line_to({-0.3, 0.3});
        p.close();
    } else if (preset.id == "leaves") {
        p.move_to({-0.5, 0});
        p.cubic_to({-0.2, -0.3}, {0.2, -0.3}, {0.5, 0});
        p.cubic_to({0.2, 0.3}, {-0.2, 0.3}, {-0.5, 0});
        p.close();
    }
    return p;
}

// Stateless: the result depends on the three arguments alone, not on the order of calls. The
// mixing steps are the SplitMix64 finalizer.
double brush_random(std::uint32_t seed, std::uint64_t i, std::uint64_t k) {
    std::uint64_t x =
        (i * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(seed) ^ (k * 0xD1B54A32D192ED03ull);
    std::uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and never rounds up
    // to 1.
    return static_cast<double>(z >> 11) * 0x1p-53;
}

// Averaging the sides keeps the brush centred on the path: factors 1 and 0.5 turn width 10 into
// 7.5 with no sideways shift.
double brush_width_at(double width, const model::StrokeProps& stroke, double u) {
    if (!has_profile(stroke)) return width;
    const model::SideWidths s = model::width_profile_at(*stroke.width_profile, u);
    return width * (s.left + s.right) / 2;
}

// Stamps are appended as separate subpaths and not united, so overlaps between them stay in the
// result.
std::optional<geom::Path> brush_stroke_outline(const geom::Path& path, double width,
                                               const model::StrokeProps& stroke_in,
                                               const model::Brush& brush_in) {
    const auto preset = brush_preset_from_name(brush_in.preset);
    if (!preset) return std::nullopt;
    const geom::Path stamp = brush_stamp(*preset);
    auto subpaths = geom::walk_path_elements(path);
    if (!subpaths) return std::nullopt;
    model::StrokeProps stroke = stroke_in;
    // Normalized once, on the local copy, before the many lookups below read it.
    if (has_profile(stroke))
        *stroke.width_profile = model::normalize_width_profile(stroke.width_profile->points);
    geom::Path out;
    if (!preset->scattered) {
        const std::size_t g = subpaths->size();
        // Shares a budget of 65536 samples among the subpaths: one gets the cap of 512, 1000 get
        // 65 each, 10000 get the floor of 8. The test for zero guards the division.
        const std::size_t s = std::clamp<std::size_t>(g == 0 || g > 65536 ? 0 : 65536 / g, 8, 512);
        const geom::Path flat = geom::flatten(stamp, kStampTolerance);
        for (const geom::FlatSubpath& sub : *subpaths) {
            StampMapper mapper(sub, s, width, stroke, out);
            for (const geom::PathEl& el : flat.els)
                mapper(el);
        }
        return out;
    }
    const model::Brush brush = model::sanitize_brush(brush_in);
    double total = 0;
    for (const geom::FlatSubpath& sub : *subpaths)
        total += sub.total_length();
    // The second term holds the stamps to about 5000: a total length of 100000 forces a step of 20
    // even if width times spacing is 10.
    double step = std::max(width * brush.spacing, total / 5000);
    if (!(step > 0.001)) step = 0.001;
    std::uint64_t i = 0;
    for (const geom::FlatSubpath& sub : *subpaths) {
        const double len = sub.total_length();
        // j restarts with each subpath and sets the position; i runs on across subpaths, also past
        // skipped stamps, so that no two stamps share their random draws.
        for (std::uint64_t j = 0;; ++j, ++i) {
            // Starts half a step in: length 10 and step 4 give stamps at 2 and 6, while 10 is no
            // longer below the length.
            const double p = step / 2 + static_cast<double>(j) * step;
            if (!(p < len)) break;
            const double t = p / len;
            auto s = geom::sample_polyline_at(sub, t);
            if (!s) continue;
            double f = 1;
            if (has_profile(stroke)) {
                const model::SideWidths sw = model::width_profile_at(*stroke.width_profile, t);
                f = (sw.left + sw.right) / 2;
            }
            // Each draw is spread from [0, 1) to [-1, 1). A size jitter of 0.5 gives factors from
            // 0.5 to 1.5, and the floor of 0.05 keeps a large jitter from shrinking a stamp to
            // nothing or mirroring it.
            const double size =
                width * f * std::max(1 + (2 * brush_random(brush.seed, i, 0) - 1) * brush.size_jitter, 0.05);
            // The tangent is the normal turned back a quarter: n = (-d.y, d.x).
            const Vec2 d{s->normal.y, -s->normal.x};
            const double angle =
                std::atan2(d.y, d.x) + (2 * brush_random(brush.seed, i, 1) - 1) * brush.rotation_jitter * kPi;
            // Scatter moves the stamp only across the path and goes by the full width, not the
            // profiled one.
            const Point c =
                s->point + ((2 * brush_random(brush.seed, i, 2) - 1) * brush.scatter * width) * s->normal;
            // Applied from right to left: scale and turn about the origin, then move to the
            // centre.
            const geom::Affine m = geom::Affine::translate(c.x, c.y) * geom::Affine::rotate(angle) *
                                   geom::Affine::scale(size, size);
            const geom::Path placed = geom::transformed(stamp, m);
            out.els.insert(out.els.end(), placed.els.begin(), placed.els.end());
        }
    }
    return out;
}

}  // namespace brendosta::pathops
