/*
 * Makes the pixels of drop shadows and inner shadows. A shadow starts as a silhouette, either
 * filled from the layer's vector outlines or taken from the alpha of its rendered pixels, is
 * spread, blurred and coloured, and is then cut by a mask. For drop shadows,
 * prepare_shadow_context comes first and gathers what the layer's shadows share, and
 * drop_shadow_shown then runs once per shadow. Inner shadows invert the silhouette and meet in
 * inner_shadow_layer. Stroked spread outlines are kept in one process-wide cache behind a mutex.
 * Pixmaps are premultiplied, and up to the colouring step only their alpha matters.
 */
#include "render/shadows.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/hash.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "pathops/boolean.h"
#include "render/backdrop.h"
#include "render/blur.h"
#include "render/raster.h"

namespace brendosta::render {

namespace {

using model::Node;

// The same bound as in node_silhouette, which refuses widths from 1 << 29 up.
constexpr std::uint32_t kMaxScanWidth = (1u << 29) - 1;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
double nearest(double v) {
    return std::round(v);
}

// Infinities and NaN give 0, not the limit. Clamping comes before the cast because converting a
// double outside int's range is undefined.
int nearest_clamped(double v, int limit) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(nearest(v), -double(limit), double(limit)));
}

float unit(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;  // NaN as 0
}

// A radius that is not a number takes the effect's default.
double shadow_radius(const model::Shadow& s) {
    return std::isfinite(s.radius) ? s.radius : model::Shadow{}.radius;
}

std::uint8_t byte_of(double v) {
    return std::uint8_t(std::clamp(nearest(v), 0.0, 255.0));
}

// ---- Spread outline cache

struct SpreadSource {
    // The full input is kept beside the outline so that a cache hit can be compared with it; the
    // hash alone cannot tell two colliding paths apart.
    geom::Path path;
    FillRule rule = FillRule::nonzero;
    // In layer units and above zero; the sign is held in negative.
    double spread = 0;
    bool negative = false;
    // The scale that curves are flattened at, a power of two from resolution_bucket. It is part of
    // the key because the same path gives other points at another scale.
    float bucket = 1;
};

// A null outline is cached like any other, so a path whose stroke is empty is not stroked again at
// each frame.
struct SpreadEntry {
    SharedPath outline;  // null: stroking gave nothing
    std::shared_ptr<const SpreadSource> source;
};

// One entry per 64-bit hash. The mutex guards the map only: entries are copied out under it and
// used after it is released.
struct SpreadCache {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, SpreadEntry> entries;
};

SpreadCache& spread_cache() {
    static SpreadCache cache;
    return cache;
}

// The element's kind is written before its coordinates, so a move and a line to the same point
// hash differently. A close adds its kind alone.
void hash_path(base::SipHasher13& h, const geom::Path& p) {
    for (const auto& el : p.els) {
        h.write_u8(std::uint8_t(el.index()));
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, geom::MoveTo> || std::is_same_v<T, geom::LineTo>) {
                    h.write_f64(e.p.x), h.write_f64(e.p.y);
                } else if constexpr (std::is_same_v<T, geom::QuadTo>) {
                    h.write_f64(e.c.x), h.write_f64(e.c.y), h.write_f64(e.p.x), h.write_f64(e.p.y);
                } else if constexpr (std::is_same_v<T, geom::CubicTo>) {
                    h.write_f64(e.c1.x), h.write_f64(e.c1.y), h.write_f64(e.c2.x), h.write_f64(e.c2.y);
                    h.write_f64(e.p.x), h.write_f64(e.p.y);
                }
            },
            el);
    }
}

// Compares bits, not values: a NaN then equals itself and can hit, while 0 and -0 count as
// different.
bool same_source(const SpreadSource& a, const SpreadSource& b) {
    return a.rule == b.rule &&
           std::bit_cast<std::uint64_t>(a.spread) == std::bit_cast<std::uint64_t>(b.spread) &&
           a.negative == b.negative &&
           std::bit_cast<std::uint32_t>(a.bucket) == std::bit_cast<std::uint32_t>(b.bucket) &&
           same_path_bits(a.path, b.path);
}

