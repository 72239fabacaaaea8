/*
 * Applies a layer's blur, noise and texture effects to its drawn pixels, in list order, each
 * working on the result of the one before. Noise and texture share a grid: cell_map takes a pixel
 * centre to cell coordinates in the layer's own space, and cell_hash turns the cell and a seed
 * from the layer's id into repeatable bits, so the pattern follows the layer and stays the same
 * between renders. Both charge the pass's budget and reserve scratch memory before their pixel
 * loops, and leave the layer as it was when refused.
 */
#include "render/layer_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/blur.h"
#include "render/draw.h"
#include "render/effect_scratch.h"
#include "render/shaders.h"

namespace brendosta::render {

namespace {

double nearest(double v) {
    return std::round(v);
}

std::uint8_t byte_of(double v) {
    return std::uint8_t(std::clamp(nearest(v), 0.0, 255.0));
}

float unit(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;  // NaN as 0
}

// Floors instead of truncating, so -0.3 falls in cell -1 and cell 0 isn't twice as wide as the
// rest. The limits are tested before the cast because converting an out-of-range double to an
// integer is undefined.
std::int64_t saturating_cell(double v) {
    v = std::floor(v);
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return std::int64_t(v);
}

// A cell's side is twice the size: a size of 3 gives 6 units. The clamp keeps sides within
// 0.02..2000, and a size that isn't finite gives 1.
double cell_side(double v) {
    return 2 * (std::isfinite(v) ? std::clamp(v, 0.01, 1000.0) : 0.5);
}

bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// Pixel centres to cell coordinates: the inverse transform, scaled by 1/cw and 1/ch; none when singular
// or not finite.
std::optional<geom::Affine> cell_map(const geom::Affine& t, double size, std::optional<double> size_y) {
    const double cw = cell_side(size);
    const double ch = cell_side(size_y.value_or(size));
    if (!t.invertible()) return std::nullopt;
    // With size 2 the cells are 4 units wide. Under a transform that doubles, pixel centre 10.5 is
    // layer position 5.25 and cell coordinate 1.3125, so cell 1.
    const geom::Affine m = geom::Affine::scale(1 / cw, 1 / ch) * t.inverse();
    // Inverting a nearly flat transform can overflow, so the result is checked as well as the
    // input.
    if (!finite_affine(m)) return std::nullopt;
    return m;
}

}  // namespace

// Same seed and cell, same bits, on unsigned arithmetic that wraps by definition. The axes have
// different multipliers, so cells (1, 2) and (2, 1) don't mirror each other. Changing a constant
// changes the pattern of every layer with noise or texture.
std::uint64_t cell_hash(std::uint64_t seed, std::int64_t cx, std::int64_t cy) {
    std::uint64_t z = seed * 0x165667B19E3779F9ull ^ std::uint64_t(cy) * 0xC2B2AE3D27D4EB4Full ^
                      std::uint64_t(cx) * 0x9E3779B97F4A7C15ull;
    z ^= z >> 33;
    z *= 0xFF51AFD7ED558CCDull;
    z ^= z >> 33;
    z *= 0xC4CEB9FE1A85EC53ull;
    z ^= z >> 33;
    return z;
}

void blur_effect(Pixmap& p, const model::Blur& blur, double layer_width, double layer_height,
                 const geom::Affine& transform, double scale) {
    auto sigma = [&](double r) {
        // Sigma is half the radius in device pixels: radius 8 at scale 2 gives 8. A radius that
        // isn't finite means no blur.
        return (std::isfinite(r) ? std::clamp(r, 0.0, 10000.0) : 0.0) * 0.5 * scale;
    };
    const double s_end = sigma(blur.radius), s_start = sigma(blur.start_radius);
    // Other blur types are even across the layer and use the end radius; the start radius and both
    // points are ignored.
    if (blur.blur_type != model::BlurType::progressive) {
        gaussian_blur(p, s_end);
        return;
    }
    auto coord = [](double v, double fallback) {
        return std::clamp(std::isfinite(v) ? v : fallback, -1000.0, 1000.0);
    };
    // The points are fractions of the layer's box, falling back to top middle and bottom middle
    // when not finite. They are scaled by the layer's size, then moved to pixels by the transform.
    const geom::Point a{coord(blur.start.x, 0.5), coord(blur.start.y, 0)};
    const geom::Point b{coord(blur.end.x, 0.5), coord(blur.end.y, 1)};
    const geom::Point pa = transform.apply(geom::Point{a.x * layer_width, a.y * layer_height});
    const geom::Point pb = transform.apply(geom::Point{b.x * layer_width, b.y * layer_height});
    progressive_blur(p, s_start, s_end, pa, pb);
}

std::optional<Pixmap> noise_layer(const Pixmap& layer, const model::Noise& noise,
                                  const geom::Affine& transform, std::uint64_t seed) {
    const auto map = cell_map(transform, noise.size, noise.size_y);
    if (!map || !std::isfinite(noise.density)) return std::nullopt;
    const double density = std::clamp(noise.density, 0.0, 1.0);
    if (density == 0 || layer.width > (1u << 29) - 1 || !layer.valid()) return std::nullopt;
    // Named so the reservation lasts until the function ends, not for this one statement.
    const auto held = ScratchReservation::make(layer.data.size());
    if (!held) return std::nullopt;
    Pixmap out;
    out.width = layer.width;
    out.height = layer.height;
    out.data.assign(layer.data.size(), 0);
    const model::Color c1 = noise.color, c2 = noise.secondary;
    for (std::uint32_t y = 0; y < layer.height; ++y) {
        for (std::uint32_t x = 0; x < layer.width; ++x) {
            const std::uint8_t a = layer.pixel(x, y)[3];
            if (a == 0) continue;
            const geom::Point local = map->apply(geom::Point{x + 0.5, y + 0.5});
            const std::uint64_t h = cell_hash(seed, saturating_cell(local.x), saturating_cell(local.y));
            // The low 16 bits make a number from 0 up to just under 1, so density 1 keeps every
            // cell and 0.25 keeps those below 16384. The colours use higher bits, so they don't
            // depend on this choice.
            if (!(density > double(h & 0xFFFF) / 65536)) continue;
            double r, g, b, ca;
            if (noise.mode == model::NoiseMode::multi) {
                r = double((h >> 16) & 0xFFFF) / 65536;
                g = double((h >> 32) & 0xFFFF) / 65536;
                b = double(h >> 48) / 65536;
                ca = unit(std::isnan(noise.opacity) ? model::Noise{}.opacity : noise.opacity);
            } else {
                // Duo picks between its two colours by the top bit; other modes reaching here use
                // the first.
                const model::Color& c = noise.mode == model::NoiseMode::duo && (h >> 63) ? c2 : c1;
                r = unit(c.r), g = unit(c.g), b = unit(c.b), ca = unit(c.a);
            }
            // Colours are stored multiplied by alpha. Layer alpha 128 with noise alpha 0.5 gives t
            // of about 0.251, so full red is written as 64 with alpha 64.
            const double t = a / 255.0 * ca;
            std::uint8_t* d = out.pixel(x, y);
            d[0] = byte_of(r * t * 255);
            d[1] = byte_of(g * t * 255);
            d[2] = byte_of(b * t * 255);
            d[3] = byte_of(t * 255);
        }
    }
    return out;
}

namespace {

// Charges the effect work of `layer`'s area to the pass; false when the pass has no work left for it.
bool charge_effect_work(const Pixmap& layer) {
    // No current budget means no limit.
    PixelBudget* b = current_effect_budget();
    return !b || b->charge(std::uint64_t(layer.width) * layer.height * 4);
}

}  // namespace

void noise_effect(Pixmap& layer, const model::Noise& noise, const geom::Affine& transform,
                  std::uint64_t seed) {
    if (!charge_effect_work(layer)) return;
    if (auto n = noise_layer(layer, noise, transform, seed))
        composite_pixmap(layer, 0, 0, *n, 1, noise.blend);
}

void texture_effect(Pixmap& layer, const model::Texture& texture, const geom::Affine& transform, double scale,
                    std::uint64_t seed) {
    double reach = texture.radius * scale;
    // A shift under half a pixel is skipped: radius 0.2 at scale 2 reaches 0.4.
    if (!std::isfinite(reach) || reach < 0.5 || !layer.valid()) return;
    reach = std::min(reach, 2048.0);
    const auto map = cell_map(transform, texture.size, texture.size_y);
    // The map is tested first, so an unusable transform takes nothing from the budget.
    if (!map || !charge_effect_work(layer)) return;
    const auto held = ScratchReservation::make(layer.data.size());
    if (!held) return;
    // Source pixels are read from this copy, because `layer` is overwritten as the loop goes and
    // would feed already moved pixels back in.
    const Pixmap copy = layer;
    // A different seed keeps the texture's cells from repeating the hashes noise gets for the same
    // layer.
    const std::uint64_t s = seed ^ 0x7E57;
    const std::uint32_t w = layer.width, h = layer.height;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const geom::Point local = map->apply(geom::Point{x + 0.5, y + 0.5});
            const std::uint64_t hv = cell_hash(s, saturating_cell(local.x), saturating_cell(local.y));
            const double angle = double(hv & 0xFFFF) / 65536 * 2 * std::numbers::pi;
            // Pixels in a cell share one angle and distance, so the cell shifts as a piece. The
            // square root spreads the shifts evenly over the disc's area; without it they would
            // crowd the centre. A value of 0.25 gives half the reach.
            const double dist = std::sqrt(double((hv >> 16) & 0xFFFF) / 65536) * reach;
            const float sx = float(x + 0.5) + float(std::cos(angle) * dist);
            const float sy = float(y + 0.5) + float(std::sin(angle) * dist);
            std::uint8_t* d = layer.pixel(x, y);
            const float fx = std::floor(sx), fy = std::floor(sy);
            // Tested as floats before the cast, so a negative position never becomes an unsigned
            // index. Samples from outside the layer turn transparent.
            if (fx >= 0 && fy >= 0 && fx < float(w) && fy < float(h))
                std::memcpy(d, copy.pixel(std::uint32_t(fx), std::uint32_t(fy)), 4);
            else
                std::memset(d, 0, 4);
            if (texture.clip_to_shape) {
                // Uses the alpha this pixel had before the shift, so texture can't spill past the
                // original shape. All four bytes are scaled because the colours carry alpha;
                // adding 127 rounds to nearest, as 100 × 128 becomes 50.
                const unsigned a = copy.pixel(x, y)[3];
                for (int c = 0; c < 4; ++c)
                    d[c] = std::uint8_t((d[c] * a + 127) / 255);
            }
        }
    }
}

void apply_layer_effects_in_place(double scale, Pixmap& layer, const model::Node& node, model::NodeId id,
                                  const geom::Affine& transform) {
    const std::uint64_t seed = effect_seed(id);
    // Order matters: noise listed before a blur is blurred, noise listed after it stays sharp.
    // Other effect kinds are passed over here.
    for (const auto& e : node.effects) {
        if (!e.visible) continue;
        if (const auto* b = std::get_if<model::LayerBlur>(&e.kind))
            blur_effect(layer, *b, node.width, node.height, transform, scale);
        else if (const auto* n = std::get_if<model::Noise>(&e.kind))
            noise_effect(layer, *n, transform, seed);
        else if (const auto* t = std::get_if<model::Texture>(&e.kind))
            texture_effect(layer, *t, transform, scale, seed);
    }
}

Pixmap apply_layer_effects(const Pixmap& layer, const model::Node& node, const geom::Affine& transform,
                           double scale, model::NodeId id) {
    // Works on a copy for callers that still need the layer's pixels without effects.
    Pixmap copy = layer;
    apply_layer_effects_in_place(scale, copy, node, id, transform);
    return copy;
}

}  // namespace brendosta::render
