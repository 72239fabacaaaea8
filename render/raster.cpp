#include "render/raster.h"

#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_scanline_p.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace brendosta::render {

namespace {

// ---- Small numeric helpers

std::uint8_t unit_byte(double v) {  // 0..1 -> 0..255, halves away from zero, NaN 0
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::floor(v * 255.0 + 0.5));
}

float clamp_opacity(float o) {
    if (!(o > 0)) return 0;  // NaN counts as 0
    return o > 1 ? 1.0f : o;
}

// Premultiplied R, G, B, A bytes of a straight colour (components already in 0..1).
std::array<std::uint8_t, 4> premultiply(const model::Color& c) {
    const double a = c.a;
    return {unit_byte(c.r * a), unit_byte(c.g * a), unit_byte(c.b * a), unit_byte(a)};
}

bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

geom::Affine narrow(const geom::Affine& m) {
    return {double(float(m.a)), double(float(m.b)), double(float(m.c)),
            double(float(m.d)), double(float(m.e)), double(float(m.f))};
}

pixman_op_t pixman_op(RasterBlend b) {
    switch (b) {
        case RasterBlend::source_over:
            return PIXMAN_OP_OVER;
        case RasterBlend::darken:
            return PIXMAN_OP_DARKEN;
        case RasterBlend::multiply:
            return PIXMAN_OP_MULTIPLY;
        case RasterBlend::color_burn:
            return PIXMAN_OP_COLOR_BURN;
        case RasterBlend::lighten:
            return PIXMAN_OP_LIGHTEN;
        case RasterBlend::screen:
            return PIXMAN_OP_SCREEN;
        case RasterBlend::plus:
            return PIXMAN_OP_ADD;
        case RasterBlend::color_dodge:
            return PIXMAN_OP_COLOR_DODGE;
        case RasterBlend::overlay:
            return PIXMAN_OP_OVERLAY;
        case RasterBlend::soft_light:
            return PIXMAN_OP_SOFT_LIGHT;
        case RasterBlend::hard_light:
            return PIXMAN_OP_HARD_LIGHT;
        case RasterBlend::difference:
            return PIXMAN_OP_DIFFERENCE;
        case RasterBlend::exclusion:
            return PIXMAN_OP_EXCLUSION;
        case RasterBlend::hue:
            return PIXMAN_OP_HSL_HUE;
        case RasterBlend::saturation:
            return PIXMAN_OP_HSL_SATURATION;
        case RasterBlend::color:
            return PIXMAN_OP_HSL_COLOR;
        case RasterBlend::luminosity:
            return PIXMAN_OP_HSL_LUMINOSITY;
        case RasterBlend::plus_darker:
            break;
    }
    return PIXMAN_OP_OVER;
}

struct PixmanImage {
    pixman_image_t* image = nullptr;
    PixmanImage() = default;
    explicit PixmanImage(pixman_image_t* i) : image(i) {}
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage() {
        if (image) pixman_image_unref(image);
    }
};

pixman_image_t* wrap(Pixmap& p) {
    return pixman_image_create_bits(PIXMAN_a8b8g8r8, int(p.width), int(p.height),
                                    reinterpret_cast<std::uint32_t*>(p.data.data()), int(p.stride()));
}
pixman_image_t* wrap_const(const Pixmap& p) {  // pixman only reads a source
    return wrap(const_cast<Pixmap&>(p));
}

pixman_image_t* solid_image(const std::array<std::uint8_t, 4>& pm) {
    // pixman takes solid colours premultiplied, 16 bits a channel.
    pixman_color_t c{std::uint16_t(pm[0] * 257), std::uint16_t(pm[1] * 257), std::uint16_t(pm[2] * 257),
                     std::uint16_t(pm[3] * 257)};
    return pixman_image_create_solid_fill(&c);
}

// ---- Coverage

// AGG drops cells silently once its block limit is reached; the clipper wrapper reports how many cells
// the rasteriser holds after every edge, so a full sweep can be detected and redone in smaller pieces.
thread_local unsigned tl_cells_seen = 0;

// Paths are clipped this far outside the target, so that an edge crossing the target's border keeps the
// segments it has in a larger target rather than pieces re-rounded at the border.
constexpr int kClipMargin = 16;
thread_local std::uint64_t tl_redo_count = 0;
thread_local std::uint64_t tl_points_kept = 0;

struct CountingClip : agg::rasterizer_sl_clip_dbl {
    template <class Cells>
    void line_to(Cells& cells, double x, double y) {
        agg::rasterizer_sl_clip_dbl::line_to(cells, x, y);
        tl_cells_seen = cells.total_cells();
    }
};

// AGG's cell with a 64-bit area. Edges looping inside one cell add to its area without bound, and AGG's
// own sweep sums the areas and covers of a row in ints: about 10^4 overlapping edges over a pixel (a wide
// stroke of a dense zigzag) overflowed them. The cover of one cell stays within a few subpixel rows.
#pragma pack(push, 4)  // 20 bytes rather than 24: less memory for the cells
struct WideCell {
    int x;
    int y;
    int cover;
    std::int64_t area;
    void initial() {
        x = std::numeric_limits<int>::max();
        y = std::numeric_limits<int>::max();
        cover = 0;
        area = 0;
    }
    void style(const WideCell&) {}
    int not_equal(int ex, int ey, const WideCell&) const {
        return int((unsigned(ex) - unsigned(x)) | (unsigned(ey) - unsigned(y)));
    }
};
#pragma pack(pop)

