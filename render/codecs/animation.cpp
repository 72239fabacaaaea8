/*
 * Decodes animated GIFs into premultiplied frames and works out which frame shows at a given time.
 * Both time queries go through decode_animation, which keeps its results in a process-wide cache,
 * and then look the time up in the cumulative end times. The cache mutex is not held while
 * decoding, so two threads may decode the same image at once; the later insert then replaces the
 * earlier one. Animations are handed out as shared pointers to const data, so they outlive their
 * cache entry.
 */
#include "render/codecs/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "model/colour_profile.h"
#include "model/tree.h"
#include "render/codecs/gif_frames.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/image_decoder.h"

namespace brendosta::render {
namespace {

struct AnimationKey {
    std::string hash;
    std::array<std::int32_t, 7> filters{};
    std::uint8_t wide_gamut = 0;
    bool operator==(const AnimationKey&) const = default;
};
struct AnimationKeyHash {
    std::size_t operator()(const AnimationKey& k) const {
        // The image cache's hash is reused with its last two key fields fixed at 0, so equal
        // animation keys hash alike.
        ImageCacheKey c{k.hash, k.filters, k.wide_gamut, 0, 0};
        return ImageCacheKeyHash()(c);
    }
};

struct AnimationCache {
    std::mutex mutex;
    // An absent value records a still image.
    std::unordered_map<AnimationKey, std::shared_ptr<const Animation>, AnimationKeyHash> entries;
};
AnimationCache& animation_cache() {
    // Allocated once and never deleted, so code that runs during program exit can still use it.
    static auto* cache = new AnimationCache();
    return *cache;
}

// Counts pixel bytes alone; a recorded still image counts as 0.
std::uint64_t animation_bytes(const std::shared_ptr<const Animation>& a) {
    std::uint64_t total = 0;
    if (!a) return 0;
    for (const SharedPixmap& f : a->frames)
        total += f ? f->data.size() : 0;
    return total;
}

// The index of the first frame whose end time is above t, at most n - 1.
std::size_t frame_at(const std::vector<double>& ends, double t) {
    // A time exactly on a boundary belongs to the next frame: with ends 0.1, 0.3 and 0.4, t = 0.1
    // gives index 1. The list must not be empty, or the size minus one below would wrap.
    const auto it = std::upper_bound(ends.begin(), ends.end(), t);
    return std::min<std::size_t>(static_cast<std::size_t>(it - ends.begin()), ends.size() - 1);
}

}  // namespace

std::optional<std::vector<AnimationFrame>> decode_gif_frames(std::span<const std::uint8_t> bytes) {
    if (guess_image_format(bytes) != ImageFormat::gif) return std::nullopt;
    constexpr std::uint64_t kMaxCanvasPixels = std::uint64_t{1} << 25;
    // The frame cap needs the canvas size, which the reader checks again.
    const auto header = probe_image_header(bytes);
    if (!header || header->width > kMaxDecodeSide || header->height > kMaxDecodeSide ||
        std::uint64_t{header->width} * header->height > kMaxCanvasPixels) {
        return std::nullopt;
    }
    const std::uint64_t canvas_bytes = std::uint64_t{header->width} * header->height * 4;
    // The cap is the number of whole canvases that fit the byte budget: a 1000 x 1000 canvas takes
    // 4,000,000 bytes, so 33 frames fit in 134,217,728.
    const std::size_t cap = static_cast<std::size_t>(
        std::min<std::uint64_t>(kMaxAnimationFrames, kMaxAnimationBytes / canvas_bytes));
    // A canvas above 16,777,216 pixels ends here although the pixel limit is twice that, because
    // two of its frames would not fit the budget.
    if (cap < 2) return std::nullopt;
    auto gif = read_gif_frames(bytes, cap, kMaxDecodeSide, kMaxCanvasPixels);
    if (!gif || gif->frames.size() < 2) return std::nullopt;
    std::vector<AnimationFrame> out;
    out.reserve(gif->frames.size());
    for (GifCanvasFrame& f : gif->frames) {
        auto pixmap = premultiply_to_pixmap(f.rgba, gif->width, gif->height);
        if (!pixmap) return std::nullopt;
        // Swapping with an empty vector frees the raw pixels at once, where clear() would keep the
        // capacity. Otherwise the raw and premultiplied copies of all frames would be in memory
        // together.
        std::vector<std::uint8_t>().swap(f.rgba);
        // Each duration comes out as at least 0.02 s, so the cumulative end times rise strictly.
        const double duration = f.delay_ms < 20 ? 0.1 : f.delay_ms / 1000.0;
        out.push_back(AnimationFrame{std::make_shared<const Pixmap>(std::move(*pixmap)), duration});
    }
    return out;
}

std::shared_ptr<const Animation> decode_animation(std::string_view hash, const model::StoredImage* record,
                                                  const model::ImageFilters& filters, bool wide_gamut) {
    AnimationKey key{std::string(hash), filter_key(filters), static_cast<std::uint8_t>(wide_gamut ? 1 : 0)};
    AnimationCache& cache = animation_cache();
    {
        std::lock_guard lock(cache.mutex);
        // The value found may be null, which answers that the image is still without decoding it
        // again. The record is not looked at on a hit.
        if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
    }
    // A missing record is not cached, so a later call that has the record can still decode the
    // image.
    if (record == nullptr) return nullptr;
    std::shared_ptr<Animation> made;
    if (record->bytes) {
        if (auto frames = decode_gif_frames(*record->bytes)) {
            made = std::make_shared<Animation>();
            const bool filtered = !model::filters_are_identity(filters);
            const auto matrix = model::profile_conversion_matrix(
                model::ColorProfile::srgb,
                wide_gamut ? model::ColorProfile::displayP3 : model::ColorProfile::srgb);
            double end = 0;
            for (AnimationFrame& f : *frames) {
                // The decoded pixmaps are const, so changes are made on a copy that then replaces
                // the frame. Filters run before the profile conversion; with neither needed, the
                // frame is used as decoded.
                if (filtered || matrix) {
                    Pixmap p = *f.pixmap;
                    if (filtered) apply_image_filters(p, filters);
                    model::convert_pixels_profile(matrix, p.data);
                    f.pixmap = std::make_shared<const Pixmap>(std::move(p));
                }
                end += f.duration;
                made->frames.push_back(std::move(f.pixmap));
                made->end_times.push_back(end);
            }
        }
    }
    std::shared_ptr<const Animation> result = made;
    std::lock_guard lock(cache.mutex);
    std::uint64_t total = animation_bytes(result);
    for (const auto& [k, v] : cache.entries)
        total += animation_bytes(v);
    // The total includes the new animation. When it is over budget the whole cache is dropped
    // instead of single entries: 200 MiB held plus 100 MiB new is above 256 MiB, so just the new
    // one stays.
    if ((total > kAnimationCacheBytes && !cache.entries.empty()) ||
        cache.entries.size() > kAnimationCacheEntries) {
        cache.entries.clear();
    }
    cache.entries.insert_or_assign(std::move(key), result);
    return result;
}

SharedPixmap animated_image_frame(std::string_view hash, const model::StoredImage* record,
                                  const model::ImageFilters& filters, bool wide_gamut, double time) {
    // Written as a negation so that NaN is turned away too. It comes before the decode, so a time
    // of 0 costs nothing.
    if (!(time > 0)) return nullptr;
    const auto animation = decode_animation(hash, record, filters, wide_gamut);
    if (!animation || animation->end_times.empty()) return nullptr;
    const double total = animation->end_times.back();
    if (!std::isfinite(time) || !(total > 0)) return nullptr;
    // With ends 0.1, 0.3 and 0.4, a time of 1.0 wraps to about 0.2, which lies in frame 1.
    const double t = std::fmod(time, total);
    const std::size_t i = frame_at(animation->end_times, t);
    if (i == 0) return nullptr;
    return animation->frames[i];
}

AnimationStatus animation_status(const model::Document& document, model::NodeId root, double time) {
    AnimationStatus status;
    status.next_change = std::numeric_limits<double>::infinity();
    const bool wide = document.color_profile == model::ColorProfile::displayP3;
    bool first = true;
    for (model::NodeId id : model::node_and_descendants(document, root)) {
        const model::Node* node = document.nodes.find(id);
        if (node == nullptr || !node->visible) continue;
        for (const auto* list : {&node->fills, &node->strokes}) {
            for (const model::Paint& paint : *list) {
                const auto* image = model::paint_if<model::ImagePaint>(&paint.kind);
                if (!paint.visible || image == nullptr) continue;
                const model::StoredImage* record = document.images.find(image->image);
                // This decodes the image when it is not cached yet, so the first status call for a
                // document may do the full decoding work.
                const auto animation = decode_animation(image->image, record, image->filters, wide);
                if (!animation) continue;
                const std::size_t n = animation->end_times.size();
                double m = 0;
                std::uint64_t k = 1;
                const double total = n ? animation->end_times.back() : 0;
                if (n == 0) {
                    m = std::numeric_limits<double>::infinity();
                } else if (!(time > 0) || !std::isfinite(time) || !(total > 0)) {
                    // Without a usable time the first frame counts as showing, so k stays 1 and
                    // the change is due at that frame's end.
                    m = animation->end_times.front();
                } else {
                    const double t = std::fmod(time, total);
                    const std::size_t j = frame_at(animation->end_times, t);
                    // For ends 0.1, 0.3 and 0.4 and t = 0.2, j is 1, the frame lasts another 0.1 s
                    // and k is 2.
                    m = animation->end_times[j] - t;
                    k = j + 1;
                }
                // Multiplying by 31 makes the order of the paints count: frame numbers 2 then 3
                // give 65, while 3 then 2 give 95.
                status.signature = first ? k : k + 31 * status.signature;
                first = false;
                status.next_change = std::min(status.next_change, m);
                status.any_animated = true;
            }
        }
    }
    return status;
}

}  // namespace brendosta::render