// The outline of a stroke of width w around every subpath (each taken as closed: it bounds a filled
// area), mitred with limit 4, butt ends, flattened at the resolution scale.
geom::Path stroke_around(const geom::Path& path, double width, double resolution) {
    agg::path_storage ps;
    bool open = false;
    geom::Point start{}, last{};
    for (const auto& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            // A subpath left open is closed when the next one begins, as filling would do.
            if (open) ps.close_polygon();
            ps.move_to(m->p.x, m->p.y);
            start = last = m->p;
            open = true;
            continue;
        }
        // After a close the current point is the subpath's start, and a segment that follows
        // without a move begins a new subpath there. With a move to (0, 0), two lines, a close and
        // a line to (5, 5), that last line runs from (0, 0).
        if (std::holds_alternative<geom::ClosePath>(el)) {
            if (open) ps.close_polygon();
            open = false;
            last = start;
            continue;
        }
        if (!open) {
            ps.move_to(last.x, last.y);
            start = last;
            open = true;
        }
        if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            ps.line_to(l->p.x, l->p.y);
            last = l->p;
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            ps.curve3(q->c.x, q->c.y, q->p.x, q->p.y);
            last = q->p;
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            ps.curve4(c->c1.x, c->c1.y, c->c2.x, c->c2.y, c->p.x, c->p.y);
            last = c->p;
        }
    }
    if (open) ps.close_polygon();
    // The converters refer to their source and work as vertices are pulled, so ps and curves must
    // outlive the loop below.
    agg::conv_curve<agg::path_storage> curves(ps);
    curves.approximation_scale(resolution);
    agg::conv_stroke<agg::conv_curve<agg::path_storage>> stroke(curves);
    stroke.width(width);
    stroke.miter_limit(4);
    stroke.line_cap(agg::butt_cap);
    stroke.line_join(agg::miter_join);
    stroke.approximation_scale(resolution);
    geom::Path out;
    stroke.rewind(0);
    double x = 0, y = 0;
    for (;;) {
        const unsigned cmd = stroke.vertex(&x, &y);
        if (agg::is_stop(cmd)) break;
        // Tested before is_vertex, which is true for a move command too.
        if (agg::is_move_to(cmd)) {
            out.move_to({x, y});
        } else if (agg::is_vertex(cmd)) {
            // A closed subpath yields two closed contours, one on each side of the edge and in
            // opposite directions, so a nonzero fill covers the band between them.
            out.line_to({x, y});
        } else if (agg::is_end_poly(cmd) && agg::is_closed(cmd)) {
            out.close();
        }
    }
    return out;
}

// Finds or makes the band that lies within s of the outline's edge. Stroking runs outside the
// lock, so two threads may build the same band at once; both results are equal and the later
// insert replaces the earlier. The shared pointer keeps a returned outline alive after the cache
// is cleared.
SharedPath spread_outline(const OutlinePath& o, double s, bool negative, float bucket) {
    base::SipHasher13 h;
    hash_path(h, o.path);
    h.write_u8(std::uint8_t(o.rule));
    h.write_f64(s);
    h.write_u8(negative ? 1 : 0);
    h.write_f32(bucket);
    const std::uint64_t key = h.finish();
    auto source = std::make_shared<SpreadSource>(SpreadSource{o.path, o.rule, s, negative, bucket});
    SpreadCache& cache = spread_cache();
    std::optional<SpreadEntry> hit;
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) hit = it->second;
    }
    // A colliding hash fails this comparison and counts as a miss; the insert below then replaces
    // the other entry.
    if (hit && hit->source && same_source(*hit->source, *source)) return hit->outline;
    const geom::Path* stroked = &o.path;
    std::optional<geom::Path> simplified;
    if (negative && o.rule == FillRule::nonzero) {
        // Without self-overlaps, erasing the band along the edge cannot cut through the interior.
        simplified = pathops::path_boolean(o.path, geom::Path{}, pathops::PathOp::union_);
        // If the union gives no result, the path is stroked as it stands.
        if (simplified) stroked = &*simplified;
    }
    // The stroke is centred on the edge, so a width of 2s reaches s to each side: a spread of 5
    // needs a stroke of 10.
    geom::Path outline = stroke_around(*stroked, 2 * s, bucket);
    SharedPath shared = outline.empty() ? nullptr : std::make_shared<const geom::Path>(std::move(outline));
    {
        std::lock_guard lock(cache.mutex);
        // The whole map is dropped once it is full; there is no order of use to choose a single
        // entry by.
        if (cache.entries.size() >= kSpreadCacheLimit) cache.entries.clear();
        cache.entries.insert_or_assign(key, SpreadEntry{shared, std::move(source)});
    }
    return shared;
}