// AGG's scanline rasteriser (no gamma, auto-closed contours, double-precision clipper) over wide cells,
// swept with 64-bit sums; what fits in AGG's ints gives its bytes.
class Rasterizer {
  public:
    explicit Rasterizer(unsigned cell_block_limit) : cells_(cell_block_limit) {}
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    void reset() {
        cells_.reset();
        status_ = Status::initial;
    }
    void clip_box(double x0, double y0, double x1, double y1) {
        reset();
        clip_.clip_box(x0, y0, x1, y1);
    }
    void filling_rule(agg::filling_rule_e rule) { rule_ = rule; }
    void move_to_d(double x, double y) {
        if (cells_.sorted()) reset();
        close_polygon();
        clip_.move_to(start_x_ = x, start_y_ = y);
        status_ = Status::move_to;
    }
    void line_to_d(double x, double y) {
        clip_.line_to(cells_, x, y);
        status_ = Status::line_to;
    }
    void close_polygon() {
        if (status_ != Status::line_to) return;
        clip_.line_to(cells_, start_x_, start_y_);
        status_ = Status::closed;
    }
    bool rewind_scanlines() {
        close_polygon();
        cells_.sort_cells();
        if (cells_.total_cells() == 0) return false;
        scan_y_ = cells_.min_y();
        return true;
    }
    // Rows are swept one by one, each from its own cells: rows above `y` can be passed over.
    void skip_to(int y) { scan_y_ = std::max(scan_y_, y); }
    template <class Scanline>
    bool sweep_scanline(Scanline& sl) {
        for (;;) {
            if (scan_y_ > cells_.max_y()) return false;
            sl.reset_spans();
            unsigned num_cells = cells_.scanline_num_cells(unsigned(scan_y_));
            const WideCell* const* cells = cells_.scanline_cells(unsigned(scan_y_));
            std::int64_t cover = 0;
            while (num_cells) {
                const WideCell* cur = *cells;
                const int x = cur->x;
                std::int64_t area = cur->area;
                cover += cur->cover;
                while (--num_cells) {  // every cell of the same x
                    cur = *++cells;
                    if (cur->x != x) break;
                    area += cur->area;
                    cover += cur->cover;
                }
                int next = x;
                if (area) {
                    if (const unsigned alpha = this->alpha(cover * kCoverScale - area)) sl.add_cell(x, alpha);
                    ++next;
                }
                if (num_cells && cur->x > next) {
                    if (const unsigned alpha = this->alpha(cover * kCoverScale))
                        sl.add_span(next, unsigned(cur->x - next), alpha);
                }
            }
            if (sl.num_spans()) break;
            ++scan_y_;
        }
        sl.finalize(scan_y_);
        ++scan_y_;
        return true;
    }

  private:
    enum class Status : std::uint8_t { initial, move_to, line_to, closed };
    static constexpr std::int64_t kCoverScale = std::int64_t{2} << agg::poly_subpixel_shift;

    unsigned alpha(std::int64_t area) const {
        std::int64_t a = area >> (agg::poly_subpixel_shift * 2 + 1 - 8);
        if (a < 0) a = -a;
        if (rule_ == agg::fill_even_odd) {
            a &= 511;
            if (a > 256) a = 512 - a;
        }
        return unsigned(std::min<std::int64_t>(a, 255));
    }

    agg::rasterizer_cells_aa<WideCell> cells_;
    CountingClip clip_;
    agg::filling_rule_e rule_ = agg::fill_non_zero;
    double start_x_ = 0;
    double start_y_ = 0;
    Status status_ = Status::initial;
    int scan_y_ = 0;
};

struct DevicePath {
    std::vector<std::vector<geom::Point>> contours;
    geom::Rect bounds;
    bool ok = false;
};

struct Flattener {
    const geom::Affine& m;
    DevicePath& out;
    const geom::Rect clip;                     // device rectangle that matters, grown a little
    static constexpr double kTolerance = 0.1;  // device pixels
    static constexpr double kMaxPieces = 4096;

    std::vector<geom::Point>* cur = nullptr;
    geom::Point last{};

