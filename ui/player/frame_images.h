#pragma once
// The player shows frames as textures rendered on the processor. One texture is kept per frame and
// rendered again only when what the frame shows may have changed (a new revision), when another scale
// is asked for, or when an animated image in it moves on to its next picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "geom/geom.h"
#include "model/document.h"
#include "render/pixmap.h"

namespace brendosta::ui {

struct PlayerState;

struct FrameImage {
    std::shared_ptr<const void> texture;
    geom::Rect area;  // the page rectangle the texture covers
};

struct FrameImageCacheEntry {
    std::shared_ptr<const void> texture;
    std::uint64_t revision = 0;
    double scale = 0;           // as asked, not as limited
    std::uint64_t picture = 0;  // the animated image's picture; 0 without one
    geom::Rect area;
};
using FrameImageCache = std::map<model::NodeId, FrameImageCacheEntry>;

// What the frame shows of an animated image at a time: which picture and for how long still.
struct AnimatedPicture {
    std::uint64_t key = 0;
    double seconds_left = 0;
};

// The toolkit side: texture size, upload, repaints; rendering and animation lookups default to the
// renderer's own.
struct FrameImageServices {
    int max_texture_side = 8192;
    std::function<std::shared_ptr<const void>(const std::string& name, const render::Pixmap& pixels,
                                              const model::Document& doc)>
        upload;
    // Sends new pixels into a texture made by `upload` (the one smart-animate picture is reused).
    std::function<bool(const std::shared_ptr<const void>& texture, const render::Pixmap& pixels,
                       const model::Document& doc)>
        replace;
    std::function<void(double seconds)> repaint_after;
    std::function<std::optional<render::Pixmap>(const model::Document&, model::NodeId, const geom::Rect&,
                                                double, double)>
        render;
    std::function<std::optional<AnimatedPicture>(const model::Document&, model::NodeId, double)> animated;
};

// The scale a frame's image is rendered at: the wanted one, limited to the texture side and 16777216
// pixels.
double player_render_scale(int max_texture_side, const geom::Rect& area, double wanted);

std::optional<FrameImage> player_frame_image(PlayerState& player, const FrameImageServices& services,
                                             const model::Document& doc, model::NodeId frame, double scale,
                                             double now);

}  // namespace brendosta::ui
