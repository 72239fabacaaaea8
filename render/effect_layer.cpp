/*
 * Finishes one isolated layer: its content is painted into its own pixmap, its effects are applied
 * there, and the result is blended onto the canvas below. The order depends on whether the layer
 * has both a backdrop effect (blur or glass) and a visible drop shadow. Without that pair, the
 * backdrop goes into the pixmap first and content is painted over it. With it, the content is
 * painted alone, its shadows go onto the canvas, and only then is the backdrop read and put
 * beneath the content. A tiled render can run the shadow half and the layer half as separate
 * calls.
 */
#include "render/effect_layer.h"

#include <algorithm>
#include <optional>

#include "base/gcc_warnings.h"
#include "render/backdrop.h"
#include "render/backdrop_images.h"
#include "render/effect_scratch.h"
#include "render/layer_effects.h"
#include "render/raster.h"
#include "render/shaders.h"
#include "render/shadows.h"

namespace brendosta::render {

namespace {

float clamp01(float v) {
    // Written as a negated test so that NaN also gives 0.
    if (!(v > 0)) return 0;
    return v > 1 ? 1.0f : v;
}

template <class K>
bool has_visible(const model::Node& n) {
    return std::any_of(n.effects.begin(), n.effects.end(),
                       [](const model::Effect& e) { return e.visible && std::holds_alternative<K>(e.kind); });
}

bool has_own_pixel_effect(const model::Node& n) {
    return has_visible<model::LayerBlur>(n) || has_visible<model::Noise>(n) || has_visible<model::Texture>(n);
}

// Composites the part of `src` (at x, y of `dst`) that lies in `kept`; all of it without `kept`.
void composite_kept(Pixmap& dst, std::int64_t x, std::int64_t y, const Pixmap& src, float opacity,
                    model::BlendMode blend, const std::optional<PixelArea>& kept) {
    if (!kept) {
        composite_pixmap(dst, int(x), int(y), src, opacity, blend);
        return;
    }
    // Worked out in 64 bits, in canvas coordinates. With x = 10, a source 100 wide and a kept span
    // of 50 to 80, columns 40 to 69 of the source are copied and land at 50.
    const std::int64_t x0 = std::max(x, kept->x0), y0 = std::max(y, kept->y0);
    const std::int64_t x1 = std::min(x + std::int64_t(src.width), kept->x1);
    const std::int64_t y1 = std::min(y + std::int64_t(src.height), kept->y1);
    if (x0 >= x1 || y0 >= y1) return;
    // A source wholly inside the kept area needs no cropped copy.
    if (x0 == x && y0 == y && x1 - x0 == src.width && y1 - y0 == src.height) {
        composite_pixmap(dst, int(x), int(y), src, opacity, blend);
        return;
    }
    if (auto part = copy_rect(src, std::uint32_t(x0 - x), std::uint32_t(y0 - y), std::uint32_t(x1 - x0),
                              std::uint32_t(y1 - y0)))
        composite_pixmap(dst, int(x0), int(y0), *part, opacity, blend);
}

}  // namespace

bool backdrop_shows_drop_shadows(const model::Node& n) {
    return has_blur_or_glass(n) && has_visible<model::DropShadow>(n);
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void draw_layer_with_effects(const DrawContext& c, Pixmap& dst, const model::Node& n, const geom::Affine& tl,
                             int x, int y, Pixmap& lp, int depth, const std::optional<PixelArea>& kept,
                             const TileBackdrop* tiles) {
    const EffectBudgetScope budget(c.budget);
    const model::Document& doc = *c.document;
    const std::uint32_t w = lp.width, h = lp.height;
    const float opacity = clamp01(n.opacity);
    const bool inner_shadows = has_visible<model::InnerShadow>(n);
    const bool drops = has_visible<model::DropShadow>(n);
    std::optional<OutlinePath> g;
    if (inner_shadows) g = node_geometry(doc, n);
    std::optional<OutlinePath> s;
    if (has_blur_or_glass(n)) s = node_effect_outline(doc, n);

    // The drop shadows must reach the parent canvas before a backdrop that should show them is read.
    const bool deferred = s && drops;
    // A tile's pass that has nothing to do: the shadows are drawn with the layer.
    if (tiles && tiles->shadows_only && !deferred) return;
    // Both halves run in one call unless a deferred layer is drawn by tiles; then each call does
    // exactly one.
    const bool shadow_pass = !tiles || !deferred || tiles->shadows_only;
    const bool layer_pass = !tiles || !deferred || !tiles->shadows_only;
    // The canvas as it was before this layer's shadows; cx and cy place it when it is a tile's
    // copy.
    Pixmap& before = tiles && tiles->before ? *tiles->before : dst;
    const int cx = tiles && tiles->before ? tiles->x : 0, cy = tiles && tiles->before ? tiles->y : 0;
    const BackdropContext bc{s ? &*s : nullptr, c.scale, c.layer_stack, &n, x, y, w, h, tl, cx, cy};
    std::optional<Pixmap> bk;
    if (s && !deferred) {
        bk = draw_backdrop_effects(bc, before);
        if (bk) composite(lp, 0, 0, *bk, 1, RasterBlend::source_over);
    } else if (deferred && subtree_reads_backdrop(doc, n.id)) {
        bk = draw_backdrop_effects(bc, before);  // provisional, for the descendants' backdrops only
    }

    LayerStackEntry entry{x, y, nullptr, &before, opacity, n.blend, true, c.layer_stack, cx, cy};
    // Sits above `entry`, so descendants that read a backdrop also find this layer's own one,
    // which is not yet in `lp`.
    LayerStackEntry provisional{0,    0,     nullptr, bk ? &*bk : nullptr, 1, model::BlendMode::normal,
                                true, &entry};
    DrawContext inner = c;
    inner.layer_stack = deferred && bk ? &provisional : &entry;
    std::optional<InnerShadowRequest> request;
    // The request points into `g`, which must stay alive until the content is drawn.
    if (g && inner_shadows) request = InnerShadowRequest{&n, &*g, w, h, tl, c.scale};
    draw_node_content(inner, lp, n, tl, depth, request ? &*request : nullptr);

    if (model::is_kind<model::Group>(n.kind) && inner_shadows) {
        // Each shadow is derived from this unchanged copy, so a second inner shadow does not pick
        // up the first.
        const Pixmap copy = lp;
        for (const auto& e : n.effects) {
            const auto* sh = std::get_if<model::InnerShadow>(&e.kind);
            if (!e.visible || !sh) continue;
            if (auto p = inner_shadow_from_pixels(copy, c.scale, *sh))
                composite(lp, 0, 0, *p, 1, RasterBlend::source_over);
        }
    }

    std::optional<Pixmap> processed;
    if (!deferred)
        apply_layer_effects_in_place(c.scale, lp, n, n.id, tl);
    else if (has_own_pixel_effect(n) && shadow_pass)
        processed = apply_layer_effects(lp, n, tl, c.scale, n.id);

    if (drops && shadow_pass) {
        const ShadowContext x_ctx = prepare_shadow_context(doc, n, processed ? *processed : lp, tl, c.scale);
        // Where the layer's area meets the canvas: the shadow is worked out there only.
        PixelArea shown{-std::int64_t(x), -std::int64_t(y), std::int64_t(dst.width) - x,
                        std::int64_t(dst.height) - y};
        if (kept) {
            shown.x0 = std::max(shown.x0, kept->x0 - x);
            shown.y0 = std::max(shown.y0, kept->y0 - y);
            shown.x1 = std::min(shown.x1, kept->x1 - x);
            shown.y1 = std::min(shown.y1, kept->y1 - y);
        }
        for (const auto& e : n.effects) {
            const auto* sh = std::get_if<model::DropShadow>(&e.kind);
            if (!e.visible || !sh) continue;
            if (auto p = drop_shadow_shown(x_ctx, *sh, shown))
                composite_kept(dst, std::int64_t(x) + p->x, std::int64_t(y) + p->y, p->pixmap, opacity,
                               sh->blend, kept);
        }
    }
    processed.reset();
    if (!layer_pass) return;

    if (deferred) {
        bk.reset();
        // This canvas must already hold the shadows, so that the blur or glass shows them.
        Pixmap& shadowed = tiles && tiles->shadowed ? *tiles->shadowed : dst;
        if (auto bk2 = draw_backdrop_effects(bc, shadowed)) {
            composite(*bk2, 0, 0, lp, 1, RasterBlend::source_over);
            // Only the pixel data changes hands, so both pixmaps must have the same size. When no
            // backdrop is made, `lp` goes on with its content alone.
            lp.data.swap(bk2->data);
        }
        apply_layer_effects_in_place(c.scale, lp, n, n.id, tl);
    }
    composite_kept(dst, x, y, lp, opacity, n.blend, kept);
}
PELTO_GCC12_END

}  // namespace brendosta::render
