/*
 * Renders a glass layer from its outline and the backdrop behind it. The scaled parameters come
 * first, because they set how far the silhouette mask must be padded. The mask becomes a distance
 * field through one-dimensional transforms down the columns and then along the rows, and
 * differences of that field, smoothed by box passes, give normals pointing into the shape. Each
 * covered pixel then samples a blurred copy of the backdrop, shifted along its normal, and mixes
 * in white light. Scratch memory counts against the thread's effect budget, so a refusal ends the
 * effect with no result.
 */
#include "render/glass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/memory.h"
#include "render/blur.h"
#include "render/effect_scratch.h"
#include "render/shadows.h"

namespace brendosta::render {

namespace {

// Stands for no outside pixel found yet. It exceeds the square of any distance in a mask of
// allowed size, yet is finite: the transform subtracts two such costs, and infinity minus infinity
// would be NaN.
constexpr float kInside = 1e20f;
// Columns per transposed strip: rows of it long enough for the prefetcher, few enough that the pages
// they touch stay mapped.
constexpr std::uint32_t kStrip = 128;

struct Box {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // exclusive ends
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The box of pixels with any coverage, grown by g and clipped to w x h. Each row is read from its ends
// inward only as far as the box found so far, so a solid shape costs its outline rather than its area.
Box covered_box(const Pixmap& mask, std::uint32_t g) {
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < mask.height; ++y) {
        const std::uint8_t* row = mask.row(y);
        auto covered = [&](std::uint32_t x) { return row[std::size_t(x) * 4 + 3] != 0; };
        bool any = false;
        for (std::uint32_t x = 0, end = std::min(x0, mask.width); x < end; ++x)
            if (covered(x)) {
                x0 = x;
                any = true;
                break;
            }
        for (std::uint32_t x = mask.width; x > x1; --x)
            if (covered(x - 1)) {
                x1 = x;
                any = true;
                break;
            }
        // A row lying wholly within the columns found so far is missed by both end scans but must
        // still extend y1. With x0 = 10 and x1 = 20, a row covered from 12 to 15 is found only
        // here.
        for (std::uint32_t x = x0; !any && x < x1; ++x)
            any = covered(x);
        if (any) {
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
    }
    if (x0 == UINT32_MAX) return {};
    // The comparisons keep the unsigned subtraction from wrapping below 0, and the far ends are
    // added in 64 bits before clipping.
    return {x0 > g ? x0 - g : 0, y0 > g ? y0 - g : 0,
            std::uint32_t(std::min<std::uint64_t>(mask.width, std::uint64_t(x1) + g)),
            std::uint32_t(std::min<std::uint64_t>(mask.height, std::uint64_t(y1) + g))};
}

// Running-sum box of width 2r + 1 along lines of the box's region (row-major, w x h), values beyond the
// region counting as 0.
void box_pass(std::vector<float>& a, std::vector<float>& tmp, std::uint32_t w, std::uint32_t h, int r,
              bool vertical) {
    // Lines must hold at least one value, since n - 1 would wrap at 0, and tmp must be as long as
    // the longer side.
    const std::uint32_t n = vertical ? h : w, lines = vertical ? w : h;
    const std::size_t step = vertical ? w : 1, next = vertical ? 1 : w;
    const double inv = 1.0 / (2 * r + 1);
    for (std::uint32_t l = 0; l < lines; ++l) {
        float* base = a.data() + l * next;
        double sum = 0;
        for (std::uint32_t i = 0; i <= std::min<std::uint32_t>(n - 1, std::uint32_t(r)); ++i)
            sum += base[i * step];
        for (std::uint32_t i = 0; i < n; ++i) {
            // Results wait in tmp because the original values are still needed when they leave the
            // window.
            tmp[i] = float(sum * inv);
            if (std::uint64_t(i) + r + 1 < n) sum += base[(i + r + 1) * step];
            if (i >= std::uint32_t(r)) sum -= base[(i - r) * step];
        }
        for (std::uint32_t i = 0; i < n; ++i)
            base[i * step] = tmp[i];
    }
}

}  // namespace

// Every length from here on is in pixels except frost, which the caller still has to scale.
GlassGeometry glass_geometry(const model::Glass& glass, double s) {
    const model::Glass g = model::sanitize_glass(glass);
    GlassGeometry o;
    o.theta = g.light_angle * 0.017453292519943295;
    o.intensity = g.light_intensity;
    o.refraction = g.refraction;
    o.dispersion = g.dispersion * 0.25;
    o.frost = g.frost * 0.5;
    o.splay = g.splay;
    const double dp = g.depth * s;
    // NaN would pass through clamp and make the integer conversions below undefined, so it is
    // replaced first.
    o.depth_px = std::isnan(dp) ? 1 : std::clamp(dp, 1.0, 1024.0);
    o.falloff = std::max((0.35 * o.splay + 0.15) * o.depth_px, 1.0);
    // The distance at which the light fades to half of one 8-bit level: 255 * intensity * exp(-d /
    // falloff) = 0.5. With intensity 1 and falloff 6 that is ln(510) * 6, about 37.4 pixels.
    // Intensities of 1/510 or less give no light at all.
    o.light_reach = 510 * o.intensity > 1 && std::isfinite(o.falloff)
                        ? std::min(std::log(510 * o.intensity) * o.falloff, 512.0)
                        : 0;
    o.band = std::uint32_t(std::ceil(std::max(o.depth_px, o.light_reach)));
    o.smoothing = int(std::clamp(0.1 * o.depth_px, 1.0, 8.0));
    // Room around the result for the bevel, the light and the smoothing. Depth 40, splay 0 and
    // intensity 1 give a band of 40 and a smoothing of 4, so pad is 40 + 16 + 4 = 60.
    o.pad = o.band + 4 * std::uint32_t(o.smoothing) + 4;
    return o;
}

// Each f[q] is the base height of a parabola centred at q, and d is the lowest parabola at every
// position. The costs 0, 1e20, 1e20, 0 give 0, 1, 1, 0. f and d must not overlap, since f is still
// read while d is written.
void distance_transform_1d(std::span<const float> f, std::size_t n, std::span<float> d,
                           std::span<std::int32_t> v, std::span<double> z) {
    if (n == 0 || f.size() < n || d.size() < n || v.size() < n || z.size() < n + 1) return;
    auto sq = [](double q) { return q * q; };
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (std::size_t q = 1; q < n; ++q) {
        double s;
        for (;;) {
            const double vk = v[k];
            // Where the new parabola crosses the last one kept. If that is at or before the start
            // of the kept one's stretch, the kept one is nowhere lowest and is dropped, and the
            // crossing is computed again with the one before.
            s = ((double(f[q]) + sq(double(q))) - (double(f[std::size_t(v[k])]) + sq(vk))) /
                (2.0 * double(q) - 2.0 * vk);
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        ++k;
        v[k] = std::int32_t(q);
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        // k only moves forward, so the whole line takes linear time; the infinite last boundary
        // stops the search at the last parabola.
        while (z[k + 1] < double(q))
            ++k;
        d[q] = float(sq(double(q) - v[k]) + double(f[std::size_t(v[k])]));
    }
}

std::vector<float> distance_field(const Pixmap& mask) {
    const std::uint32_t w = mask.width, h = mask.height;
    // Reserved, advised, then filled: a fresh field of many megabytes otherwise spends much of its time
    // faulting in small pages one by one.
    std::vector<float> out;
    out.reserve(std::size_t(w) * h);
    platform::advise_large_pages(out.data(), out.capacity() * sizeof(float));
    out.resize(std::size_t(w) * h, 0.0f);
    // The extra pixel on each side brings a ring of outside pixels into the box wherever the mask
    // has room. The mask's own border does not count as outside.
    const Box b = covered_box(mask, 1);
    if (b.empty()) return out;
    const std::uint32_t bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    const std::size_t longest = std::max(bw, bh);
    std::vector<float> res(longest);
    std::vector<std::int32_t> v(longest);
    std::vector<double> z(longest + 1);
    // Columns go through a transposed strip of the box, a few hundred wide: walked down one at a time, a
    // tall field touches a new cache line and page per pixel and its cost grows faster than its area. The
    // squared distances land in the output's box, which the row pass then turns into distances.
    const std::size_t pitch = bh + 16;  // columns not a multiple of 4 KiB apart
    std::vector<float> strip(std::size_t(std::min(kStrip, bw)) * pitch);
    for (std::uint32_t x0 = 0; x0 < bw; x0 += kStrip) {
        const std::uint32_t n = std::min(kStrip, bw - x0);
        for (std::uint32_t y = 0; y < bh; ++y) {
            const std::uint8_t* px = mask.pixel(b.x0 + x0, b.y0 + y);
            for (std::uint32_t i = 0; i < n; ++i)
                strip[i * pitch + y] = px[std::size_t(i) * 4 + 3] >= 128 ? kInside : 0.0f;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::span<float> column(strip.data() + i * pitch, bh);
            distance_transform_1d(column, bh, res, v, z);
            std::copy(res.begin(), res.begin() + bh, column.begin());
        }
        for (std::uint32_t y = 0; y < bh; ++y) {
            float* row = &out[std::size_t(b.y0 + y) * w + b.x0 + x0];
            for (std::uint32_t i = 0; i < n; ++i)
                row[i] = strip[i * pitch + y];
        }
    }
    for (std::uint32_t y = 0; y < bh; ++y) {
        // The row holds squared vertical distances now. Used as costs, they make the second
        // transform add the horizontal part, which gives the exact squared distance in two
        // dimensions.
        float* row = &out[std::size_t(b.y0 + y) * w + b.x0];
        distance_transform_1d(std::span<const float>(row, bw), bw, res, v, z);
        for (std::uint32_t x = 0; x < bw; ++x) {
            const float d2 = res[x];
            // The shape's edge lies about half a pixel before the nearest outside centre: a direct
            // neighbour has d2 = 1 and gives 0.5, a diagonal one has d2 = 2 and gives about 0.91.
            row[x] = d2 > 0 ? std::max(std::sqrt(d2) - 0.5f, 0.0f) : 0.0f;
        }
    }
    return out;
}

std::array<float, 4> sample_bilinear(const Pixmap& p, double x, double y) {
    // Moves pixel centres onto whole numbers: x = 10.5 reads column 10 alone, while x = 10.75
    // takes 0.75 of column 10 and 0.25 of column 11.
    const double fx = x - 0.5, fy = y - 0.5;
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    double acc[4] = {0, 0, 0, 0};
    auto tap = [&](double px, double py, double wgt) {
        // Bounds are tested on the doubles, before a conversion that would be undefined out of
        // range. Weights are not rescaled for missing taps, so samples fade to transparent across
        // the border.
        if (wgt == 0 || px < 0 || py < 0 || px >= p.width || py >= p.height) return;
        const std::uint8_t* s = p.pixel(std::uint32_t(px), std::uint32_t(py));
        for (int c = 0; c < 4; ++c)
            acc[c] += s[c] * wgt;
    };
    if (std::isfinite(x0) && std::isfinite(y0)) {
        tap(x0, y0, (1 - tx) * (1 - ty));
        tap(x0 + 1, y0, tx * (1 - ty));
        tap(x0, y0 + 1, (1 - tx) * ty);
        tap(x0 + 1, y0 + 1, tx * ty);
    }
    return {float(acc[0]), float(acc[1]), float(acc[2]), float(acc[3])};
}

std::optional<Pixmap> glass_effect(const model::Glass& glass, const OutlinePath& outline,
                                   const Pixmap& backdrop, std::uint32_t m, std::uint32_t width,
                                   std::uint32_t height, const geom::Affine& transform, double s) {
    if (width == 0 || height == 0 || width > 536870911u) return std::nullopt;
    const GlassGeometry q = glass_geometry(glass, s);
    const std::uint32_t pad = q.pad;
    // Summed in 64 bits so that the limit is tested on the true size before it is narrowed.
    const std::uint64_t mw = std::uint64_t(width) + 2 * pad, mh = std::uint64_t(height) + 2 * pad;
    if (mw > kMaxScratchSide || mh > kMaxScratchSide) return std::nullopt;
    const std::span<const OutlinePath> one(&outline, 1);
    // The translation puts result pixel (x, y) at mask pixel (x + pad, y + pad), which the final
    // loop relies on.
    auto mask = node_silhouette(one, 0, geom::Affine::translate(pad, pad) * transform, std::uint32_t(mw),
                                std::uint32_t(mh));
    if (!mask) return std::nullopt;
    const Pixmap& mk = mask->pixmap;
    // Distances over the mask, their work copy over the covered box, and two gradient planes.
    const auto held = ScratchReservation::make(std::uint64_t(mw) * mh * 4 * 4);
    if (!held) return std::nullopt;
    const std::vector<float> dist = distance_field(mk);
    // Normals only where coverage can be: the covered box grown by what the gradient and its two
    // smoothing passes reach (everything beyond is 0 in the full computation too).
    const int r = q.smoothing;
    const Box rb = covered_box(mk, std::uint32_t(2 + 2 * r));
    std::vector<float> gx, gy;
    const std::uint32_t rw = rb.x1 - rb.x0, rh = rb.y1 - rb.y0;
    if (!rb.empty()) {
        gx.assign(std::size_t(rw) * rh, 0.0f);
        gy.assign(std::size_t(rw) * rh, 0.0f);
        auto D = [&](std::uint32_t x, std::uint32_t y) { return dist[std::size_t(y) * mk.width + x]; };
        for (std::uint32_t y = rb.y0; y < rb.y1; ++y)
            for (std::uint32_t x = rb.x0; x < rb.x1; ++x) {
                // Mask border pixels lack a neighbour for the central difference and keep a zero
                // gradient.
                if (x == 0 || y == 0 || x + 1 >= mk.width || y + 1 >= mk.height) continue;
                const std::size_t at = std::size_t(y - rb.y0) * rw + (x - rb.x0);
                // Distance grows inwards, so the gradient points from the edge into the shape.
                gx[at] = (D(x + 1, y) - D(x - 1, y)) * 0.5f;
                gy[at] = (D(x, y + 1) - D(x, y - 1)) * 0.5f;
            }
        std::vector<float> tmp(std::max(rw, rh));
        for (int pass = 0; pass < 2; ++pass)
            for (auto* a : {&gx, &gy}) {
                box_pass(*a, tmp, rw, rh, r, false);
                box_pass(*a, tmp, rw, rh, r, true);
            }
    }
    auto frosted = scratch_copy(backdrop);
    if (!frosted) return std::nullopt;
    // The blur works on a copy because the caller's backdrop is const; the scale turns the frost
    // into pixels.
    gaussian_blur(frosted->pixmap, q.frost * s);
    const Pixmap& fb = frosted->pixmap;
    auto result = ScratchPixmap::make(width, height);
    if (!result) return std::nullopt;
    Pixmap& out = result->pixmap;
    const double sin_t = std::sin(q.theta), cos_t = std::cos(q.theta);
    // Sets how tightly the light follows its direction: splay 0 gives a power of 6 and narrow
    // highlights, splay 1 a power of 1 and broad ones.
    const double p_exp = 6 - 5 * q.splay;
    // What is left of the falloff at light_reach. Subtracting it and dividing by 1 - floor_f makes
    // the light run from 1 at distance 0 to exactly 0 at the reach, without a visible step.
    const double floor_f = std::exp(-q.light_reach / q.falloff);
    const double j = q.dispersion;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t mx = x + pad, my = y + pad;
            const double c = mk.pixel(mx, my)[3] / 255.0;
            if (c == 0) continue;
            const double w = dist[std::size_t(my) * mk.width + mx];
            double nx = 0, ny = 0;
            if (mx >= rb.x0 && mx < rb.x1 && my >= rb.y0 && my < rb.y1) {
                const std::size_t at = std::size_t(my - rb.y0) * rw + (mx - rb.x0);
                const double ax = gx[at], ay = gy[at];
                const double len = std::sqrt(ax * ax + ay * ay);
                // On ridges and flat parts the slopes cancel and there is no direction to
                // normalise, so the normal stays 0 and the pixel is neither bent nor lit.
                if (len > 0.0001) nx = ax / len, ny = ay / len;
            }
            const double t = 1 - std::min(w / q.depth_px, 1.0);
            // The shift is largest at the edge and ends at depth_px. With depth 20, refraction 0.5
            // and w = 5, t is 0.75 and the shift is 0.5625 * 0.5 * 20 = 5.625 pixels inwards.
            const double a = t * t * q.refraction * q.depth_px;
            const double dx = a * nx, dy = a * ny;
            // The backdrop starts m pixels before the result on both axes, and 0.5 addresses the
            // pixel's centre.
            const double bx = x + m + 0.5, by = y + m + 0.5;
            double px[4];
            if (a != 0) {
                // Red is shifted a little less than green and blue a little more, which makes the
                // colour fringes.
                const auto sr = sample_bilinear(fb, bx + (1 - j) * dx, by + (1 - j) * dy);
                const auto sg = sample_bilinear(fb, bx + dx, by + dy);
                const auto sb = sample_bilinear(fb, bx + (1 + j) * dx, by + (1 + j) * dy);
                // The three samples may differ in alpha. Taking the largest and limiting each
                // channel to it keeps the pixel validly premultiplied.
                const double alpha = std::max({sr[3], sg[3], sb[3]});
                px[0] = std::min<double>(sr[0], alpha);
                px[1] = std::min<double>(sg[1], alpha);
                px[2] = std::min<double>(sb[2], alpha);
                px[3] = alpha;
            } else {
                const auto s0 = sample_bilinear(fb, bx, by);
                px[0] = std::min(s0[0], s0[3]);
                px[1] = std::min(s0[1], s0[3]);
                px[2] = std::min(s0[2], s0[3]);
                px[3] = s0[3];
            }
            double v = 0;
            if (w < q.light_reach && 1 - floor_f > 0) {
                // The normal points inwards, so edges facing the light have a negative qv and get
                // full strength, while opposite edges get half. At angle 0, the top edge has ny =
                // 1 and qv = -1, the bottom edge qv = 1.
                const double qv = nx * sin_t - ny * cos_t;
                v = (0.5 * std::pow(std::max(qv, 0.0), p_exp) + std::pow(std::max(-qv, 0.0), p_exp)) *
                    q.intensity * (std::exp(-w / q.falloff) - floor_f) / (1 - floor_f);
                v = std::clamp(v, 0.0, 1.0);
            }
            std::uint8_t* d = out.pixel(x, y);
            // Mixes towards opaque white, alpha included, then scales by coverage so that the edge
            // stays smooth and premultiplied. With v = 0.25 and full coverage, a channel of 100
            // becomes 75 + 63.75, stored as 139.
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = std::uint8_t(std::clamp(std::round((px[ch] * (1 - v) + 255 * v) * c), 0.0, 255.0));
        }
    }
    return result->take();
}

}  // namespace brendosta::render