// Rounds the transform's larger axis scale up to a power of two, so that nearby zooms share one
// cached outline flattened at least as finely as they need. A scale of 3 has log2 of about 1.58,
// rounded up to 2, which gives 4. Results stay within 1/256 and 256, so 1000 gives 256.
float resolution_bucket(const geom::Affine& t) {
    double m = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    if (!(m > 0) || !std::isfinite(m)) m = 1;
    if (!std::isnormal(m)) return 1;
    const double k = std::clamp(std::ceil(std::log2(m)), -8.0, 8.0);
    return float(std::exp2(k));
}

// ---- Pixels

void colourize(Pixmap& p, const model::Color& color) {
    const double cr = unit(color.r), cg = unit(color.g), cb = unit(color.b), ca = unit(color.a);
    for (std::size_t i = 0; i < p.data.size(); i += 4) {
        std::uint8_t* d = &p.data[i];
        // Only the old alpha is read; colour channels are overwritten with premultiplied values.
        // Alpha 128 with colour (1, 0.5, 0) at alpha 0.5 gives t of about 0.251 and the bytes 64,
        // 32, 0, 64.
        const double t = d[3] / 255.0 * ca;
        d[0] = byte_of(cr * t * 255);
        d[1] = byte_of(cg * t * 255);
        d[2] = byte_of(cb * t * 255);
        d[3] = byte_of(t * 255);
    }
}

// Running max (or min) over a window of 2r + 1 along a line, with r zeros beyond both ends, in time
// linear in the length whatever r is (van Herk / Gil-Werman).
void running_extreme(const std::uint8_t* in, std::uint8_t* out, std::uint32_t n, std::uint32_t r, bool max,
                     std::vector<std::uint8_t>& pad, std::vector<std::uint8_t>& g,
                     std::vector<std::uint8_t>& h) {
    // The padded line is cut into blocks of k, the window's length. g holds the extreme from a
    // block's start up to i, h from i to the block's end. A window spans at most two blocks, so h
    // at its first element and g at its last cover it. For 5 2 9 with r = 1 and max, the padded
    // line is 0 5 2 9 0, g is 0 5 5 9 9, h is 5 5 2 9 0, and the result is 5 9 9.
    const std::size_t len = std::size_t(n) + 2 * std::size_t(r), k = 2 * std::size_t(r) + 1;
    // The zeros make a min eat inwards from the line's ends as well, as if the area beyond the
    // pixmap were clear.
    pad.assign(len, 0);
    std::memcpy(pad.data() + r, in, n);
    g.resize(len);
    h.resize(len);
    auto op = [max](std::uint8_t a, std::uint8_t b) { return max ? std::max(a, b) : std::min(a, b); };
    for (std::size_t i = 0; i < len; ++i)
        g[i] = i % k == 0 ? pad[i] : op(g[i - 1], pad[i]);
    // The last block may be shorter than k, so the line's last element starts a run too.
    for (std::size_t i = len; i-- > 0;)
        h[i] = (i % k == k - 1 || i == len - 1) ? pad[i] : op(h[i + 1], pad[i]);
    for (std::uint32_t j = 0; j < n; ++j)
        out[j] = op(h[j], g[j + k - 1]);
}

}  // namespace

std::size_t spread_outline_cache_size() {
    SpreadCache& c = spread_cache();
    std::lock_guard lock(c.mutex);
    return c.entries.size();
}

// Outlines already handed out stay valid, since their holders share ownership.
void clear_spread_outline_cache() {
    SpreadCache& c = spread_cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
}

