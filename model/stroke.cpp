/*
 * Turns a short list of width points into a smooth width along a stroke, and edits that list while
 * keeping it sorted by position. Points are stored as a mean scale plus a bias between the sides;
 * sampling and edits convert them to left and right widths and back. Sampling picks the segment
 * around a position and blends its ends with a cubic curve, so it relies on ascending positions.
 * The rest bounds brush settings, estimates how far a stroke reaches, and converts miter limits to
 * angles and back.
 */
#include "model/stroke.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"

namespace brendosta::model {

namespace {

using base::ascii_iequal;

double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Non-finite or negative side widths count as nothing.
double side_or_zero(double v) {
    return std::isfinite(v) && v >= 0 ? v : 0;
}

// A sum near zero has no meaningful ratio, so the bias falls back to 0 instead of dividing by it.
double bias_of(double left, double right, double sum) {
    return sum > 1e-12 ? std::clamp((right - left) / sum, -1.0, 1.0) : 0.0;
}

// Points closer than this count as being at the same place, which keeps the divisions by a gap
// finite.
constexpr double kMinGap = 1e-12;

// Reads the value of point i from whichever side list is being interpolated.
template <typename Value>
double slope(const std::vector<WidthPoint>& pts, std::size_t i, Value value) {
    const double dt = pts[i + 1].t - pts[i].t;
    if (dt <= kMinGap) return 0;
    return (value(pts[i + 1]) - value(pts[i])) / dt;
}

// Monotone tangent: flat at peaks and valleys so the curve never overshoots.
template <typename Value>
double tangent(const std::vector<WidthPoint>& pts, std::size_t i, Value value) {
    const std::size_t n = pts.size();
    if (i == 0) return slope(pts, 0, value);
    if (i == n - 1) return slope(pts, n - 2, value);
    const double a = slope(pts, i - 1, value);
    const double b = slope(pts, i, value);
    // Opposite or zero slopes return here, so the sum below cannot be zero. The result is the
    // harmonic mean, which stays near the gentler slope: slopes 1 and 3 give 1.5.
    if (a * b <= 0) return 0;
    return 2 * a * b / (a + b);
}

// Cubic Hermite blend between the two points around t, holding the end values outside the range.
// The list must not be empty; a single point returns early, so the tangents have two points to
// work with. For points (0, 0), (0.5, 1), (1, 0) at t = 0.25, u is 0.5, the tangents are 2 and 0,
// and the result is 0.125 * 0.5 * 2 + 0.5 = 0.625.
template <typename Value>
double interpolate(const std::vector<WidthPoint>& pts, double t, Value value) {
    const std::size_t n = pts.size();
    if (!std::isfinite(t) || t <= pts.front().t) return value(pts.front());
    if (t >= pts.back().t) return value(pts.back());
    // k ends as the first point beyond t. When points share a position, the segment starts from
    // the last of them, so the width jumps there.
    std::size_t k = 0;
    for (const WidthPoint& p : pts) {
        if (p.t <= t) ++k;
    }
    k = std::clamp<std::size_t>(k, 1, n - 1);
    const double d = pts[k].t - pts[k - 1].t;
    if (d <= kMinGap) return value(pts[k]);
    const double u = (t - pts[k - 1].t) / d;
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double h00 = 2 * u3 - 3 * u2 + 1;
    const double h10 = u3 - 2 * u2 + u;
    const double h01 = -2 * u3 + 3 * u2;
    const double h11 = u3 - u2;
    const double y = h00 * value(pts[k - 1]) + h10 * d * tangent(pts, k - 1, value) + h01 * value(pts[k]) +
                     h11 * d * tangent(pts, k, value);
    return y < 0 ? 0 : y;
}

double left_of(const WidthPoint& p) {
    return p.scale * (1 - p.bias);
}
double right_of(const WidthPoint& p) {
    return p.scale * (1 + p.bias);
}

std::vector<WidthPoint> preset_points(std::uint8_t number) {
    switch (number) {
        case 1:
            return {{0, 1, 0}, {1, 0, 0}};
        case 2:
            return {{0, 0, 0}, {0.2, 1, 0}, {0.8, 1, 0}, {1, 0, 0}};
        case 3:
            return {{0, 0, 0}, {0.5, 1, 0}, {1, 0, 0}};
        case 4:
            return {{0, 0.3, 0}, {0.05, 0.8, 0}, {0.15, 1, 0}, {0.85, 1, 0}, {0.95, 0.8, 0}, {1, 0.3, 0}};
        case 5:
            return {{0, 1, 0}, {0.5, 0.25, 0}, {1, 1, 0}};
        default:
            return {};
    }
}

// Non-finite positions go to the start, matching interpolate, which reads the first point's value
// for them.
double stored_position(double t) {
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

std::size_t insert_at_position(WidthProfile& profile, WidthPoint point) {
    // After every point at or before the position, so a new point follows others at the same place.
    const auto index = static_cast<std::size_t>(std::count_if(
        profile.points.begin(), profile.points.end(), [&](const WidthPoint& p) { return p.t <= point.t; }));
    profile.points.insert(profile.points.begin() + static_cast<std::ptrdiff_t>(index), point);
    return index;
}

}  // namespace

// Sides 1 and 3 give scale 2 and bias 0.5, which read back as 2 * 0.5 = 1 and 2 * 1.5 = 3. The
// position and scale are not clamped here.
WidthPoint width_point_from_sides(double t, double left, double right) {
    left = side_or_zero(left);
    right = side_or_zero(right);
    const double sum = left + right;
    return {t, sum / 2, bias_of(left, right, sum)};
}

WidthProfile default_width_profile() {
    return normalize_width_profile({{0, 1, 0}, {1, 1, 0}});
}

std::optional<WidthProfile> width_profile_preset(std::uint8_t number) {
    if (number == 0 || number >= kWidthPresetCount) return std::nullopt;
    return normalize_width_profile(preset_points(number));
}

// Ignores case and everything but letters and digits, so "taper-both ends" matches the display
// name once its spaces are removed. "uniform" yields 0, for which width_profile_preset returns
// none.
std::optional<std::uint8_t> parse_width_profile_preset(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (base::ascii_alnum(c)) kept.push_back(c);
    }
    if (kept.empty()) return std::nullopt;
    for (std::uint8_t i = 0; i < kWidthPresetCount; ++i) {
        std::string display;
        for (char c : kWidthPresetDisplayNames[i]) {
            if (c != ' ') display.push_back(c);
        }
        if (ascii_iequal(kept, kWidthPresetIds[i]) || ascii_iequal(kept, display)) {
            return i;
        }
    }
    if (ascii_iequal(kept, "bulge")) return std::uint8_t{3};
    return std::nullopt;
}

// The comparison is exact, so moving a preset's point even slightly makes this return none.
// Presets are normalised first, as stored profiles are.
std::optional<std::uint8_t> width_profile_preset_of(const WidthProfile& profile) {
    for (std::uint8_t i = 1; i < kWidthPresetCount; ++i) {
        if (normalize_width_profile(preset_points(i)).points == profile.points) return i;
    }
    return std::nullopt;
}

WidthProfile normalize_width_profile(std::vector<WidthPoint> points) {
    WidthProfile out;
    out.points.reserve(std::min(points.size(), kMaxWidthPoints));
    for (const WidthPoint& p : points) {
        // The cap counts accepted points in input order, before sorting, so skipped non-finite
        // points use up no room.
        if (out.points.size() == kMaxWidthPoints) break;
        if (!std::isfinite(p.t) || !std::isfinite(p.scale)) continue;
        out.points.push_back({std::clamp(p.t, 0.0, 1.0), std::clamp(p.scale, 0.0, 1000.0),
                              std::isfinite(p.bias) ? std::clamp(p.bias, -1.0, 1.0) : 0.0});
    }
    std::stable_sort(out.points.begin(), out.points.end(),
                     [](const WidthPoint& a, const WidthPoint& b) { return a.t < b.t; });
    return out;
}

SideWidths width_profile_at(const WidthProfile& profile, double t) {
    const std::vector<WidthPoint>& pts = profile.points;
    if (pts.empty()) return {1, 1};
    const bool symmetric =
        std::all_of(pts.begin(), pts.end(), [](const WidthPoint& p) { return p.bias == 0; });
    if (symmetric) {
        const double v = interpolate(pts, t, [](const WidthPoint& p) { return p.scale; });
        return {v, v};
    }
    // Each side is interpolated on its own rather than through scale and bias, so neither side
    // overshoots its own points.
    return {interpolate(pts, t, left_of), interpolate(pts, t, right_of)};
}

double width_scale_at(const WidthProfile& profile, double t) {
    const SideWidths w = width_profile_at(profile, t);
    return (w.left + w.right) / 2;
}

// Checking the points alone is enough because the curve between them never overshoots. An empty
// profile gives 0 although it draws at width 1, so callers must handle that case first.
double max_width_factor(const WidthProfile& profile) {
    double widest = 0;
    for (const WidthPoint& p : profile.points) {
        // Written so that NaN sides never win.
        if (left_of(p) > widest) widest = left_of(p);
        if (right_of(p) > widest) widest = right_of(p);
    }
    return widest;
}

// Samples the curve before inserting, so the width at t itself is kept. An empty profile gains a
// point of scale 1 and bias 0.
std::size_t insert_width_point(WidthProfile& profile, double t) {
    const SideWidths w = width_profile_at(profile, t);
    const double left = side_or_zero(w.left);
    const double right = side_or_zero(w.right);
    const double sum = left + right;
    return insert_at_position(profile,
                              {stored_position(t), std::min(sum / 2, 1000.0), bias_of(left, right, sum)});
}

std::size_t insert_width_point_with_scale(WidthProfile& profile, double t, double scale) {
    return insert_at_position(profile, {stored_position(t), std::clamp(finite_or(scale, 1), 0.0, 1000.0), 0});
}

// Keeps the other side's width: setting right to 3 on a point with scale 1 and bias 0 gives scale
// 2 and bias 0.5. False means only a bad index; a non-finite width changes nothing yet returns
// true.
bool set_width_point_width(WidthProfile& profile, std::size_t index, StrokeSide side, double width) {
    if (index >= profile.points.size()) return false;
    if (!std::isfinite(width)) return true;
    WidthPoint& p = profile.points[index];
    const double w = std::clamp(width, 0.0, 2000.0);
    const double left = side == StrokeSide::left ? w : side_or_zero(left_of(p));
    const double right = side == StrokeSide::right ? w : side_or_zero(right_of(p));
    const double sum = left + right;
    p.bias = bias_of(left, right, sum);
    // With both sides at 2000 the scale is capped at 1000, which brings each side down to 1000.
    p.scale = std::min(sum / 2, 1000.0);
    return true;
}

bool move_width_point(WidthProfile& profile, std::size_t index, std::optional<double> new_t,
                      std::optional<double> new_scale) {
    if (index >= profile.points.size()) return false;
    WidthPoint& p = profile.points[index];
    if (new_t && std::isfinite(*new_t)) {
        const double lower = index == 0 ? 0.0 : profile.points[index - 1].t;
        const double upper = index + 1 == profile.points.size() ? 1.0 : profile.points[index + 1].t;
        // Staying between the neighbours preserves the ascending order and the point's index. The
        // max keeps the clamp bounds valid if the neighbours are out of order.
        p.t = std::clamp(*new_t, lower, std::max(lower, upper));
    }
    if (new_scale && std::isfinite(*new_scale)) {
        p.scale = std::clamp(*new_scale, 0.0, 1000.0);
        // A new scale applies to both sides equally, dropping any earlier difference between them.
        p.bias = 0;
    }
    return true;
}

std::optional<StrokeSide> parse_stroke_side(std::string_view text) {
    if (ascii_iequal(text, "left")) return StrokeSide::left;
    if (ascii_iequal(text, "right")) return StrokeSide::right;
    return std::nullopt;
}

Brush sanitize_brush(const Brush& brush) {
    Brush out = brush;
    out.spacing = std::clamp(finite_or(brush.spacing, 1.5), 0.1, 100.0);
    out.size_jitter = std::clamp(finite_or(brush.size_jitter, 0), 0.0, 1.0);
    out.rotation_jitter = std::clamp(finite_or(brush.rotation_jitter, 0), 0.0, 1.0);
    out.scatter = std::clamp(finite_or(brush.scatter, 0), 0.0, 4.0);
    return out;
}

// Uses the same ranges as sanitize_brush, so unsanitised settings stay bounded too. Size jitter
// 0.5 with scatter 1 gives 1.5 + 2 = 3.5; the largest result is 10.
double brush_reach_factor(const Brush& brush) {
    const double size = std::isfinite(brush.size_jitter) ? 1 + std::clamp(brush.size_jitter, 0.0, 1.0) : 1.0;
    const double scatter = std::isfinite(brush.scatter) ? 2 * std::clamp(brush.scatter, 0.0, 4.0) : 0.0;
    return size + scatter;
}

double stroke_reach_width(const StrokeProps& stroke) {
    double reach = finite_or(stroke.weight, 1);
    // An empty profile means uniform width, so it is skipped; max_width_factor would return 0 and
    // erase the reach.
    if (stroke.width_profile && !stroke.width_profile->points.empty()) {
        reach *= max_width_factor(*stroke.width_profile);
    }
    if (stroke.brush) reach *= brush_reach_factor(*stroke.brush);
    return reach;
}

// The angle is 2 * asin(1 / limit): limit 1 gives 180 degrees, limit 2 gives 60. The lower clamp
// keeps the asin argument within its domain.
double miter_limit_to_angle(double miter_limit) {
    const double m = std::clamp(finite_or(miter_limit, 4), 1.0, 100.0);
    return 2 * std::asin(1 / m) * 57.29577951308232;
}

// Inverse of miter_limit_to_angle, so 60 degrees gives 2. A non-finite angle yields a limit of
// about 4, and the 1 degree minimum keeps the sine away from zero before the division.
double miter_angle_to_limit(double degrees) {
    double s = 0.2499997940690163;
    if (std::isfinite(degrees)) s = std::sin(std::clamp(degrees, 1.0, 180.0) / 2 * 0.017453292519943295);
    return std::clamp(1 / s, 1.0, 100.0);
}

}  // namespace brendosta::model
