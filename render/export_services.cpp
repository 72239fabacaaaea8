/*
 * Hands requests for embedded pixels and outlines to the renderer's own functions and keeps no
 * state between calls. Four of the five calls return the inner result unchanged, empty results
 * included, so their limits and failure cases are those of the function called; only the byte
 * decode adds a check.
 */
#include "render/export_services.h"

#include "render/backdrop_images.h"
#include "render/codecs/image_decode.h"
#include "render/layer_effects.h"
#include "render/shadows.h"

namespace brendosta::render {

std::optional<Pixmap> render_backdrop_image(const model::Document& doc, std::span<const model::NodeId> roots,
                                            model::NodeId id, const RenderView& view,
                                            const std::optional<geom::Rect>& clip, BackdropWork* work) {
    return render_backdrop_effect_image(doc, roots, id, view, clip, work);
}

std::optional<Pixmap> noise_overlay_image(const Pixmap& source, const model::Noise& noise,
                                          const geom::Affine& transform, std::uint32_t seed) {
    return noise_layer(source, noise, transform, seed);
}

std::optional<std::vector<OutlinePath>> node_silhouette_paths(const model::Document& doc,
                                                              const model::Node& node) {
    return spread_outlines(doc, node);
}

std::optional<std::vector<OutlinePath>> shadow_knockout_paths(const model::Document& doc,
                                                              const model::Node& node) {
    return knockout_outlines(doc, node);
}

std::optional<Pixmap> decode_image_bytes(std::span<const std::uint8_t> bytes) {
    auto decoded = decode_full_image(bytes, false);
    // A decode can succeed and still hold an unusable pixmap; both cases give none, so callers
    // have one failure to test. The pixels are then moved out, which avoids copying the image.
    if (!decoded || !decoded->pixmap.valid()) return std::nullopt;
    return std::move(decoded->pixmap);
}

}  // namespace brendosta::render