// Fills the outlines in white on a clear pixmap, so that alpha is their coverage, then adds a
// stroked band along each edge to grow the shape or erases it to shrink it. The spread is in layer
// units, and the transform carries both fill and band to device pixels. None only when the pixmap
// cannot be made.
std::optional<ScratchPixmap> node_silhouette(std::span<const OutlinePath> outlines, double spread,
                                             const geom::Affine& transform, std::uint32_t width,
                                             std::uint32_t height) {
    if (width == 0 || height == 0 || width >= (1u << 29)) return std::nullopt;
    auto out = ScratchPixmap::make(width, height);
    if (!out) return std::nullopt;
    const SolidShader white{{1, 1, 1, 1}};
    for (const auto& o : outlines)
        if (auto rp = to_raster_path(o.path)) fill_path(out->pixmap, *rp, white, o.rule, transform);
    const double det = transform.determinant();
    const double root = std::sqrt(std::fabs(det));
    // A flat or non-finite transform has no usable scale for the spread, so the plain fill is
    // returned.
    if (det == 0 || !std::isfinite(root)) return out;
    // The root of the determinant is the mean scale, so this holds the spread to about a million
    // device pixels: at scale 2 the limit is 500000 layer units. An infinite spread is cut to the
    // limit, while NaN passes through to the test below and leaves the fill unspread.
    const double s = std::min(std::fabs(spread), 1e6 / root);
    if (!std::isfinite(s) || !(s > 1e-6)) return out;
    const bool negative = spread < 0;
    const float bucket = resolution_bucket(transform);
    for (const auto& o : outlines) {
        const SharedPath band = spread_outline(o, s, negative, bucket);
        if (!band) continue;
        auto rp = to_raster_path(*band);
        if (!rp) continue;
        if (!negative) {
            fill_path(out->pixmap, *rp, white, FillRule::nonzero, transform);
        } else {
            // The band's inner half takes s off the shape; its outer half lies beyond this
            // outline's own fill.
            const Mask m = path_coverage(width, height, *rp, FillRule::nonzero, transform);
            clear_by_coverage(out->pixmap, 0, 0, m);
        }
    }
    return out;
}

// Gives outlines that stand for everything the layer draws, or none when its geometry alone
// cannot, in which case the callers fall back on rendered pixels. The test decides which fills
// count. A returned list is never empty.
std::optional<std::vector<OutlinePath>> shadow_outlines(
    const model::Document& doc, const Node& n, const std::function<bool(const model::Paint&)>& test) {
    const bool has_fill = std::any_of(n.fills.begin(), n.fills.end(), test);
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; }) &&
        n.stroke->weight > 0;
    // The visible children of other kinds draw themselves, but those of a boolean are its
    // operands, so the checks below do not apply to it.
    const bool boolean = model::is_kind<model::BooleanOp>(n.kind);
    if (!boolean) {
        if (model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind)) return std::nullopt;
        bool visible_child = false;
        for (model::NodeId id : n.children) {
            const model::NodeRecord c = model::node_by_id(doc, id);
            if (c && c->visible) {
                visible_child = true;
                break;
            }
        }
        if (visible_child) {
            // Visible children could draw outside the layer's own shape. Only a frame-like layer
            // that clips them and has a counted fill of its own still has a drawing bounded by
            // that shape.
            const bool clipping_frame =
                n.clip &&
                (model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
                 model::is_kind<model::ComponentSet>(n.kind) || model::is_kind<model::Instance>(n.kind));
            if (!(clipping_frame && has_fill)) return std::nullopt;
        }
        if (model::is_kind<model::Text>(n.kind) && stroke_visible) return std::nullopt;
    }
    bool fill_area = true;
    if (model::is_kind<model::Line>(n.kind)) fill_area = false;
    // A vector without regions is only lines, so it has strokes but no area to fill.
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) fill_area = !v->network.regions.empty();
    std::vector<OutlinePath> out;
    std::optional<OutlinePath> geometry;
    if (has_fill && fill_area) {
        geometry = node_geometry(doc, n);
        if (geometry) out.push_back(*geometry);
    }
    if (stroke_visible) {
        std::optional<geom::Path> source;
        if (boolean) {
            // The geometry may not have been worked out above, since a boolean with a stroke but
            // no counted fill skips that step.
            if (!geometry) geometry = node_geometry(doc, n);
            if (geometry) source = geometry->path;
        } else if (const auto* v = std::get_if<model::Vector>(&n.kind)) {
            source = model::vector_network_path(v->network);
        } else {
            source = model::node_shape_path(n);
        }
        if (source) {
            const SharedPath o = node_stroke_outline(n, *source, fill_area);
            // Strokes set per side, and undashed inside or outside strokes of a filled area, are
            // filled even-odd; the others nonzero.
            const bool evenodd =
                n.stroke->sides.has_value() ||
                (n.stroke->align != model::StrokeAlign::center && fill_area && n.stroke->dashes.empty());
            if (o) out.push_back({*o, evenodd ? FillRule::evenodd : FillRule::nonzero});
        }
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::vector<OutlinePath>> spread_outlines(const model::Document& doc, const Node& n) {
    return shadow_outlines(doc, n, [](const model::Paint& p) { return p.visible && p.opacity > 0; });
}

// The shape to cut out of drop shadows that must not show behind the layer. None when no visible
// shadow asks for it, or when a visible texture or blur changes the layer's edge so that the
// outlines no longer match; drop_shadow_shown then cuts with the source's own alpha.
std::optional<std::vector<OutlinePath>> knockout_outlines(const model::Document& doc, const Node& n) {
    bool knock = false;
    for (const auto& e : n.effects) {
        if (!e.visible) continue;
        if (const auto* t = std::get_if<model::Texture>(&e.kind)) {
            if (!t->clip_to_shape && t->radius != 0) return std::nullopt;
        } else if (const auto* b = std::get_if<model::LayerBlur>(&e.kind)) {
            auto r = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 10000.0) : 0.0; };
            double radius = r(b->radius);
            // A progressive blur may begin at one radius and end at another, so either one above
            // zero counts.
            if (b->blur_type == model::BlurType::progressive) radius = std::max(radius, r(b->start_radius));
            if (radius > 0) return std::nullopt;
        } else if (const auto* s = std::get_if<model::DropShadow>(&e.kind)) {
            knock |= !s->show_behind;
        }
    }
    if (!knock) return std::nullopt;
    // Unlike in spread_outlines, a visible fill with zero opacity counts here, so it still knocks
    // the shadow out.
    return shadow_outlines(doc, n, [](const model::Paint& p) { return p.visible; });
}