    void start(geom::Point p) {
        out.contours.emplace_back();
        cur = &out.contours.back();
        cur->push_back(p);
        last = p;
    }
    // Bits of the sides of the clip a point lies beyond: left 1, right 2, above 4, below 8.
    unsigned side(geom::Point p) const {
        return (p.x < clip.x0 ? 1u : 0u) | (p.x > clip.x1 ? 2u : 0u) | (p.y < clip.y0 ? 4u : 0u) |
               (p.y > clip.y1 ? 8u : 0u);
    }
    void line(geom::Point p) {
        if (!cur) start(last);
        // A run of points beyond one side of the clip counts by its two ends only: the rasteriser drops
        // edges above and below it and turns those left and right of it into vertical edges on its
        // border, whose covers add up to the run's ends. A huge path drawn in bands keeps in each band
        // only the points near it.
        const std::size_t n = cur->size();
        if (n >= 2 && (side(p) & side((*cur)[n - 1]) & side((*cur)[n - 2])) != 0) {
            (*cur)[n - 1] = p;
            last = p;
            return;
        }
        cur->push_back(p);
        last = p;
    }
    bool outside(std::initializer_list<geom::Point> pts) const {
        bool left = true, right = true, above = true, below = true;
        for (const auto& p : pts) {
            left &= p.x < clip.x0;
            right &= p.x > clip.x1;
            above &= p.y < clip.y0;
            below &= p.y > clip.y1;
        }
        return left || right || above || below;
    }
    static double pieces(double dd) {
        const double n = std::ceil(std::sqrt(dd / kTolerance));
        return std::clamp(n, 1.0, kMaxPieces);
    }
    void quad(geom::Point p1, geom::Point p2) {
        const geom::Point p0 = last;
        // A curve wholly off one side of the view crosses the same rows as its chord.
        if (outside({p0, p1, p2})) return line(p2);
        const double dd = 0.25 * std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        const int n = int(pieces(dd));
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            line({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                  u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        line(p2);
    }
    void cubic(geom::Point p1, geom::Point p2, geom::Point p3) {
        const geom::Point p0 = last;
        if (outside({p0, p1, p2, p3})) return line(p3);
        const double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        const double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
        const int n = int(pieces(0.75 * std::max(d1, d2)));
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            line({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        line(p3);
    }
};

// The path in device pixels, flattened; not ok when a transformed point is not finite or too far out.
DevicePath to_device(const RasterPath& path, const geom::Affine& m, const geom::Rect& view) {
    DevicePath out;
    // The bounds of the control points decide what is refused, before anything is flattened.
    const geom::Point corners[4] = {m.apply(geom::Point{path.bounds.x0, path.bounds.y0}),
                                    m.apply(geom::Point{path.bounds.x1, path.bounds.y0}),
                                    m.apply(geom::Point{path.bounds.x0, path.bounds.y1}),
                                    m.apply(geom::Point{path.bounds.x1, path.bounds.y1})};
    geom::Rect b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxDeviceCoordinate ||
            std::fabs(p.y) > kMaxDeviceCoordinate)
            return out;
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    out.bounds = b;
    Flattener f{m, out, view.inflate(kClipMargin + 2, kClipMargin + 2)};
    geom::Point start{};
    for (const auto& el : path.els) {
        if (const auto* mv = std::get_if<geom::MoveTo>(&el)) {
            start = m.apply(mv->p);
            f.start(start);
        } else if (const auto* ln = std::get_if<geom::LineTo>(&el)) {
            f.line(m.apply(ln->p));
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            if (!f.cur) f.start(f.last);
            f.quad(m.apply(q->c), m.apply(q->p));
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            if (!f.cur) f.start(f.last);
            f.cubic(m.apply(c->c1), m.apply(c->c2), m.apply(c->p));
        } else {
            f.cur = nullptr;  // the rasteriser closes every contour; the next segment starts at the start
            f.last = start;
        }
    }
    out.ok = true;
    tl_points_kept = 0;
    for (const auto& c : out.contours)
        tl_points_kept += c.size();
    return out;
}

// Receives swept rows: for each row its spans (x, length, covers or one solid cover).
struct SpanSink {
    virtual ~SpanSink() = default;
    virtual void span(int y, int x, int len, const std::uint8_t* covers, bool solid) = 0;
};

// AGG measures its cell-block limit against the blocks it ever allocated, not those in use: once a sweep
// has taken its last block, every later sweep on that rasteriser adds no cell at all and draws nothing.
// So AGG gets blocks beyond ours, and a sweep stops feeding edges once it passes our limit: one clipped
// edge makes at most two cells per pixel of the target's width and height, far within the spare blocks.
constexpr unsigned kSpareCellBlocks = 16;

Rasterizer& thread_rasterizer() {
    thread_local Rasterizer ras(kCellBlockLimit + kSpareCellBlocks);
    return ras;
}

// The band of the whole output being drawn on this thread, if any.
struct BandRows {
    const std::uint8_t* data = nullptr;
    int top = 0;     // the whole output's first row, in the band's rows
    int bottom = 0;  // and its end
};
thread_local BandRows tl_band_rows;

// The pixmap standing for some rows of a whole image on this thread, if any.
struct WindowRows {
    const std::uint8_t* data = nullptr;
    int top = 0;     // the window's first row in the whole image
    int height = 0;  // the whole image's rows
};
thread_local WindowRows tl_window;

// Passes on the spans of the window's rows, in the window's rows.
struct WindowSink final : SpanSink {
    SpanSink& inner;
    int top, end;
    WindowSink(SpanSink& s, int t, int e) : inner(s), top(t), end(e) {}
    void span(int y, int x, int len, const std::uint8_t* covers, bool solid) override {
        if (y >= top && y < end) inner.span(y - top, x, len, covers, solid);
    }
};

// `margin`: how far outside the box paths are clipped; `clip_y0`, `clip_y1`: the rows they are clipped at
// when not the box's rows grown by the margin; `kept`: the only rows the sink takes, when not all.
void sweep(const DevicePath& dp, FillRule rule, int x0, int y0, int x1, int y1, unsigned limit,
           SpanSink& sink, int margin = kClipMargin, std::optional<std::pair<int, int>> clip_rows = {},
           std::optional<std::pair<int, int>> kept = {}) {
    if (kept && (y1 <= kept->first || y0 >= kept->second)) return;
    std::unique_ptr<Rasterizer> own;
    Rasterizer* ras = &thread_rasterizer();
    if (limit != kCellBlockLimit) {
        own = std::make_unique<Rasterizer>(limit + kSpareCellBlocks);
        ras = own.get();
    }
    ras->reset();
    if (clip_rows)
        ras->clip_box(x0 - margin, clip_rows->first, x1 + margin, clip_rows->second);
    else
        ras->clip_box(x0 - margin, y0 - margin, x1 + margin, y1 + margin);
    ras->filling_rule(rule == FillRule::evenodd ? agg::fill_even_odd : agg::fill_non_zero);
    tl_cells_seen = 0;
    const unsigned cap = limit * 4096u;
    // A contour wholly above or below the rows kept makes no cell in them: it is left out.
    auto misses_kept = [&](const std::vector<geom::Point>& c) {
        if (!kept) return false;
        const double top = kept->first - 1, bottom = kept->second + 1;
        bool above = true, below = true;
        for (const geom::Point& p : c) {
            above = above && p.y < top;
            below = below && p.y > bottom;
            if (!above && !below) return false;
        }
        return true;
    };
    for (const auto& c : dp.contours) {
        if (c.size() < 2 || misses_kept(c)) continue;
        ras->move_to_d(c[0].x, c[0].y);
        for (std::size_t i = 1; i < c.size() && tl_cells_seen < cap; ++i)
            ras->line_to_d(c[i].x, c[i].y);
        if (tl_cells_seen >= cap) break;  // redone in strips below
        ras->close_polygon();
    }
    if (tl_cells_seen >= cap && y1 - y0 > 1) {
        ++tl_redo_count;
        const int mid = y0 + (y1 - y0) / 2;
        ras->reset();
        // Strips clip at their own edges: a margin would keep rows of cells a thin strip cannot shed.
        sweep(dp, rule, x0, y0, x1, mid, limit, sink, 0, {}, kept);
        sweep(dp, rule, x0, mid, x1, y1, limit, sink, 0, {}, kept);
        return;
    }
    if (!ras->rewind_scanlines()) return;
    if (kept) {
        y0 = std::max(y0, kept->first);
        y1 = std::min(y1, kept->second);
        if (y0 >= y1) return;
        ras->skip_to(y0);
    }
    agg::scanline_p8 sl;
    sl.reset(x0 - margin, x1 + margin);
    while (ras->sweep_scanline(sl)) {
        const int y = sl.y();
        if (y >= y1) break;
        if (y < y0) continue;
        auto span = sl.begin();
        for (unsigned n = sl.num_spans(); n > 0; --n, ++span) {
            int x = span->x;
            int len = span->len;
            const bool solid = len < 0;
            if (solid) len = -len;
            const std::uint8_t* covers = span->covers;
            // Clip to the box (the clipper may put cells on its right edge).
            if (x < x0) {
                const int cut = x0 - x;
                if (cut >= len) continue;
                if (!solid) covers += cut;
                len -= cut;
                x = x0;
            }
            if (x + len > x1) len = x1 - x;
            if (len <= 0) continue;
            sink.span(y, x, len, covers, solid);
        }
    }
}

// ---- Shading

struct GradientLut {
    static constexpr int kSize = 4096;
    std::vector<std::array<std::uint8_t, 4>> entries;
};

model::Color gradient_at(const std::vector<GradientStop>& stops, double t) {
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    if (t <= stops.front().position) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].position >= t) {
            const GradientStop& a = stops[i - 1];
            const GradientStop& b = stops[i];
            const double span = b.position - a.position;
            const double f = span <= 1e-6 ? 1.0 : (t - a.position) / span;
            auto mix = [&](float p, float q) { return float(p + (q - p) * f); };
            return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                    mix(a.color.a, b.color.a)};
        }
    }
    return stops.back().color;
}

