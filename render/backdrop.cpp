/*
 * Rebuilds the pixels behind a layer and runs its background blur and glass over them.
 * draw_backdrop_effects cuts the layer's rectangle, widened by a margin, out of the parent canvas,
 * merges it down through the pending layer canvases and passes the flat picture to
 * apply_backdrop_effects, which returns a pixmap of the layer's own size. Both steps must use the
 * same margin, as the effects find the layer inside the wider picture by it. A scratch pixmap that
 * can't be made ends the call with no image.
 */
#include "render/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/effect.h"
#include "model/tree.h"
#include "render/glass.h"
#include "render/layer_effects.h"
#include "render/raster.h"
#include "render/shaders.h"
#include "render/shadows.h"

namespace brendosta::render {

namespace {

// A radius that isn't finite counts as 0. A progressive blur takes the larger of its two radii, so
// a radius of 0 with a start radius of 12 still reads the backdrop.
double blur_reach(const model::Blur& b) {
    auto r = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 10000.0) : 0.0; };
    double radius = r(b.radius);
    if (b.blur_type == model::BlurType::progressive) radius = std::max(radius, r(b.start_radius));
    return radius;
}

bool add_overflows(int a, int b, int& out) {
    return __builtin_add_overflow(a, b, &out);
}

}  // namespace

// The widest effect sets the margin for all. A reach of 10 at scale 2 needs 1.5 * 10 * 2 + 3 = 33
// pixels; a layer whose effects have no reach gets 0.
std::uint32_t backdrop_margin(const model::Node& n, double scale) {
    double m = 0;
    for (const auto& e : n.effects) {
        const double r = model::effect_backdrop_reach(e);
        const double v = r > 0 ? 1.5 * r * scale + 3 : 0;
        if (std::isnan(v)) return 0;
        m = std::max(m, v);
    }
    if (!std::isfinite(m)) return m > 0 ? kMaxBackdropMargin : 0;
    return std::uint32_t(std::clamp(std::ceil(m), 0.0, double(kMaxBackdropMargin)));
}

std::optional<ScratchPixmap> crop_pixmap(const Pixmap& src, int x, int y, std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0 || w >= (1u << 29) || x == std::numeric_limits<int>::min() ||
        y == std::numeric_limits<int>::min())
        return std::nullopt;
    auto out = ScratchPixmap::make(w, h);
    if (!out) return std::nullopt;
    if (!src.valid()) return out;
    // Worked out in 64 bits, where x + w can't overflow. With x = -3, w = 10 and a source 5 wide,
    // x0 is 0 and x1 is 5, so source columns 0 to 4 land in output columns 3 to 7.
    const long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>((long long)x + w, src.width);
    const long long y1 = std::min<long long>((long long)y + h, src.height);
    // Past this test x1 - x0 is positive; a negative length would turn into a huge memcpy size.
    if (x0 >= x1) return out;
    for (long long sy = y0; sy < y1; ++sy)
        std::memcpy(out->pixmap.pixel(std::uint32_t(x0 - x), std::uint32_t(sy - y)),
                    src.pixel(std::uint32_t(x0), std::uint32_t(sy)), std::size_t(x1 - x0) * 4);
    return out;
}

// Replaces pixels, alpha included, instead of drawing over them, so without a mask a transparent
// source pixel clears its target.
void copy_pixmap_masked(Pixmap& dst, int x, int y, const Pixmap& src, const Mask* mask, int mx, int my) {
    for (std::uint32_t r = 0; r < src.height; ++r) {
        const long long dy = (long long)y + r;
        if (dy < 0 || dy >= dst.height) continue;
        for (std::uint32_t c = 0; c < src.width; ++c) {
            const long long dx = (long long)x + c;
            if (dx < 0 || dx >= dst.width) continue;
            std::uint8_t* d = dst.pixel(std::uint32_t(dx), std::uint32_t(dy));
            const std::uint8_t* s = src.pixel(c, r);
            if (!mask) {
                std::memcpy(d, s, 4);
                continue;
            }
            const long long ax = (long long)c + mx, ay = (long long)r + my;
            unsigned m = 0;
            if (ax >= 0 && ay >= 0 && ax < mask->width && ay < mask->height)
                m = mask->data[std::size_t(ay) * mask->width + std::size_t(ax)];
            // Adding 127 rounds to nearest: old 100, new 200 and m 128 give (12700 + 25600 + 127)
            // / 255 = 150. Where m is 0 the old value stays exactly.
            for (int k = 0; k < 4; ++k)
                d[k] = std::uint8_t((d[k] * (255 - m) + s[k] * m + 127) / 255);
        }
    }
}