// Grows (n > 0) or shrinks (n < 0) the alpha by a square window reaching |n| pixels each way. The
// extreme over a square is the extreme over columns of the extremes over rows, so two line passes
// are enough. If scratch memory is refused, the pixmap is left as it was.
void spread_alpha(Pixmap& p, int n) {
    if (n == 0 || !p.valid()) return;
    // Widened before the sign is dropped, because the smallest int has no positive counterpart.
    const auto r = std::uint32_t(std::min<long long>(std::llabs((long long)n), kMaxSpreadPixels));
    const bool grow = n > 0;
    const std::uint32_t w = p.width, h = p.height;
    const auto held = ScratchReservation::make(std::uint64_t(w) * h);
    if (!held) return;
    std::vector<std::uint8_t> alpha(std::size_t(w) * h);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = p.data[i * 4 + 3];
    std::vector<std::uint8_t> pad, g, hh, line(std::max(w, h));
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = &alpha[std::size_t(y) * w];
        running_extreme(row, line.data(), w, r, grow, pad, g, hh);
        std::memcpy(row, line.data(), w);
    }
    // Columns are copied in strips into a tile where each lies contiguous, so the pass does not
    // stride through the whole image for every column. A width of 150 is done as 64, 64 and 22.
    constexpr std::uint32_t kStrip = 64;
    std::vector<std::uint8_t> tile(std::size_t(std::min(kStrip, w)) * h);
    for (std::uint32_t x0 = 0; x0 < w; x0 += kStrip) {
        const std::uint32_t cols = std::min(kStrip, w - x0);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t c = 0; c < cols; ++c)
                tile[std::size_t(c) * h + y] = alpha[std::size_t(y) * w + x0 + c];
        for (std::uint32_t c = 0; c < cols; ++c) {
            std::uint8_t* col = &tile[std::size_t(c) * h];
            running_extreme(col, line.data(), h, r, grow, pad, g, hh);
            std::memcpy(col, line.data(), h);
        }
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t c = 0; c < cols; ++c)
                alpha[std::size_t(y) * w + x0 + c] = tile[std::size_t(c) * h + y];
    }
    // All four channels take the alpha, which is premultiplied white.
    for (std::size_t i = 0; i < alpha.size(); ++i)
        std::memset(&p.data[i * 4], alpha[i], 4);
}

// Works out once what the layer's drop shadows share: the outlines to spread, if any visible one
// has a spread, and the knockout silhouette at the source's size. The context keeps a pointer to
// the source, which must outlive it.
ShadowContext prepare_shadow_context(const model::Document& doc, const Node& n, const Pixmap& source,
                                     const geom::Affine& transform, double scale) {
    ShadowContext c;
    c.source = &source;
    c.transform = transform;
    c.scale = scale;
    const bool spreads = std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) {
        const auto* s = std::get_if<model::DropShadow>(&e.kind);
        return e.visible && s && s->spread != 0;  // NaN too
    });
    if (spreads) c.spread_outlines = spread_outlines(doc, n);
    if (auto k = knockout_outlines(doc, n))
        c.knockout = node_silhouette(*k, 0, transform, source.width, source.height);
    return c;
}

