/*
 * Blurs pixmaps with three box passes in a row, which together come close to a Gaussian.
 * gaussian_box_sizes turns a sigma into three odd box widths, gaussian_blur_within runs them along
 * the rows and then the columns, and gaussian_blur keeps the whole pixmap. progressive_blur
 * changes the strength along a line: it blurs copies at a few fixed levels and mixes the two
 * nearest for each pixel. Pixels beyond the edges count as transparent, so content fades there.
 * The passes are charged to the current effect budget when there is one.
 */
#include "render/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/effect_scratch.h"

namespace brendosta::render {

namespace {

// Columns are blurred a strip at a time through a transposed tile, so every pass runs along memory and
// the scratch stays a few rows of pixels whatever the pixmap's height.
constexpr std::uint32_t kStripColumns = 16;

double nearest(double v) {
    return std::round(v);  // halves away from zero
}

// n / d for every n ≤ 255·d, truncating, by one multiply: with 2^k ≥ (255·d + 1)·d and
// m = ceil(2^k / d), floor(n·m / 2^k) = floor(n / d) exactly (the error term n·e / (d·2^k) stays below 1/d).
struct Divider {
    std::uint64_t m = 1;
    unsigned k = 0;
    explicit Divider(std::uint64_t d) {
        // For d = 3 the bound is 766 * 3 = 2298, so k = 12 and m = 1366; then n = 302 gives 302 *
        // 1366 >> 12 = 100, the same as 302 / 3 truncated.
        const std::uint64_t bound = (255 * d + 1) * d;
        while (k < 63 && (std::uint64_t{1} << k) < bound)
            ++k;
        m = ((std::uint64_t{1} << k) + d - 1) / d;
    }
    std::uint8_t operator()(std::uint32_t n) const { return std::uint8_t((std::uint64_t(n) * m) >> k); }
};

// One running-sum box pass along n pixels, put out for [lo, hi) only (each output the same as a whole
// line's).
void box_line(const std::uint8_t* s, std::uint8_t* o, std::uint32_t n, std::uint32_t r, const Divider& div,
              std::uint32_t lo, std::uint32_t hi) {
    if (lo >= hi) return;
    if (r == 0) {
        std::memcpy(o + std::size_t(lo) * 4, s + std::size_t(lo) * 4, std::size_t(hi - lo) * 4);
        return;
    }
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    // The window of the first output, lo - r to lo + r, cut to the line. Pixels beyond the ends
    // add nothing while the divisor stays 2r + 1: with r = 1, the values 30, 60, 90 become 30, 60,
    // 50.
    const std::uint32_t first = lo > r ? lo - r : 0;
    const std::uint32_t first_end = std::uint32_t(std::min<std::uint64_t>(n - 1, std::uint64_t(lo) + r));
    for (std::uint32_t i = first; i <= first_end; ++i) {
        s0 += s[i * 4];
        s1 += s[i * 4 + 1];
        s2 += s[i * 4 + 2];
        s3 += s[i * 4 + 3];
    }
    for (std::uint32_t x = lo; x < hi; ++x) {
        std::uint8_t* d = o + std::size_t(x) * 4;
        d[0] = div(s0);
        d[1] = div(s1);
        d[2] = div(s2);
        d[3] = div(s3);
        // Slides the window one pixel: the one entering at x + r + 1 and the one leaving at x - r
        // exist only inside the line. The leaving value is read from s again, so s and o must be
        // separate buffers.
        if (std::uint64_t(x) + r + 1 < n) {
            const std::uint8_t* a = s + (std::size_t(x) + r + 1) * 4;
            s0 += a[0];
            s1 += a[1];
            s2 += a[2];
            s3 += a[3];
        }
        if (x >= r) {
            const std::uint8_t* a = s + (std::size_t(x) - r) * 4;
            s0 -= a[0];
            s1 -= a[1];
            s2 -= a[2];
            s3 -= a[3];
        }
    }
}

// The three passes over one line in place, with a scratch line of the same length; the line is right in
// [lo, hi), each pass putting out only what the passes after it read.
void three_passes(std::uint8_t* line, std::uint8_t* tmp, std::uint32_t n,
                  const std::array<std::uint32_t, 3>& radii, const std::array<Divider, 3>& divs,
                  std::uint32_t lo, std::uint32_t hi) {
    // Each pass needs its input correct as far out as the radii still to come. For [10, 20) with
    // radii 2, 3, 3, the first pass puts out [4, 26), the second [7, 23) and the third [10, 20).
    auto grown = [&](std::uint64_t by) {
        return std::pair{std::uint32_t(lo > by ? lo - by : 0),
                         std::uint32_t(std::min<std::uint64_t>(n, hi + by))};
    };
    const auto [a0, a1] = grown(std::uint64_t(radii[1]) + radii[2]);
    const auto [b0, b1] = grown(radii[2]);
    box_line(line, tmp, n, radii[0], divs[0], a0, a1);
    box_line(tmp, line, n, radii[1], divs[1], b0, b1);
    box_line(line, tmp, n, radii[2], divs[2], lo, hi);
    // The third pass ends in tmp, so its range is copied back. The rest of line is not restored:
    // the second pass has overwritten [b0, b1).
    std::memcpy(line + std::size_t(lo) * 4, tmp + std::size_t(lo) * 4, std::size_t(hi - lo) * 4);
}

}  // namespace

std::optional<std::array<std::uint32_t, 3>> gaussian_box_sizes(double sigma) {
    if (!std::isfinite(sigma) || sigma <= kMinBlurSigma) return std::nullopt;
    sigma = std::min(sigma, kMaxBlurSigma);
    // wl is the largest odd width not above b, wu the next odd one, and m says how many of the
    // three boxes take wl. Sigma 2 gives b = 4, wl = 3, wu = 5 and m = 1.5, rounded to 2, so the
    // boxes are 3, 3 and 5.
    const double b = std::floor(std::sqrt(4 * sigma * sigma + 1));
    const double wl = std::fmod(b, 2) == 1 ? b : b - 1;
    const double wu = wl + 2;
    const double m = nearest((12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4 * wl - 4));
    std::array<std::uint32_t, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::uint32_t(i < m ? wl : wu);
    return out;
}

void box_blur_rows(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, std::uint32_t height,
                   std::uint32_t r) {
    if (width == 0) return;
    const Divider div(2 * std::uint64_t(r) + 1);
    for (std::uint32_t y = 0; y < height; ++y)
        box_line(src + std::size_t(y) * width * 4, dst + std::size_t(y) * width * 4, width, r, div, 0, width);
}

// The radii add up, as each pass spreads by its own: boxes 3, 3 and 5 reach 1 + 1 + 2 = 4 pixels.
std::uint32_t gaussian_blur_extent(double sigma) {
    const auto sizes = gaussian_box_sizes(sigma);
    if (!sizes) return 0;
    std::uint64_t e = 0;
    for (std::uint32_t size : *sizes)
        e += size < 2 ? 0 : (size - 1) / 2;
    return std::uint32_t(std::min<std::uint64_t>(e, UINT32_MAX));
}

void gaussian_blur(Pixmap& p, double sigma) {
    gaussian_blur_within(p, sigma, 0, 0, p.width, p.height);
}

// Only the rectangle [kx0, kx1) by [ky0, ky1) holds the finished blur. Pixels around it may be
// left half done, since every row is blurred in place before the columns, so a caller must not use
// them.
void gaussian_blur_within(Pixmap& p, double sigma, std::uint32_t kx0, std::uint32_t ky0, std::uint32_t kx1,
                          std::uint32_t ky1) {
    kx1 = std::min(kx1, p.width);
    ky1 = std::min(ky1, p.height);
    if (kx0 >= kx1 || ky0 >= ky1) return;
    const auto sizes = gaussian_box_sizes(sigma);
    if (!sizes || !p.valid()) return;
    std::array<std::uint32_t, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[i] = (*sizes)[i] < 2 ? 0 : ((*sizes)[i] - 1) / 2;
    if (radii[0] == 0 && radii[1] == 0 && radii[2] == 0) return;
    const std::array<Divider, 3> divs{Divider(2 * std::uint64_t(radii[0]) + 1),
                                      Divider(2 * std::uint64_t(radii[1]) + 1),
                                      Divider(2 * std::uint64_t(radii[2]) + 1)};
    const std::uint32_t w = p.width, h = p.height;
    // The passes cost about what making the pixmap again would: counted so with the effect work.
    if (PixelBudget* b = current_effect_budget(); b && !b->charge(std::uint64_t(w) * h * 4)) return;
    std::vector<std::uint8_t> tmp(std::size_t(std::max(w, h)) * 4);
    // Every row feeds the columns, which are needed only where they are kept.
    for (std::uint32_t y = 0; y < h; ++y)
        three_passes(p.row(y), tmp.data(), w, radii, divs, kx0, kx1);
    // Columns: a strip of columns is transposed into rows, blurred, and transposed back.
    const std::uint32_t strip = std::min(kStripColumns, kx1 - kx0);
    // Column c takes the h pixels from c * h on, so each column lies in one run. The last strip
    // may have fewer columns and leaves the end of the tile unused.
    std::vector<std::uint8_t> tile(std::size_t(strip) * h * 4);
    for (std::uint32_t x0 = kx0; x0 < kx1; x0 += strip) {
        const std::uint32_t cols = std::min(strip, kx1 - x0);
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint8_t* src = p.pixel(x0, y);
            for (std::uint32_t c = 0; c < cols; ++c)
                std::memcpy(&tile[(std::size_t(c) * h + y) * 4], src + std::size_t(c) * 4, 4);
        }
        for (std::uint32_t c = 0; c < cols; ++c)
            three_passes(&tile[std::size_t(c) * h * 4], tmp.data(), h, radii, divs, ky0, ky1);
        for (std::uint32_t y = ky0; y < ky1; ++y) {
            std::uint8_t* dst = p.pixel(x0, y);
            for (std::uint32_t c = 0; c < cols; ++c)
                std::memcpy(dst + std::size_t(c) * 4, &tile[(std::size_t(c) * h + y) * 4], 4);
        }
    }
}

