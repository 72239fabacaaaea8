#pragma once
// Animated GIF fills: every frame decoded once per image, filter set and working profile, kept in a
// process-wide cache; the frame to show at a time; and whether anything under a layer animates.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/paint.h"
#include "render/pixmap.h"

namespace brendosta::render {

inline constexpr std::size_t kMaxAnimationFrames = 500;
inline constexpr std::uint64_t kMaxAnimationBytes = 134'217'728;    // canvas-sized frames of one image
inline constexpr std::uint64_t kAnimationCacheBytes = 268'435'456;  // all cached frames
inline constexpr std::size_t kAnimationCacheEntries = 256;

struct AnimationFrame {
    SharedPixmap pixmap;  // the whole canvas after the frame, premultiplied
    double duration = 0;  // seconds
};

struct Animation {
    std::vector<SharedPixmap> frames;
    std::vector<double> end_times;  // cumulative; the last is the total duration
};

// All frames of a GIF (at most 500, at most 128 MiB of canvases); none for other formats, a broken or
// oversized file, or fewer than two frames. Delays under 20 ms count as 100 ms.
std::optional<std::vector<AnimationFrame>> decode_gif_frames(std::span<const std::uint8_t> bytes);

std::shared_ptr<const Animation> decode_animation(std::string_view hash, const model::StoredImage* record,
                                                  const model::ImageFilters& filters, bool wide_gamut);

// The frame showing at `time` seconds (looping); none for a time not above 0, a still image, and the
// first frame, which the still-image path draws.
SharedPixmap animated_image_frame(std::string_view hash, const model::StoredImage* record,
                                  const model::ImageFilters& filters, bool wide_gamut, double time);

struct AnimationStatus {
    bool any_animated = false;
    std::uint64_t signature = 0;  // changes when any shown frame changes
    double next_change = 0;       // seconds from `time` until the picture next changes; +inf when never
};

// Over the visible layers under `root` and their visible image paints (fills, then strokes).
AnimationStatus animation_status(const model::Document& document, model::NodeId root, double time);

}  // namespace brendosta::render