GradientLut make_lut(const GradientShader& g) {
    GradientLut lut;
    lut.entries.resize(GradientLut::kSize);
    for (int i = 0; i < GradientLut::kSize; ++i)
        lut.entries[i] = premultiply(gradient_at(g.stops, double(i) / (GradientLut::kSize - 1)));
    return lut;
}

double gradient_t(GradientShape shape, double u, double v) {
    switch (shape) {
        case GradientShape::linear:
            return u;
        case GradientShape::radial:
            return std::hypot(u, v);
        case GradientShape::diamond:
            return std::fabs(u) + std::fabs(v);
        case GradientShape::sweep: {
            double a = std::atan2(v, u) / (2 * M_PI);
            if (a < 0) a += 1;
            return a;
        }
    }
    return 0;
}

std::array<double, 4> texel(const Pixmap& p, long long x, long long y, Spread spread) {
    const long long w = p.width, h = p.height;
    if (spread == Spread::repeat) {
        x %= w;
        if (x < 0) x += w;
        y %= h;
        if (y < 0) y += h;
    } else {
        x = std::clamp(x, 0LL, w - 1);
        y = std::clamp(y, 0LL, h - 1);
    }
    const std::uint8_t* px = p.pixel(std::uint32_t(x), std::uint32_t(y));
    return {double(px[0]), double(px[1]), double(px[2]), double(px[3])};
}

// Reduces a sample position into a range where it converts to an integer exactly.
double wrap_coord(double v, double size, Spread spread) {
    if (spread == Spread::repeat) {
        v = std::fmod(v, size);
        if (v < 0) v += size;
        return v;
    }
    return std::clamp(v, -4.0, size + 4.0);
}