// Levels rise from the smaller sigma to the larger, a constant ratio apart from 1 up, in at most
// six steps. For 0 and 8, ln 8 / ln 1.5 = 5.1 makes k = 6, and the levels are 0, 1, 1.41, 2, 2.83,
// 4, 5.66, 8.
std::vector<double> progressive_levels(double sigma_a, double sigma_b) {
    const double lo = std::min(sigma_a, sigma_b), hi = std::max(sigma_a, sigma_b);
    const double e = std::max(lo, 1.0);
    std::vector<double> levels;
    if (lo < e) levels.push_back(lo);
    if (hi <= e) {
        levels.push_back(hi);
        return levels;
    }
    const double q = hi / e;
    const int k = int(std::clamp(std::ceil(std::log(q) / std::log(1.5)), 1.0, 6.0));
    for (int i = 0; i < k; ++i)
        levels.push_back(e * std::pow(q, double(i) / k));
    levels.push_back(hi);
    return levels;
}

void progressive_blur(Pixmap& p, double sigma_start, double sigma_end, geom::Point start, geom::Point end) {
    auto clean = [](double s) { return std::isfinite(s) ? std::clamp(s, 0.0, kMaxBlurSigma) : 0.0; };
    sigma_start = clean(sigma_start);
    sigma_end = clean(sigma_end);
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double len2 = dx * dx + dy * dy;
    const bool points_ok =
        std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(end.x) && std::isfinite(end.y);
    // Without a usable direction, or with sigmas less than 0.05 apart, the whole pixmap gets
    // sigma_end. That gap also means progressive_levels returns at least two levels, which nl - 2
    // below relies on.
    if (!points_ok || !(len2 > 1e-12) || std::fabs(sigma_end - sigma_start) < 0.05) {
        gaussian_blur(p, sigma_end);
        return;
    }
    if (!p.valid()) return;
    const std::vector<double> levels = progressive_levels(sigma_start, sigma_end);
    const std::size_t nl = levels.size();
    const std::uint32_t w = p.width, h = p.height;
    const std::size_t count = std::size_t(w) * h;
    // Level, weight and a 16-bit accumulator per channel: 10 bytes a pixel.
    const auto held = ScratchReservation::make(std::uint64_t(count) * 10);
    if (!held) return;
    std::vector<std::uint8_t> level_of(count), weight(count);
    struct Box {
        std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;  // inclusive
        bool empty() const { return x0 > x1; }
        void add(std::uint32_t x, std::uint32_t y) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    };
    std::vector<Box> boxes(nl);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            double t = ((x + 0.5 - start.x) * dx + (y + 0.5 - start.y) * dy) / len2;
            t = std::clamp(t, 0.0, 1.0);
            const double s = sigma_start + t * (sigma_end - sigma_start);
            std::size_t i = 0;
            for (std::size_t j = 0; j < nl; ++j)
                if (levels[j] <= s) i = j;
            // At the top sigma i would be the last level; stepping back keeps levels[i + 1] valid
            // and gives that level the full weight of 255.
            i = std::min(i, nl - 2);
            std::uint8_t wt = 0;
            // With s = 5 between levels 4 and 5.66 the weight is 255 * 0.604 rounded, 154, leaving
            // 101 for the lower level.
            if (levels[i + 1] != levels[i])
                wt = std::uint8_t(
                    nearest(255 * std::clamp((s - levels[i]) / (levels[i + 1] - levels[i]), 0.0, 1.0)));
            const std::size_t at = std::size_t(y) * w + x;
            level_of[at] = std::uint8_t(i);
            weight[at] = wt;
            boxes[i].add(x, y);
            if (wt > 0) boxes[i + 1].add(x, y);
        }
    }
    // The two weights of a pixel add up to 255, so a channel's sum is at most 255 * 255 = 65025
    // and fits 16 bits.
    std::vector<std::uint16_t> acc(count * 4, 0);
    for (std::size_t j = 0; j < nl; ++j) {
        const Box& b = boxes[j];
        if (b.empty()) continue;
        // Leaves room around the box so the region's cut edges don't show in it. Columns 50 to 99
        // at sigma 4 take 35 to 114 of a wide enough pixmap; + 4 rather than + 3 turns the
        // inclusive end into an exclusive one.
        const double e = std::ceil(3 * levels[j]);
        const double rx0 = std::max(0.0, double(b.x0) - (e + 3)), ry0 = std::max(0.0, double(b.y0) - (e + 3));
        const double rx1 = std::min(double(w), double(b.x1) + e + 4),
                     ry1 = std::min(double(h), double(b.y1) + e + 4);
        if (!(rx0 < rx1) || !(ry0 < ry1)) continue;
        const auto ox = std::uint32_t(rx0), oy = std::uint32_t(ry0);
        auto region = ScratchPixmap::make(std::uint32_t(rx1 - rx0), std::uint32_t(ry1 - ry0));
        if (!region) continue;
        Pixmap& r = region->pixmap;
        // Copied from p, which stays unblurred until the last loop, so the levels don't build on
        // one another.
        for (std::uint32_t y = 0; y < r.height; ++y)
            std::memcpy(r.row(y), p.pixel(ox, oy + y), r.stride());
        gaussian_blur(r, levels[j]);
        for (std::uint32_t y = b.y0; y <= b.y1; ++y) {
            for (std::uint32_t x = b.x0; x <= b.x1; ++x) {
                const std::size_t at = std::size_t(y) * w + x;
                unsigned f = 0;
                if (level_of[at] == std::uint8_t(j))
                    f = 255 - weight[at];
                else if (std::size_t(level_of[at]) + 1 == j)
                    f = weight[at];
                if (f == 0) continue;
                const std::uint8_t* s = r.pixel(x - ox, y - oy);
                for (int c = 0; c < 4; ++c)
                    acc[at * 4 + c] = std::uint16_t(acc[at * 4 + c] + s[c] * f);
            }
        }
    }
    for (std::size_t i = 0; i < count * 4; ++i)
        p.data[i] = std::uint8_t((acc[i] + 127u) / 255u);
}

}  // namespace brendosta::render