// Makes one shadow over the shown area, or over the whole source when none is given, and returns
// it with its position in the source's pixels. The steps are silhouette with offset and spread,
// blur, colour, then knockout; the last follows the blur so that the cut edge stays sharp.
std::optional<PlacedShadow> drop_shadow_shown(const ShadowContext& c, const model::Shadow& shadow,
                                              const std::optional<PixelArea>& shown) {
    if (!c.source || !c.source->valid()) return std::nullopt;
    const Pixmap& s = *c.source;
    const double k = c.scale;
    const geom::Vec2 d{shadow.offset.x * k, shadow.offset.y * k};
    // An offset that is not a number places the shadow nowhere.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return std::nullopt;
    const double p = std::isfinite(shadow.spread) ? shadow.spread : 0.0;
    // Sigma is half the radius in device pixels: radius 8 at scale 2 gives 8.
    const double sigma = k * shadow_radius(shadow) * 0.5;
    // Only the shown area and the blur's reach around it matter: the rest is never made, and the blur
    // counts pixels past its edges as clear, as they are past the source's.
    std::int64_t x0 = 0, y0 = 0, x1 = s.width, y1 = s.height;
    if (shown) {
        // With 100 to 200 shown and an extent of 24 in a source 210 wide, x runs from 76 to 210.
        // An area wholly outside the source collapses to nothing and gives no shadow.
        const std::int64_t e = gaussian_blur_extent(sigma);
        x0 = std::clamp<std::int64_t>(shown->x0 - e, 0, s.width);
        y0 = std::clamp<std::int64_t>(shown->y0 - e, 0, s.height);
        x1 = std::clamp<std::int64_t>(shown->x1 + e, x0, s.width);
        y1 = std::clamp<std::int64_t>(shown->y1 + e, y0, s.height);
        if (x1 == x0 || y1 == y0) return std::nullopt;
    }
    const bool part = x1 - x0 < s.width || y1 - y0 < s.height;
    std::optional<ScratchPixmap> out;
    // Without outlines, or without a spread, the source's own alpha is moved, which keeps its soft
    // and translucent parts. This way works in whole pixels; the outline way below keeps fractions
    // of a pixel.
    if (!c.spread_outlines || p == 0) {
        if (s.width > kMaxScanWidth) return std::nullopt;
        // The source under that area, offset, and the spread's reach around it.
        const int spread = nearest_clamped(p * k, 100000);
        const auto r = std::int64_t(std::min<long long>(std::llabs((long long)spread), kMaxSpreadPixels));
        const std::int64_t ix = nearest_clamped(d.x, 100000), iy = nearest_clamped(d.y, 100000);
        // For x0 = 76, an offset of 10 and r = 4 the crop starts at 62. Drawn back at -4, its
        // pixel 4, which is source pixel 66, lands at 0, the place of 76. The margin gives the
        // spread real neighbours instead of zeros at the area's edge.
        auto source = crop_pixmap(s, int(x0 - ix - r), int(y0 - iy - r), std::uint32_t(x1 - x0 + 2 * r),
                                  std::uint32_t(y1 - y0 + 2 * r));
        if (!source) return std::nullopt;
        spread_alpha(source->pixmap, spread);
        out = ScratchPixmap::make(std::uint32_t(x1 - x0), std::uint32_t(y1 - y0));
        if (!out) return std::nullopt;
        composite(out->pixmap, int(-r), int(-r), source->pixmap, 1, RasterBlend::source_over);
    } else {
        // The offset is already in device pixels, so it is applied after the layer's transform.
        out = node_silhouette(*c.spread_outlines, p, geom::Affine::translate(d.x, d.y) * c.transform, s.width,
                              s.height);
        if (!out) return std::nullopt;
        if (part) {
            auto kept = ScratchPixmap::make(std::uint32_t(x1 - x0), std::uint32_t(y1 - y0));
            if (!kept) return std::nullopt;
            for (std::int64_t y = y0; y < y1; ++y)
                std::memcpy(kept->pixmap.row(std::uint32_t(y - y0)),
                            out->pixmap.pixel(std::uint32_t(x0), std::uint32_t(y)), std::size_t(x1 - x0) * 4);
            out = std::move(kept);
        }
    }
    PlacedShadow placed;
    placed.x = std::uint32_t(x0);
    placed.y = std::uint32_t(y0);
    if (shown) {
        // Blurred right only where it is shown, which is all that is kept.
        const auto kx0 = std::uint32_t(std::clamp(shown->x0, x0, x1) - x0);
        const auto ky0 = std::uint32_t(std::clamp(shown->y0, y0, y1) - y0);
        const auto kx1 = std::uint32_t(std::clamp(shown->x1, x0, x1) - x0);
        const auto ky1 = std::uint32_t(std::clamp(shown->y1, y0, y1) - y0);
        if (kx0 >= kx1 || ky0 >= ky1) return std::nullopt;
        gaussian_blur_within(out->pixmap, sigma, kx0, ky0, kx1, ky1);
        if (kx1 - kx0 < out->pixmap.width || ky1 - ky0 < out->pixmap.height) {
            auto kept = ScratchPixmap::make(kx1 - kx0, ky1 - ky0);
            if (!kept) return std::nullopt;
            for (std::uint32_t y = ky0; y < ky1; ++y)
                std::memcpy(kept->pixmap.row(y - ky0), out->pixmap.pixel(kx0, y), std::size_t(kx1 - kx0) * 4);
            out = std::move(kept);
            placed.x += kx0;
            placed.y += ky0;
        }
    } else {
        gaussian_blur(out->pixmap, sigma);
    }
    Pixmap& px = out->pixmap;
    colourize(px, shadow.color);
    if (!shadow.show_behind) {
        // The mask covers the whole source, so it is read at the shadow's placed position. One of
        // another size is not applied.
        const Pixmap& m = c.knockout ? c.knockout->pixmap : s;
        if (m.width == s.width && m.height == s.height)
            for (std::uint32_t y = 0; y < px.height; ++y) {
                std::uint8_t* row = px.row(y);
                const std::uint8_t* mask = m.pixel(placed.x, placed.y + y);
                for (std::uint32_t i = 0; i < px.width * 4; i += 4) {
                    // Adding 127 rounds the division to nearest: 200 under mask 128 has inv 127
                    // and gives 25527 / 255 = 100. Under a full mask it becomes 0.
                    const unsigned inv = 255u - mask[i + 3];
                    for (int ch = 0; ch < 4; ++ch)
                        row[i + ch] = std::uint8_t((row[i + ch] * inv + 127) / 255);
                }
            }
    }
    placed.pixmap = out->take();
    return placed;
}