// Carries the region p, whose origin in its own canvas is (x, y), one canvas further down on each
// call until the entries end. Its size stays the same while its origin changes, and a failure at
// any depth gives up the whole result.
std::optional<ScratchPixmap> flatten_layer_stack(ScratchPixmap p, int x, int y, const LayerStackEntry* e) {
    if (!e) return p;
    int nx = 0, ny = 0;
    if (add_overflows(x, e->x, nx) || add_overflows(y, e->y, ny)) return std::nullopt;
    if (!e->parent_canvas) return std::nullopt;
    // The parent canvas may be a cut-out that starts at canvas_x, canvas_y: a region at nx = 40 in
    // one cut from 30 is read at column 10. The recursion still gets nx and ny, which count in the
    // whole canvas.
    int cx = 0, cy = 0;
    if (__builtin_sub_overflow(nx, e->canvas_x, &cx) || __builtin_sub_overflow(ny, e->canvas_y, &cy))
        return std::nullopt;
    auto c = crop_pixmap(*e->parent_canvas, cx, cy, p.pixmap.width, p.pixmap.height);
    if (!c) return std::nullopt;
    // A canvas that isn't isolated replaces the parent's pixels under its mask at once; its
    // opacity and blend play no part here.
    if (!e->isolated) {
        copy_pixmap_masked(c->pixmap, 0, 0, p.pixmap, e->mask, x, y);
        return flatten_layer_stack(std::move(*c), nx, ny, e->parent);
    }
    // Blending needs the final colours beneath, so the parent's region is flattened to the end of
    // the chain before p goes onto it.
    auto d = flatten_layer_stack(std::move(*c), nx, ny, e->parent);
    if (!d) return std::nullopt;
    if (e->mask) {
        const Mask& m = *e->mask;
        Pixmap& px = p.pixmap;
        for (std::uint32_t r = 0; r < px.height; ++r)
            for (std::uint32_t col = 0; col < px.width; ++col) {
                const long long ax = (long long)col + x, ay = (long long)r + y;
                unsigned mv = 0;
                if (ax >= 0 && ay >= 0 && ax < m.width && ay < m.height)
                    mv = m.data[std::size_t(ay) * m.width + std::size_t(ax)];
                if (mv == 255) continue;
                std::uint8_t* s = px.pixel(col, r);
                for (int k = 0; k < 4; ++k)
                    s[k] = std::uint8_t((s[k] * mv + 127) / 255);
            }
    }
    composite_pixmap(d->pixmap, 0, 0, p.pixmap, e->opacity, e->blend);
    return d;
}

// The shorter buffer bounds the loop. With invert, a mask alpha of 55 counts as 200 and a channel
// of 100 becomes (20000 + 127) / 255 = 78.
void multiply_by_mask_alpha(Pixmap& pixels, const Pixmap& mask, bool invert) {
    const std::size_t n = std::min(pixels.data.size(), mask.data.size()) / 4;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = mask.data[i * 4 + 3];
        const unsigned m = invert ? 255 - a : a;
        for (int k = 0; k < 4; ++k)
            pixels.data[i * 4 + k] = std::uint8_t((pixels.data[i * 4 + k] * m + 127) / 255);
    }
}

