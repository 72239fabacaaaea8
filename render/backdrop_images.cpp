/*
 * Draws what lies behind a layer and turns its background blur or glass into one image of the
 * view's size. The backdrop is drawn from a copy of the document in which conceal_node_and_above
 * has hidden the layer and what is painted after it, so the caller's document stays as it was. The
 * view is grown by the effects' margin, drawn, optionally clipped, and handed to
 * apply_backdrop_effects. Renders given the same BackdropWork share its allowance, kept in pixels
 * but counted in bytes during a render; once it is exhausted, later ones return without an image.
 */
#include "render/backdrop_images.h"

#include <algorithm>
#include <cmath>

#include "geom/affine.h"
#include "geom/path_ops.h"
#include "model/effect.h"
#include "model/tree.h"
#include "render/backdrop.h"
#include "render/effect_scratch.h"

namespace brendosta::render {

namespace {

constexpr std::size_t kMaxPageSteps = 10001;
constexpr int kMaxConcealSteps = 257;

// The layer's own transform, then each ancestor's, up to (not including) its page.
geom::Affine node_to_page(const model::Document& doc, const model::Node& n) {
    geom::Affine a = n.transform;
    std::optional<model::NodeId> p = n.parent;
    // The step limit ends the walk even if the parent links form a loop.
    for (std::size_t i = 1; i < kMaxPageSteps && p; ++i) {
        const model::NodeRecord parent = model::node_by_id(doc, *p);
        if (!parent || model::is_kind<model::Page>(parent->kind)) break;
        // The parent's transform goes on the left, so a point passes through the inner layer's
        // first.
        a = parent->transform * a;
        p = parent->parent;
    }
    return a;
}

void draw_roots(const model::Document& doc, std::span<const model::NodeId> roots, const RenderView& view,
                Pixmap& into) {
    render_into_pixmap(doc, roots, view, into, 0);
}

std::uint64_t bytes_of_pixels(std::uint64_t pixels) {
    return pixels > UINT64_MAX / 4 ? UINT64_MAX : pixels * 4;
}

}  // namespace

bool has_blur_or_glass(const model::Node& n) {
    for (const auto& e : n.effects) {
        if (e.visible && std::holds_alternative<model::Glass>(e.kind)) return true;
        if (model::effect_backdrop_reach(e) > 0) return true;
    }
    return false;
}

std::optional<geom::Rect> node_geometry_bounds(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const auto o = node_effect_outline(doc, *n);
    if (!o) return std::nullopt;
    const auto box = geom::bounding_box(o->path);
    if (!box) return std::nullopt;
    return geom::transform_rect_bounds(*box, node_to_page(doc, *n));
}

void conceal_node_and_above(model::Document& doc, model::NodeId id, std::span<const model::NodeId> roots) {
    std::vector<model::NodeId> hidden{id};
    model::NodeId cur = id;
    for (int step = 0; step < kMaxConcealSteps; ++step) {
        // Tested before climbing, so ancestors above a root stay untouched; roots after this one
        // in the list are painted later and are hidden too.
        if (auto it = std::find(roots.begin(), roots.end(), cur); it != roots.end()) {
            hidden.insert(hidden.end(), it + 1, roots.end());
            break;
        }
        const model::NodeRecord n = model::node_by_id(doc, cur);
        if (!n || !n->parent) break;
        const model::NodeId parent_id = *n->parent;
        model::Node* parent = model::node_mut(doc, parent_id);
        if (!parent) break;
        const auto& kids = parent->children;
        const auto at = std::find(kids.begin(), kids.end(), cur);
        if (at != kids.end()) {
            // Children are painted in list order, or backwards under reverse_z. For children a, b,
            // c and a walk coming up from b, this hides c, or a when reversed.
            if (parent->layout && parent->layout->reverse_z)
                hidden.insert(hidden.end(), kids.begin(), at);
            else
                hidden.insert(hidden.end(), at + 1, kids.end());
        }
        parent->strokes.clear();
        cur = parent_id;
    }
    for (model::NodeId h : hidden)
        if (model::Node* n = model::node_mut(doc, h)) n->visible = false;
}

// Sides are clamped to 1..kMaxPixmapSide, so unlike render_backdrop_effect_image this still gives
// a picture for a view side of 0 or one too large.
Pixmap render_node_backdrop(const model::Document& doc, std::span<const model::NodeId> roots,
                            model::NodeId id, const RenderView& view) {
    model::Document copy = doc;
    conceal_node_and_above(copy, id, roots);
    Pixmap p(std::clamp<std::uint32_t>(view.width, 1, kMaxPixmapSide),
             std::clamp<std::uint32_t>(view.height, 1, kMaxPixmapSide));
    draw_roots(copy, roots, view, p);
    return p;
}

std::optional<Pixmap> render_backdrop_effect_image(const model::Document& doc,
                                                   std::span<const model::NodeId> roots, model::NodeId id,
                                                   const RenderView& view,
                                                   const std::optional<geom::Rect>& clip,
                                                   BackdropWork* work) {
    // The image is the view's size, so a view past the largest pixmap has no image.
    if (view.width == 0 || view.height == 0 || view.width > kMaxPixmapSide || view.height > kMaxPixmapSide)
        return std::nullopt;
    if (work && work->exhausted) return std::nullopt;
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const auto outline = node_effect_outline(doc, *n);
    if (!outline) return std::nullopt;
    const std::uint32_t m = backdrop_margin(*n, view.scale);
    // The margin is in pixels and the view's origin in page units. With m = 33 at scale 2 the
    // origin moves back by 16.5, and a view 100 wide grows to 166.
    const double shift = m / std::max(view.scale, 1e-9);
    const RenderView bv{view.x - shift, view.y - shift, view.scale, view.width + 2 * m, view.height + 2 * m};
    // With work to keep to, the backdrop and its effects count their scratch with the pass's work.
    PixelBudget spent;
    std::optional<EffectBudgetScope> counted;
    if (work) {
        spent.work_limit = bytes_of_pixels(work->pixels_left);
        counted.emplace(&spent);
    }
    // As a lambda, each early return inside still passes through the accounting below.
    auto image = [&]() -> std::optional<Pixmap> {
        // The grown backdrop may exceed the largest output pixmap; it is effect scratch, drawn the same way.
        model::Document copy = doc;
        conceal_node_and_above(copy, id, roots);
        auto backdrop = ScratchPixmap::make(bv.width, bv.height);
        if (!backdrop) return std::nullopt;
        Pixmap& b = backdrop->pixmap;
        if (work) {
            PassWork pass{spent.work_limit - spent.work};
            render_into_pixmap(copy, roots, bv, b, pass);
            spent.charge(pass.used);
            if (pass.cut) spent.out_of_work = true;
            if (spent.out_of_work) return std::nullopt;
        } else {
            draw_roots(copy, roots, bv, b);
        }
        if (clip) {
            // The clip is taken to pixels of the grown view. A pixel is kept when its centre lies
            // inside, with the far edge excluded, so two clips sharing an edge don't both keep the
            // same pixel.
            const double cx0 = (clip->x0 - bv.x) * view.scale, cx1 = (clip->x1 - bv.x) * view.scale;
            const double cy0 = (clip->y0 - bv.y) * view.scale, cy1 = (clip->y1 - bv.y) * view.scale;
            for (std::uint32_t y = 0; y < b.height; ++y) {
                const double py = y + 0.5;
                const bool row_in = cy0 <= py && py < cy1;
                for (std::uint32_t x = 0; x < b.width; ++x) {
                    const double px = x + 0.5;
                    if (!(row_in && cx0 <= px && px < cx1)) std::fill_n(b.pixel(x, y), 4, std::uint8_t{0});
                }
            }
        }
        // Uses the view as asked for, not the grown one: apply_backdrop_effects adds the margin
        // itself, and bv would shift the layer twice.
        const geom::Affine t = view_transform(view) * node_to_page(doc, *n);
        return apply_backdrop_effects(*n, *outline, b, int(m), view.width, view.height, t, view.scale);
    }();
    if (work) {
        // Bytes are rounded up to pixels, so 5 bytes cost 2. The render is paid for even when it
        // gave no image, and a result is dropped if the work ran out on the way.
        const std::uint64_t pixels = spent.work / 4 + (spent.work % 4 != 0);
        work->pixels_left -= std::min(work->pixels_left, pixels);
        if (spent.out_of_work) {
            work->pixels_left = 0;
            work->exhausted = true;
            return std::nullopt;
        }
    }
    return image;
}

std::optional<Pixmap> rasterize_node_within(const model::Document& doc, model::NodeId id,
                                            const RenderView& view, BackdropWork& work) {
    if (work.exhausted) return std::nullopt;
    PassWork pass{bytes_of_pixels(work.pixels_left)};
    auto pixels = rasterize_node(doc, id, view, false, &pass);
    const std::uint64_t used = pass.used / 4 + (pass.used % 4 != 0);
    work.pixels_left -= std::min(work.pixels_left, used);
    // A pass that was cut leaves an unfinished picture, so it is dropped and the allowance closed
    // for later calls.
    if (pass.cut) {
        work.pixels_left = 0;
        work.exhausted = true;
        return std::nullopt;
    }
    return pixels;
}

}  // namespace brendosta::render