std::optional<Pixmap> drop_shadow_effect(const ShadowContext& c, const model::Shadow& shadow) {
    // With no shown area the shadow covers the source from (0, 0), so its position can be dropped.
    auto placed = drop_shadow_shown(c, shadow, std::nullopt);
    if (!placed) return std::nullopt;
    return std::move(placed->pixmap);
}

// Turns a silhouette with a margin of g pixels on each side into an inner shadow of the clip's
// size. The silhouette is inverted, so that the surroundings cast the shadow, then blurred,
// cropped by the margin and limited to the clip's alpha. The mask m is used up as working space,
// even when none is returned.
std::optional<Pixmap> inner_shadow_layer(Pixmap& m, int g, const Pixmap& clip, double k,
                                         const model::Shadow& shadow) {
    for (std::size_t i = 0; i < m.data.size(); i += 4)
        std::memset(&m.data[i], 255 - m.data[i + 3], 4);
    gaussian_blur(m, k * shadow_radius(shadow) * 0.5);
    if (clip.width > kMaxScanWidth || g < 0 || !clip.valid()) return std::nullopt;
    auto out = ScratchPixmap::make(clip.width, clip.height);
    if (!out) return std::nullopt;
    Pixmap& o = out->pixmap;
    for (std::uint32_t y = 0; y < o.height; ++y) {
        const std::uint64_t my = std::uint64_t(y) + std::uint64_t(g);
        if (my >= m.height) continue;
        const std::uint64_t mx = std::uint64_t(g);
        if (mx >= m.width) continue;
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(o.width, m.width - mx));
        std::memcpy(o.row(y), m.pixel(std::uint32_t(mx), std::uint32_t(my)), std::size_t(n) * 4);
    }
    for (std::size_t i = 0; i < o.data.size(); i += 4) {
        const unsigned a = clip.data[i + 3];
        for (int ch = 0; ch < 4; ++ch)
            o.data[i + ch] = std::uint8_t((o.data[i + ch] * a + 127) / 255);
    }
    colourize(o, shadow.color);
    return out->take();
}