double cubic_weight(double x) {  // Catmull-Rom
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

std::array<std::uint8_t, 4> sample(const PatternShader& s, double px, double py) {
    const Pixmap& p = *s.pixmap;
    std::array<double, 4> acc{};
    const double w = p.width, h = p.height;
    px = wrap_coord(px, w, s.spread);
    py = wrap_coord(py, h, s.spread);
    if (s.sampling == Sampling::nearest) {
        acc = texel(p, (long long)std::floor(px), (long long)std::floor(py), s.spread);
    } else if (s.sampling == Sampling::bilinear) {
        const double sx = px - 0.5, sy = py - 0.5;
        const double fx0 = std::floor(sx), fy0 = std::floor(sy);
        const double fx = sx - fx0, fy = sy - fy0;
        const long long x0 = (long long)fx0, y0 = (long long)fy0;
        const auto a = texel(p, x0, y0, s.spread), b = texel(p, x0 + 1, y0, s.spread);
        const auto c = texel(p, x0, y0 + 1, s.spread), d = texel(p, x0 + 1, y0 + 1, s.spread);
        for (int k = 0; k < 4; ++k)
            acc[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
    } else {
        const double sx = px - 0.5, sy = py - 0.5;
        const double fx0 = std::floor(sx), fy0 = std::floor(sy);
        const long long x0 = (long long)fx0, y0 = (long long)fy0;
        for (int j = -1; j <= 2; ++j) {
            const double wy = cubic_weight(sy - (fy0 + j));
            for (int i = -1; i <= 2; ++i) {
                const double wx = cubic_weight(sx - (fx0 + i));
                const auto t = texel(p, x0 + i, y0 + j, s.spread);
                for (int k = 0; k < 4; ++k)
                    acc[k] += t[k] * wx * wy;
            }
        }
        acc[3] = std::clamp(acc[3], 0.0, 255.0);
        for (int k = 0; k < 3; ++k)
            acc[k] = std::clamp(acc[k], 0.0, acc[3]);  // stay a valid premultiplied colour
    }
    std::array<std::uint8_t, 4> out{};
    for (int k = 0; k < 4; ++k) {
        const double v = acc[k] * s.opacity;
        out[k] = std::uint8_t(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
    }
    return out;
}

// Collects coverage into strips of up to kStripRows rows and composites each strip with pixman; long
// fully covered runs of a solid colour go straight to pixman without a mask, merged across rows.
class StripCompositor final : public SpanSink {
  public:
    // `row_offset`: the whole image's row of the pixmap's first.
    StripCompositor(Pixmap& dst, const Shader& shader, const geom::Affine& device, pixman_op_t op, int x0,
                    int x1, int row_offset = 0)
        : shader_(shader), op_(op), x0_(x0), row_offset_(row_offset), dst_img_(wrap(dst)) {
        stride_ = (std::size_t(x1 - x0) + 3) & ~std::size_t{3};
        mask_.assign(stride_ * kStripRows, 0);
        if (const auto* s = std::get_if<SolidShader>(&shader)) {
            solid_ = premultiply(s->color);
            src_img_.image = solid_image(*solid_);
            // An opaque colour drawn over is a plain fill for pixman, far cheaper unmasked; anything else
            // costs the same through the mask and would only add calls.
            direct_runs_ = (*solid_)[3] == 255 && op == PIXMAN_OP_OVER;
        } else if (const auto* g = std::get_if<GradientShader>(&shader)) {
            lut_ = make_lut(*g);
            set_inverse(device, g->transform);
        } else if (const auto* p = std::get_if<PatternShader>(&shader)) {
            set_inverse(device, p->transform);
            valid_ = valid_ && p->pixmap && p->pixmap->valid();
        }
    }
    ~StripCompositor() override = default;

    // Pixels are first taken relative to the device translation, so the same content drawn at an offset
    // of whole pixels shades every pixel the same.
    void set_inverse(const geom::Affine& device, const geom::Affine& shader) {
        origin_ = {device.e, device.f};
        const geom::Affine linear{device.a, device.b, device.c, device.d, 0, 0};
        inverse_ = linear * shader;
        valid_ = inverse_.invertible();
        inverse_ = inverse_.inverse();
    }

    bool valid() const { return valid_; }

    void span(int y, int x, int len, const std::uint8_t* covers, bool solid) override {
        if (y >= chunk_y_ + int(kStripRows) || y < chunk_y_) {
            flush();
            chunk_y_ = y;
        }
        if (direct_runs_ && solid && *covers == 255 && len >= 32) {
            add_run(y, x, x + len);
            return;
        }
        std::uint8_t* row = mask_.data() + std::size_t(y - chunk_y_) * stride_ + (x - x0_);
        if (solid)
            std::memset(row, *covers, std::size_t(len));
        else
            std::memcpy(row, covers, std::size_t(len));
        used_x0_ = std::min(used_x0_, x);
        used_x1_ = std::max(used_x1_, x + len);
        used_y0_ = std::min(used_y0_, y);
        used_y1_ = std::max(used_y1_, y + 1);
    }

    void finish() {
        flush();
        flush_run();
    }

  private:
    void add_run(int y, int xa, int xb) {
        if (run_ && run_->x0 == xa && run_->x1 == xb && run_->y1 == y) {
            run_->y1 = y + 1;
            return;
        }
        flush_run();
        run_ = Run{xa, y, xb, y + 1};
    }
    void flush_run() {
        if (!run_) return;
        pixman_image_composite32(op_, src_img_.image, nullptr, dst_img_.image, 0, 0, 0, 0, run_->x0, run_->y0,
                                 run_->x1 - run_->x0, run_->y1 - run_->y0);
        run_.reset();
    }

    void flush() {
        if (used_x0_ >= used_x1_) return;
        const int w = used_x1_ - used_x0_, h = used_y1_ - used_y0_;
        std::uint8_t* base = mask_.data() + std::size_t(used_y0_ - chunk_y_) * stride_ + (used_x0_ - x0_);
        // pixman wants a 4-byte aligned start for a8 bits: offset the image inside the strip instead.
        const int skew = int((used_x0_ - x0_) & 3);
        std::uint8_t* aligned = base - skew;
        PixmanImage mask(pixman_image_create_bits(PIXMAN_a8, w + skew, h,
                                                  reinterpret_cast<std::uint32_t*>(aligned), int(stride_)));
        if (src_img_.image) {
            pixman_image_composite32(op_, src_img_.image, mask.image, dst_img_.image, 0, 0, skew, 0, used_x0_,
                                     used_y0_, w, h);
        } else {
            shade(base, w, h, mask.image, skew);
        }
        for (int r = 0; r < h; ++r)
            std::memset(base + std::size_t(r) * stride_, 0, std::size_t(w));
        used_x0_ = INT32_MAX;
        used_x1_ = INT32_MIN;
        used_y0_ = INT32_MAX;
        used_y1_ = INT32_MIN;
    }

    // Evaluates the gradient or pattern over the covered pixels of the strip and composites it.
    void shade(const std::uint8_t* mask, int w, int h, pixman_image_t* mask_img, int skew) {
        strip_.assign(std::size_t(w) * h * 4, 0);
        const auto* g = std::get_if<GradientShader>(&shader_);
        const auto* p = std::get_if<PatternShader>(&shader_);
        const geom::Affine& m = inverse_;
        for (int r = 0; r < h; ++r) {
            const double py = double(used_y0_ + r + row_offset_) + 0.5 - origin_.y;
            const std::uint8_t* mrow = mask + std::size_t(r) * stride_;
            std::uint8_t* out = strip_.data() + std::size_t(r) * w * 4;
            for (int c = 0; c < w; ++c) {
                if (!mrow[c]) continue;
                const double px = used_x0_ + c + 0.5 - origin_.x;
                const double u = m.a * px + m.c * py + m.e;
                const double v = m.b * px + m.d * py + m.f;
                std::array<std::uint8_t, 4> col{};
                if (g) {
                    double t = gradient_t(g->shape, u, v);
                    if (!(t > 0)) t = 0;  // NaN pads to the first stop
                    if (t > 1) t = 1;
                    col = lut_.entries[std::size_t(std::floor(t * (GradientLut::kSize - 1) + 0.5))];
                } else if (p) {
                    if (!std::isfinite(u) || !std::isfinite(v)) continue;
                    col = sample(*p, u, v);
                }
                std::memcpy(out + std::size_t(c) * 4, col.data(), 4);
            }
        }
        PixmanImage src(pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h,
                                                 reinterpret_cast<std::uint32_t*>(strip_.data()), w * 4));
        pixman_image_composite32(op_, src.image, mask_img, dst_img_.image, 0, 0, skew, 0, used_x0_, used_y0_,
                                 w, h);
    }

    struct Run {
        int x0, y0, x1, y1;
    };

    const Shader& shader_;
    pixman_op_t op_;
    int x0_;
    int row_offset_;
    PixmanImage dst_img_;
    PixmanImage src_img_;
    std::optional<std::array<std::uint8_t, 4>> solid_;
    GradientLut lut_;
    geom::Affine inverse_;
    geom::Point origin_;
    bool valid_ = true;
    bool direct_runs_ = false;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> mask_;
    std::vector<std::uint8_t> strip_;
    int chunk_y_ = INT32_MIN / 2;
    int used_x0_ = INT32_MAX, used_x1_ = INT32_MIN, used_y0_ = INT32_MAX, used_y1_ = INT32_MIN;
    std::optional<Run> run_;
};

struct MaskSink final : SpanSink {
    Mask& mask;
    explicit MaskSink(Mask& m) : mask(m) {}
    void span(int y, int x, int len, const std::uint8_t* covers, bool solid) override {
        std::uint8_t* row = mask.data.data() + std::size_t(y) * mask.width + x;
        if (solid)
            std::memset(row, *covers, std::size_t(len));
        else
            std::memcpy(row, covers, std::size_t(len));
    }
};

struct Box {
    int x0, y0, x1, y1;
};

// The device box of the path within a target of w x h; none when nothing can be drawn.
std::optional<Box> device_box(const DevicePath& dp, std::uint32_t w, std::uint32_t h) {
    const double x0 = std::max(std::floor(dp.bounds.x0), 0.0);
    const double y0 = std::max(std::floor(dp.bounds.y0), 0.0);
    const double x1 = std::min(std::ceil(dp.bounds.x1) + 1, double(w));
    const double y1 = std::min(std::ceil(dp.bounds.y1) + 1, double(h));
    if (!(x0 < x1) || !(y0 < y1)) return std::nullopt;
    return Box{int(x0), int(y0), int(x1), int(y1)};
}

bool shader_draws(const Shader& s) {
    if (const auto* g = std::get_if<GradientShader>(&s))
        return !g->stops.empty() && finite_affine(g->transform);
    if (const auto* p = std::get_if<PatternShader>(&s))
        return p->pixmap && p->pixmap->valid() && finite_affine(p->transform) && p->opacity > 0;
    return true;
}

}  // namespace

RasterBlend raster_blend(model::BlendMode mode) {
    using B = model::BlendMode;
    switch (mode) {
        case B::passThrough:
        case B::normal:
            return RasterBlend::source_over;
        case B::darken:
            return RasterBlend::darken;
        case B::multiply:
            return RasterBlend::multiply;
        case B::plusDarker:
            return RasterBlend::plus_darker;
        case B::colorBurn:
            return RasterBlend::color_burn;
        case B::lighten:
            return RasterBlend::lighten;
        case B::screen:
            return RasterBlend::screen;
        case B::plusLighter:
            return RasterBlend::plus;
        case B::colorDodge:
            return RasterBlend::color_dodge;
        case B::overlay:
            return RasterBlend::overlay;
        case B::softLight:
            return RasterBlend::soft_light;
        case B::hardLight:
            return RasterBlend::hard_light;
        case B::difference:
            return RasterBlend::difference;
        case B::exclusion:
            return RasterBlend::exclusion;
        case B::hue:
            return RasterBlend::hue;
        case B::saturation:
            return RasterBlend::saturation;
        case B::color:
            return RasterBlend::color;
        case B::luminosity:
            return RasterBlend::luminosity;
    }
    return RasterBlend::source_over;
}

namespace detail {

std::uint64_t strip_redo_count() {
    return tl_redo_count;
}

std::uint64_t device_points_kept() {
    return tl_points_kept;
}

namespace {

// fill_path into a window: everything is worked out in the whole image's rows, exactly as a fill of the
// whole image does (the same transform, clip box and cells), and only the window's rows are kept.
void fill_window(Pixmap& dst, const RasterPath& path, const Shader& shader, FillRule rule,
                 const geom::Affine& transform, RasterBlend blend, unsigned cell_block_limit) {
    const int top = tl_window.top, end = top + int(dst.height);
    const std::uint32_t whole_h = std::uint32_t(tl_window.height);
    const geom::Affine m = narrow(transform);
    // Flattened for the window's rows: what lies wholly above or below them is cut short as a whole
    // fill cuts short what lies off the image, and the rows of the window keep the very same edges.
    const geom::Rect view{0, double(top), double(dst.width), double(end)};
    const DevicePath dp = to_device(path, m, view);
    if (!dp.ok) return;
    const auto box = device_box(dp, dst.width, whole_h);
    if (!box || box->y1 <= top || box->y0 >= end) return;
    if (blend == RasterBlend::plus_darker) {
        // The whole image's strips, each drawn as it draws them, kept where they meet the window.
        const auto w = std::uint32_t(box->x1 - box->x0);
        for (int by = box->y0; by < box->y1; by += int(kStripRows)) {
            const int rows = std::min(int(kStripRows), box->y1 - by);
            if (by + rows <= top || by >= end) continue;
            Pixmap tmp(w, std::uint32_t(rows));
            if (!tmp.valid()) return;
            const geom::Affine shifted = geom::Affine::translate(-box->x0, -by) * m;
            fill_path_with_limit(tmp, path, shader, rule, shifted, RasterBlend::source_over,
                                 cell_block_limit);
            composite_plus_darker(dst, box->x0, by - top, tmp, 1.0f, nullptr);
        }
        return;
    }
    StripCompositor comp(dst, shader, m, pixman_op(blend), box->x0, box->x1, top);
    if (!comp.valid()) return;
    WindowSink sink(comp, top, end);
    sweep(dp, rule, box->x0, box->y0, box->x1, box->y1, cell_block_limit, sink, kClipMargin, {},
          std::pair{top, end});
    comp.finish();
}

}  // namespace

void fill_path_with_limit(Pixmap& dst, const RasterPath& path, const Shader& shader, FillRule rule,
                          const geom::Affine& transform, RasterBlend blend, unsigned cell_block_limit) {
    if (!dst.valid() || !finite_affine(transform) || !shader_draws(shader)) return;
    if (tl_window.data != nullptr && tl_window.data == dst.data.data()) {
        fill_window(dst, path, shader, rule, transform, blend, cell_block_limit);
        return;
    }
    const geom::Affine m = narrow(transform);
    const geom::Rect view{0, 0, double(dst.width), double(dst.height)};
    const DevicePath dp = to_device(path, m, view);
    if (!dp.ok) return;
    const auto box = device_box(dp, dst.width, dst.height);
    if (!box) return;
    if (blend == RasterBlend::plus_darker) {
        // plus-darker has no pixman operator: draw each strip over transparent, then combine it with our
        // own loop; strips keep the temporary small whatever the fill's size.
        const auto w = std::uint32_t(box->x1 - box->x0);
        for (int by = box->y0; by < box->y1; by += int(kStripRows)) {
            Pixmap tmp(w, std::uint32_t(std::min(int(kStripRows), box->y1 - by)));
            if (!tmp.valid()) return;
            const geom::Affine shifted = geom::Affine::translate(-box->x0, -by) * m;
            fill_path_with_limit(tmp, path, shader, rule, shifted, RasterBlend::source_over,
                                 cell_block_limit);
            composite_plus_darker(dst, box->x0, by, tmp, 1.0f, nullptr);
        }
        return;
    }
    StripCompositor comp(dst, shader, m, pixman_op(blend), box->x0, box->x1);
    if (!comp.valid()) return;
    std::optional<std::pair<int, int>> clip_rows;
    if (tl_band_rows.data != nullptr && tl_band_rows.data == dst.data.data()) {
        // The rows the whole output would clip at, in the band's rows.
        const double top = std::max(std::floor(dp.bounds.y0), double(tl_band_rows.top));
        const double bottom = std::min(std::ceil(dp.bounds.y1) + 1, double(tl_band_rows.bottom));
        if (top < bottom) clip_rows = std::pair{int(top) - kClipMargin, int(bottom) + kClipMargin};
    }
    sweep(dp, rule, box->x0, box->y0, box->x1, box->y1, cell_block_limit, comp, kClipMargin, clip_rows);
    comp.finish();
}

}  // namespace detail

BandRowsScope::BandRowsScope(const Pixmap& band, std::uint32_t top, std::uint32_t rows) {
    tl_band_rows = {band.data.data(), -int(top), int(rows) - int(top)};
}

BandRowsScope::~BandRowsScope() {
    tl_band_rows = {};
}

RowWindowScope::RowWindowScope(const Pixmap& window, std::uint32_t top, std::uint32_t rows) {
    tl_window = {window.data.data(), int(top), int(rows)};
}

RowWindowScope::~RowWindowScope() {
    tl_window = {};
}

DeviceRows device_rows(const Pixmap& dst) {
    if (tl_window.data != nullptr && tl_window.data == dst.data.data())
        return {double(tl_window.top), double(tl_window.top) + dst.height};
    return {0, double(dst.height)};
}

bool in_row_window(const Pixmap& dst) {
    return tl_window.data != nullptr && tl_window.data == dst.data.data();
}

void fill_path(Pixmap& dst, const RasterPath& path, const Shader& shader, FillRule rule,
               const geom::Affine& transform, RasterBlend blend) {
    detail::fill_path_with_limit(dst, path, shader, rule, transform, blend, kCellBlockLimit);
}

Mask path_coverage(std::uint32_t width, std::uint32_t height, const RasterPath& path, FillRule rule,
                   const geom::Affine& transform) {
    Mask mask(width, height);
    if (width == 0 || height == 0 || !finite_affine(transform)) return mask;
    const geom::Affine m = narrow(transform);
    const DevicePath dp = to_device(path, m, geom::Rect{0, 0, double(width), double(height)});
    if (!dp.ok) return mask;
    const auto box = device_box(dp, width, height);
    if (!box) return mask;
    MaskSink sink(mask);
    sweep(dp, rule, box->x0, box->y0, box->x1, box->y1, kCellBlockLimit, sink);
    return mask;
}

void fill_pixmap(Pixmap& dst, const model::Color& color) {
    if (!dst.valid()) return;
    const auto pm = premultiply(model::color_clamp(color));
    std::uint32_t word;
    std::memcpy(&word, pm.data(), 4);
    auto* p = reinterpret_cast<std::uint32_t*>(dst.data.data());
    std::fill(p, p + std::size_t(dst.width) * dst.height, word);
}

void composite(Pixmap& dst, int x, int y, const Pixmap& src, float opacity, RasterBlend blend,
               const Mask* mask) {
    if (!dst.valid() || !src.valid()) return;
    if (mask && (mask->width != src.width || mask->height != src.height)) return;
    const float o = clamp_opacity(opacity);
    if (o <= 0) return;
    if (blend == RasterBlend::plus_darker) {
        composite_plus_darker(dst, x, y, src, o, mask);
        return;
    }
    PixmanImage d(wrap(dst));
    PixmanImage s(wrap_const(src));
    PixmanImage m;
    std::vector<std::uint8_t> scaled;
    if (mask) {
        const Mask* use = mask;
        Mask tmp;
        const std::size_t stride = (std::size_t(mask->width) + 3) & ~std::size_t{3};
        scaled.assign(stride * mask->height, 0);
        for (std::uint32_t r = 0; r < mask->height; ++r)
            for (std::uint32_t c = 0; c < mask->width; ++c) {
                const unsigned v = use->data[std::size_t(r) * mask->width + c];
                scaled[r * stride + c] =
                    o >= 1 ? std::uint8_t(v) : std::uint8_t(std::floor(v * double(o) + 0.5));
            }
        m.image = pixman_image_create_bits(PIXMAN_a8, int(mask->width), int(mask->height),
                                           reinterpret_cast<std::uint32_t*>(scaled.data()), int(stride));
    } else if (o < 1) {
        m.image = solid_image({0, 0, 0, unit_byte(o)});
    }
    pixman_image_composite32(pixman_op(blend), s.image, m.image, d.image, 0, 0, 0, 0, x, y, int(src.width),
                             int(src.height));
}

void clear_by_coverage(Pixmap& dst, int x, int y, const Mask& mask) {
    if (!dst.valid() || mask.width == 0 || mask.height == 0) return;
    // OP_CLEAR with a mask would clear the whole rectangle and OP_SRC would leave src x mask:
    // clearing by coverage is OUT_REVERSE with an opaque source, d x (1 - m).
    const std::size_t stride = (std::size_t(mask.width) + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bits(stride * mask.height, 0);
    for (std::uint32_t r = 0; r < mask.height; ++r)
        std::memcpy(bits.data() + r * stride, mask.data.data() + std::size_t(r) * mask.width, mask.width);
    PixmanImage d(wrap(dst));
    PixmanImage s(solid_image({255, 255, 255, 255}));
    PixmanImage m(pixman_image_create_bits(PIXMAN_a8, int(mask.width), int(mask.height),
                                           reinterpret_cast<std::uint32_t*>(bits.data()), int(stride)));
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, s.image, m.image, d.image, 0, 0, 0, 0, x, y,
                             int(mask.width), int(mask.height));
}

std::optional<Pixmap> copy_rect(const Pixmap& src, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                std::uint32_t h) {
    if (!src.valid() || w == 0 || h == 0 || x >= src.width || y >= src.height || w > src.width - x ||
        h > src.height - y)
        return std::nullopt;
    Pixmap out(w, h);
    if (!out.valid()) return std::nullopt;
    for (std::uint32_t r = 0; r < h; ++r)
        std::memcpy(out.row(r), src.pixel(x, y + r), std::size_t(w) * 4);
    return out;
}

Mask mask_from_alpha(const Pixmap& p) {
    Mask m(p.width, p.height);
    for (std::size_t i = 0; i < m.data.size(); ++i)
        m.data[i] = p.data[i * 4 + 3];
    return m;
}

Mask mask_from_luminance(const Pixmap& p) {
    Mask m(p.width, p.height);
    for (std::size_t i = 0; i < m.data.size(); ++i) {
        const std::uint8_t* px = &p.data[i * 4];
        const double l = 0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2];
        m.data[i] = std::uint8_t(std::clamp(std::floor(l + 0.5), 0.0, 255.0));
    }
    return m;
}