std::optional<Pixmap> apply_backdrop_effects(const model::Node& n, const OutlinePath& outline, Pixmap& b,
                                             int e, std::uint32_t w, std::uint32_t h, const geom::Affine& t,
                                             double scale) {
    if (e < 0) return std::nullopt;
    // One test both counts the readers and picks them in the loop, so readers reaches 0 exactly at
    // the last one.
    auto reads_backdrop = [](const model::Effect& effect) {
        if (!effect.visible) return false;
        if (const auto* blur = std::get_if<model::BackgroundBlur>(&effect.kind)) return blur_reach(*blur) > 0;
        return std::holds_alternative<model::Glass>(effect.kind);
    };
    std::size_t readers = std::size_t(std::count_if(n.effects.begin(), n.effects.end(), reads_backdrop));
    std::optional<ScratchPixmap> result;
    std::optional<ScratchPixmap> silhouette;
    const std::span<const OutlinePath> one(&outline, 1);
    for (const auto& effect : n.effects) {
        if (!reads_backdrop(effect)) continue;
        --readers;
        std::optional<ScratchPixmap> layer;
        if (const auto* blur = std::get_if<model::BackgroundBlur>(&effect.kind)) {
            if (w == 0 || w > (1u << 29) - 1 || h == 0) return std::nullopt;
            // The last effect to read the backdrop blurs it in place; earlier ones blur a copy.
            std::optional<ScratchPixmap> copy;
            if (readers > 0) {
                copy = scratch_copy(b);
                if (!copy) return std::nullopt;
            }
            Pixmap& blurred = copy ? copy->pixmap : b;
            // The backdrop starts e pixels before the layer on both axes, so the transform is
            // shifted to match; the crop below takes the same offset off again.
            blur_effect(blurred, *blur, n.width, n.height, geom::Affine::translate(e, e) * t, scale);
            layer = crop_pixmap(blurred, e, e, w, h);
            if (!layer) return std::nullopt;
            if (!silhouette) silhouette = node_silhouette(one, 0, t, w, h);
            if (!silhouette) return std::nullopt;
            multiply_by_mask_alpha(layer->pixmap, silhouette->pixmap, false);
        } else if (const auto* g = std::get_if<model::Glass>(&effect.kind)) {
            // Glass reads b unblurred: a blur that came earlier still had readers left and worked
            // on a copy.
            auto lens = glass_effect(*g, outline, b, std::uint32_t(e), w, h, t, scale);
            if (!lens) return std::nullopt;
            if (result) {
                composite(result->pixmap, 0, 0, *lens, 1, RasterBlend::source_over);
                continue;
            }
            layer = ScratchPixmap::make(w, h);
            if (!layer) return std::nullopt;
            layer->pixmap.data = std::move(lens->data);
        }
        if (!result)
            result = std::move(layer);
        else
            composite(result->pixmap, 0, 0, layer->pixmap, 1, RasterBlend::source_over);
    }
    if (!result) return std::nullopt;
    return result->take();
}

std::optional<Pixmap> draw_backdrop_effects(const BackdropContext& c, const Pixmap& parent) {
    if (!c.outline || !c.node) return std::nullopt;
    const std::uint32_t e = backdrop_margin(*c.node, c.scale);
    const int ie = int(e);
    const int bx = c.x < std::numeric_limits<int>::min() + ie ? std::numeric_limits<int>::min() : c.x - ie;
    const int by = c.y < std::numeric_limits<int>::min() + ie ? std::numeric_limits<int>::min() : c.y - ie;
    const std::uint64_t bw = std::uint64_t(c.width) + 2 * e, bh = std::uint64_t(c.height) + 2 * e;
    if (bw > kMaxScratchSide || bh > kMaxScratchSide) return std::nullopt;
    // The crop is addressed inside the canvas handed in, while the layer stack is given bx and by,
    // the position in the whole canvas.
    int cx = 0, cy = 0;
    if (__builtin_sub_overflow(bx, c.canvas_x, &cx) || __builtin_sub_overflow(by, c.canvas_y, &cy))
        return std::nullopt;
    auto crop = crop_pixmap(parent, cx, cy, std::uint32_t(bw), std::uint32_t(bh));
    if (!crop) return std::nullopt;
    auto flat = flatten_layer_stack(std::move(*crop), bx, by, c.layer_stack);
    if (!flat) return std::nullopt;
    return apply_backdrop_effects(*c.node, *c.outline, flat->pixmap, ie, c.width, c.height, c.transform,
                                  c.scale);
}

// Starts after the first id, the layer itself, so only layers inside it count.
bool subtree_reads_backdrop(const model::Document& doc, model::NodeId id) {
    const std::vector<model::NodeId> ids = model::node_and_descendants(doc, id);
    if (ids.size() < 2) return false;
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const model::NodeRecord n = model::node_by_id(doc, ids[i]);
        if (!n) continue;
        for (const auto& e : n->effects) {
            if (!e.visible) continue;
            if (std::holds_alternative<model::Glass>(e.kind)) return true;
            if (const auto* b = std::get_if<model::BackgroundBlur>(&e.kind))
                if (blur_reach(*b) > 0) return true;
        }
    }
    return false;
}

std::optional<OutlinePath> node_effect_outline(const model::Document& doc, const model::Node& n) {
    std::optional<OutlinePath> o =
        model::is_kind<model::Group>(n.kind) ? flatten_node_paths(doc, n, 0) : node_geometry(doc, n);
    if (!o || o->path.els.empty()) return std::nullopt;
    return o;
}

}  // namespace brendosta::render