std::optional<Pixmap> inner_shadow_effect(const OutlinePath& outline, std::uint32_t width,
                                          std::uint32_t height, const geom::Affine& transform, double k,
                                          const model::Shadow& shadow) {
    const geom::Vec2 d{shadow.offset.x * k, shadow.offset.y * k};
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return std::nullopt;
    const double p = std::isfinite(shadow.spread) ? shadow.spread : 0.0;
    // The margin must hold the offset, the spread and the blur. Mitres with limit 4 can reach four
    // times the spread, and 1.5 radii are three sigmas. An offset of (4, 2), spread 1 and radius
    // 10 at scale 1 make 4 + 4 + 15 = 23, so g is 25.
    const double sum = std::max(std::fabs(d.x), std::fabs(d.y)) + 4 * std::fabs(p) * k +
                       1.5 * std::fabs(shadow_radius(shadow)) * k;
    const int g = std::isfinite(sum) ? int(std::clamp(std::ceil(sum), 0.0, 2048.0)) + 2 : 2;
    const std::span<const OutlinePath> one(&outline, 1);
    // The spread is negated: a positive one shrinks the silhouette, which leaves more of the
    // inverted area inside the shape and so a thicker shadow.
    auto mask = node_silhouette(one, -p, geom::Affine::translate(d.x + g, d.y + g) * transform,
                                width + 2 * std::uint32_t(g), height + 2 * std::uint32_t(g));
    auto clip = node_silhouette(one, 0, transform, width, height);
    if (!mask || !clip) return std::nullopt;
    return inner_shadow_layer(mask->pixmap, g, clip->pixmap, k, shadow);
}

// The same shadow from a layer's rendered pixels, which serve as both silhouette and clip. Offset
// and spread are rounded to whole pixels.
std::optional<Pixmap> inner_shadow_from_pixels(const Pixmap& layer, double k, const model::Shadow& shadow) {
    const geom::Vec2 d{shadow.offset.x * k, shadow.offset.y * k};
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !layer.valid()) return std::nullopt;
    double q = shadow.spread * k;
    if (!std::isfinite(q)) q = 0;
    // The square window reaches exactly the spread and has no mitres, so the spread counts once
    // here, not four times.
    const double sum =
        std::max(std::fabs(d.x), std::fabs(d.y)) + std::fabs(q) + 1.5 * std::fabs(shadow_radius(shadow)) * k;
    const int g = std::isfinite(sum) ? int(std::clamp(std::ceil(sum), 0.0, 2048.0)) + 2 : 2;
    // Summed in 64 bits, so a very wide layer cannot wrap round before the limits are checked.
    const std::uint64_t mw = std::uint64_t(layer.width) + 2 * std::uint64_t(g);
    const std::uint64_t mh = std::uint64_t(layer.height) + 2 * std::uint64_t(g);
    if (mw > kMaxScanWidth || mw > kMaxScratchSide || mh > kMaxScratchSide) return std::nullopt;
    auto mask = ScratchPixmap::make(std::uint32_t(mw), std::uint32_t(mh));
    if (!mask) return std::nullopt;
    composite(mask->pixmap, g + nearest_clamped(d.x, 100000), g + nearest_clamped(d.y, 100000), layer, 1,
              RasterBlend::source_over);
    spread_alpha(mask->pixmap, -nearest_clamped(q, 100000));
    return inner_shadow_layer(mask->pixmap, g, layer, k, shadow);
}

// Draws the visible inner shadows over the target in the order of the effects, each on top of the
// one before. One that cannot be made is left out and the rest still draw.
void draw_inner_shadows(Pixmap& target, const Node& n, const OutlinePath* outline, std::uint32_t width,
                        std::uint32_t height, const geom::Affine& transform, double scale) {
    if (!outline) return;
    for (const auto& e : n.effects) {
        if (!e.visible) continue;
        const auto* s = std::get_if<model::InnerShadow>(&e.kind);
        if (!s) continue;
        if (auto p = inner_shadow_effect(*outline, width, height, transform, scale, *s))
            composite(target, 0, 0, *p, 1, RasterBlend::source_over);
    }
}

}  // namespace brendosta::render