void composite_plus_darker(Pixmap& dst, int x, int y, const Pixmap& src, float opacity, const Mask* mask) {
    if (!dst.valid() || !src.valid()) return;
    const double o = clamp_opacity(opacity);
    if (o <= 0) return;
    const long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>((long long)x + src.width, dst.width);
    const long long y1 = std::min<long long>((long long)y + src.height, dst.height);
    for (long long py = y0; py < y1; ++py) {
        for (long long px = x0; px < x1; ++px) {
            const std::uint32_t sx = std::uint32_t(px - x), sy = std::uint32_t(py - y);
            const std::uint8_t* s = src.pixel(sx, sy);
            std::uint8_t* d = dst.pixel(std::uint32_t(px), std::uint32_t(py));
            double k = o;
            if (mask) k *= mask->data[std::size_t(sy) * mask->width + sx] / 255.0;
            const double sa = s[3] / 255.0 * k;
            if (sa <= 0) continue;
            const double da = d[3] / 255.0;
            for (int c = 0; c < 3; ++c) {
                const double sc = s[c] / 255.0 * k, dc = d[c] / 255.0;
                const double r = std::max(dc * sa + sc * da - sa * da, 0.0) + sc * (1 - da) + dc * (1 - sa);
                d[c] = unit_byte(r);
            }
            d[3] = unit_byte(sa + da - sa * da);
        }
    }
}

}  // namespace brendosta::render
