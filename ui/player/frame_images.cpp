/*
 * Supplies the texture for a frame in the player, from the cache in the player state when
 * revision, requested scale and animated picture all match, otherwise by rendering and uploading
 * it anew. A result is cached only after a successful upload, so a failure leaves the earlier
 * entry in place.
 */
#include "ui/player/frame_images.h"

#include <array>

#include "model/node_geometry.h"
#include "render/render.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {

double player_render_scale(int max_texture_side, const geom::Rect& area, double wanted) {
    return preview_render_scale(max_texture_side, area, wanted);
}

std::optional<FrameImage> player_frame_image(PlayerState& p, const FrameImageServices& services,
                                             const model::Document& doc, model::NodeId frame, double scale,
                                             double now) {
    const double t = std::max(0.0, now - p.shown_at) + 0.005;
    std::uint64_t picture = 0;
    if (services.animated) {
        if (const std::optional<AnimatedPicture> a = services.animated(doc, frame, t)) {
            picture = a->key;
            // Asked for before the cache is consulted; otherwise a cached picture would never
            // schedule the change to the next one.
            if (services.repaint_after) services.repaint_after(a->seconds_left);
        }
    }
    if (const auto it = p.frame_images.find(frame); it != p.frame_images.end()) {
        const FrameImageCacheEntry& e = it->second;
        // Compares the scale as requested: comparing against the limited one would render a large
        // frame again on every call.
        if (e.revision == p.revision && e.scale == scale && e.picture == picture)
            return FrameImage{e.texture, e.area};
    }
    const std::optional<geom::Rect> area = model::node_render_bounds(doc, frame);
    if (!area || !doc.nodes.contains(frame)) return std::nullopt;
    const double render_scale = player_render_scale(services.max_texture_side, *area, scale);
    std::optional<render::Pixmap> pixels;
    if (services.render) {
        pixels = services.render(doc, frame, *area, render_scale, t);
    } else {
        const std::array<model::NodeId, 1> ids{frame};
        pixels = render::render_region(doc, ids, *area, render_scale, t);
    }
    if (!pixels || !services.upload) return std::nullopt;
    // The name depends on the frame alone, so new renderings of a frame are uploaded under the
    // same name.
    std::shared_ptr<const void> texture = services.upload("present-" + std::to_string(frame), *pixels, doc);
    if (!texture) return std::nullopt;
    p.frame_images[frame] = FrameImageCacheEntry{texture, p.revision, scale, picture, *area};
    return FrameImage{std::move(texture), *area};
}

}  // namespace brendosta::ui
