/*
 * Brings the numbers of layer effects into range and derives from them how far an effect paints
 * past the outline or reads the backdrop. Both reach functions return 0 for an invisible effect,
 * then pick a rule by the kind held; kinds without a rule also give 0. Blur and glass reaches use
 * the same clamping as the public sanitising functions, so they agree with the sanitised values.
 * Effect and blur type names are turned into values here too.
 */
#include "model/effect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"

namespace brendosta::model {

namespace {

// A value that is not finite takes the field's default, then it is clamped to the valid range.
double sanitized(double v, double fallback, double lo, double hi) {
    return std::clamp(std::isfinite(v) ? v : fallback, lo, hi);
}

// Unlike sanitized, this sets no range, so a large finite value passes through as it is.
double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

constexpr double kMaxBlurRadius = 10000;

double blur_radius(double v) {
    return sanitized(v, 0, 0, kMaxBlurRadius);
}

geom::Point sanitized_offset(geom::Point p, geom::Point fallback) {
    return {sanitized(p.x, fallback.x, -1000, 1000), sanitized(p.y, fallback.y, -1000, 1000)};
}

double grain_size(double v) {
    return sanitized(v, 0.5, 0.01, 1000);
}

// The larger of the two clamped radii for a progressive blur; its own radius otherwise.
double reach_radius(const Blur& blur) {
    const auto [radius, start_radius] = blur_radii(blur);
    return blur.blur_type == BlurType::progressive ? std::max(radius, start_radius) : radius;
}

// Gives one distance for all sides, using the larger axis of the offset. The default shadow
// reaches 4 + 0 + 4 * 1.5 = 10. A negative spread counts as 0 and does not shorten the reach.
double shadow_paint_reach(const Shadow& s) {
    const Shadow defaults;
    const double ox = std::fabs(finite_or(s.offset.x, defaults.offset.x));
    const double oy = std::fabs(finite_or(s.offset.y, defaults.offset.y));
    const double spread = finite_or(s.spread, defaults.spread);
    const double radius = finite_or(s.radius, defaults.radius);
    return std::max(ox, oy) + std::max(spread, 0.0) + std::fabs(radius) * 1.5;
}

}  // namespace

// Matching is exact, so a mixed-case spelling such as "Normal" gives no value.
std::optional<BlurType> parse_blur_type(std::string_view text) {
    if (text == "uniform" || text == "normal" || text == "NORMAL" || text == "UNIFORM")
        return BlurType::uniform;
    if (text == "progressive" || text == "PROGRESSIVE") return BlurType::progressive;
    return std::nullopt;
}

std::optional<Effect> default_effect(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        key.push_back(base::ascii_lower(c));
    }
    // The keys compared here must be lower-case and free of separators, because the name has
    // already been folded that way.
    if (key == "dropshadow") return Effect{DropShadow{}};
    if (key == "innershadow") return Effect{InnerShadow{}};
    if (key == "layerblur" || key == "blur") return Effect{LayerBlur{}};
    if (key == "backgroundblur") return Effect{BackgroundBlur{}};
    if (key == "noise") return Effect{Noise{}};
    if (key == "texture") return Effect{Texture{}};
    if (key == "glass") return Effect{Glass{}};
    return std::nullopt;
}

double effect_paint_reach(const Effect& effect) {
    if (!effect.visible) return 0;
    if (const auto* s = std::get_if<DropShadow>(&effect.kind)) return shadow_paint_reach(*s);
    if (const auto* b = std::get_if<LayerBlur>(&effect.kind)) return reach_radius(*b) * 1.5;
    if (const auto* t = std::get_if<Texture>(&effect.kind)) {
        // A clipped texture stays inside the shape, so its radius adds nothing.
        return t->clip_to_shape ? 0.0 : std::fabs(finite_or(t->radius, Texture{}.radius));
    }
    return 0;
}

double effect_backdrop_reach(const Effect& effect) {
    if (!effect.visible) return 0;
    double reach = 0;
    if (const auto* b = std::get_if<BackgroundBlur>(&effect.kind)) {
        reach = reach_radius(*b);
    } else if (const auto* g = std::get_if<Glass>(&effect.kind)) {
        const Glass s = sanitize_glass(*g);
        // Refraction widens the frost radius. The defaults give 4 + 0.8 * 20 * (1 + 0.5 / 4) / 1.5
        // = 16.
        reach = s.frost + s.refraction * s.depth * (1 + s.dispersion / 4) / 1.5;
    }
    return std::isfinite(reach) ? reach : 0;
}

std::pair<double, double> noise_size_xy(const Noise& noise) {
    // A missing size_y takes the raw size before clamping, so size 2000 alone gives 1000 on both
    // axes. A size_y that is present but not finite becomes 0.5, not size.
    return {grain_size(noise.size), grain_size(noise.size_y.value_or(noise.size))};
}

std::pair<double, double> texture_size_xy(const Texture& texture) {
    return {grain_size(texture.size), grain_size(texture.size_y.value_or(texture.size))};
}

std::pair<double, double> blur_radii(const Blur& blur) {
    const double radius = blur_radius(blur.radius);
    const double start_radius = blur_radius(blur.start_radius);
    // A progressive blur with radius 4 and start radius 10 yields (10, 10), so a caller reading
    // either value gets the widest extent.
    if (blur.blur_type == BlurType::progressive) {
        const double larger = std::max(radius, start_radius);
        return {larger, larger};
    }
    return {radius, start_radius};
}

// Keeps the two radii separate even for a progressive blur, unlike blur_radii. Starting from a
// copy carries the blur type over unchanged.
Blur sanitize_blur(const Blur& blur) {
    const Blur defaults;
    Blur out = blur;
    out.radius = blur_radius(blur.radius);
    out.start_radius = blur_radius(blur.start_radius);
    out.start = sanitized_offset(blur.start, defaults.start);
    out.end = sanitized_offset(blur.end, defaults.end);
    return out;
}

Glass sanitize_glass(const Glass& glass) {
    const Glass d;
    // The values are matched to Glass's fields by position, and all are doubles, so this order
    // must follow the declaration; a swap would still compile.
    return {
        sanitized(glass.light_angle, d.light_angle, -3600, 3600),
        sanitized(glass.light_intensity, d.light_intensity, 0, 1),
        sanitized(glass.refraction, d.refraction, 0, 1),
        sanitized(glass.depth, d.depth, 1, 1000),
        sanitized(glass.dispersion, d.dispersion, 0, 1),
        sanitized(glass.frost, d.frost, 0, 1000),
        sanitized(glass.splay, d.splay, 0, 1),
    };
}

}  // namespace brendosta::model
