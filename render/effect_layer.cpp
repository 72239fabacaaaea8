#include "render/effect_layer.h"

#include <algorithm>
#include <optional>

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

}  // namespace

void draw_layer_with_effects(const DrawContext& c, Pixmap& dst, const model::Node& n, const geom::Affine& tl,
                             int x, int y, Pixmap& lp, int depth) {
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
    const BackdropContext bc{s ? &*s : nullptr, c.scale, c.layer_stack, &n, x, y, w, h, tl};
    std::optional<Pixmap> bk;
    if (s && !deferred) {
        bk = draw_backdrop_effects(bc, dst);
        if (bk) composite(lp, 0, 0, *bk, 1, RasterBlend::source_over);
    } else if (deferred && subtree_reads_backdrop(doc, n.id)) {
        bk = draw_backdrop_effects(bc, dst);  // provisional, for the descendants' backdrops only
    }

    LayerStackEntry entry{x, y, nullptr, &dst, opacity, n.blend, true, c.layer_stack};
    LayerStackEntry provisional{0,    0,     nullptr, bk ? &*bk : nullptr, 1, model::BlendMode::normal,
                                true, &entry};
    DrawContext inner = c;
    inner.layer_stack = deferred && bk ? &provisional : &entry;
    std::optional<InnerShadowRequest> request;
    if (g && inner_shadows) request = InnerShadowRequest{&n, &*g, w, h, tl, c.scale};
    draw_node_content(inner, lp, n, tl, depth, request ? &*request : nullptr);

    if (model::is_kind<model::Group>(n.kind) && inner_shadows) {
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
    else if (has_own_pixel_effect(n))
        processed = apply_layer_effects(lp, n, tl, c.scale, n.id);

    if (drops) {
        const ShadowContext x_ctx = prepare_shadow_context(doc, n, processed ? *processed : lp, tl, c.scale);
        // Where the layer's area meets the canvas: the shadow is worked out there only.
        const PixelArea shown{-std::int64_t(x), -std::int64_t(y), std::int64_t(dst.width) - x,
                              std::int64_t(dst.height) - y};
        for (const auto& e : n.effects) {
            const auto* sh = std::get_if<model::DropShadow>(&e.kind);
            if (!e.visible || !sh) continue;
            if (auto p = drop_shadow_shown(x_ctx, *sh, shown))
                composite_pixmap(dst, x + int(p->x), y + int(p->y), p->pixmap, opacity, sh->blend);
        }
    }
    processed.reset();

    if (deferred) {
        bk.reset();
        if (auto bk2 = draw_backdrop_effects(bc, dst)) {
            composite(*bk2, 0, 0, lp, 1, RasterBlend::source_over);
            lp.data.swap(bk2->data);
        }
        apply_layer_effects_in_place(c.scale, lp, n, n.id, tl);
    }
    composite_pixmap(dst, x, y, lp, opacity, n.blend);
}

}  // namespace brendosta::render
