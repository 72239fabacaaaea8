#pragma once
// The process-wide cache of decoded images: keyed by image hash, filters, working profile, reduction
// level and border; bounded by count and bytes, least recently used out first. A miss is decoded once
// however many threads ask for it at the same time, and the decodes in flight together stay within a
// byte budget.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "model/document.h"
#include "model/paint.h"
#include "render/pixmap.h"

namespace brendosta::render {

struct ImageCacheKey {
    std::string hash;
    std::array<std::int32_t, 7> filters{};  // each filter × 1000, rounded half away from zero, saturated
    std::uint8_t wide_gamut = 0;
    std::uint8_t level = 0;  // 0..12
    std::uint8_t padded = 0;
    bool operator==(const ImageCacheKey&) const = default;
};

// NaN gives 0; values beyond the 32-bit range saturate.
std::int32_t filter_key_value(float value);
std::array<std::int32_t, 7> filter_key(const model::ImageFilters& filters);
ImageCacheKey make_image_cache_key(std::string_view hash, const model::ImageFilters& filters, bool wide_gamut,
                                   unsigned level, bool padded);

struct ImageCacheKeyHash {
    std::size_t operator()(const ImageCacheKey& k) const;
};

inline constexpr std::size_t kImageCacheMaxEntries = 256;
inline constexpr std::uint64_t kImageCacheMaxBytes = 402'653'184;  // 384 MiB
inline constexpr std::uint64_t kMaxDecodeBytesInFlight = std::uint64_t{1} << 30;

class DecodedImageCache {
  public:
    explicit DecodedImageCache(std::size_t max_entries = kImageCacheMaxEntries,
                               std::uint64_t max_bytes = kImageCacheMaxBytes)
        : max_entries_(max_entries), max_bytes_(max_bytes) {}

    // A hit refreshes the entry's use stamp.
    SharedPixmap lookup(const ImageCacheKey& key);
    void remove(const ImageCacheKey& key);
    // Replaces an equal key, then evicts the least recently used entries until the new one fits (an
    // image larger than the whole budget is kept alone).
    void insert(const ImageCacheKey& key, SharedPixmap image);
    void clear();

    std::size_t size() const;
    std::uint64_t bytes() const;

  private:
    struct Entry {
        SharedPixmap image;
        std::uint64_t stamp = 0;
    };
    void remove_locked(const ImageCacheKey& key);

    mutable std::mutex mutex_;
    std::unordered_map<ImageCacheKey, Entry, ImageCacheKeyHash> entries_;
    std::uint64_t bytes_ = 0;
    std::uint64_t counter_ = 0;
    std::size_t max_entries_;
    std::uint64_t max_bytes_;
};

// The one cache of the process, created on first use.
DecodedImageCache& decoded_image_cache();

SharedPixmap image_cache_lookup(const ImageCacheKey& key);
void image_cache_remove(const ImageCacheKey& key);

// The image of `hash` at a level (above 12 counts as 12), with its filters baked in, in the working
// profile, optionally inside a one-pixel transparent border. Answered from the cache, from a cached
// variant (the border cut or added, a finer level reduced), or decoded from the record's bytes; none
// when nothing can be made (not cached, so a later call tries again). `record` may be null.
SharedPixmap decode_image(std::string_view hash, const model::StoredImage* record,
                          const model::ImageFilters& filters, bool wide_gamut, unsigned level, bool padded);
inline SharedPixmap decode_image(std::string_view hash, const model::StoredImage* record,
                                 const model::ImageFilters& filters, bool wide_gamut) {
    return decode_image(hash, record, filters, wide_gamut, 0, false);
}

// Fresh decodes from bytes since the process started (for tests and benchmarks).
std::uint64_t image_decode_count();

// The pixel size of an image from its header, without decoding it: the record's size when it has one,
// otherwise probed once and remembered per hash. None when the bytes are not a readable image.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::string_view hash,
                                                                        const model::StoredImage* record);

// The name of the image's embedded colour profile ("sRGB", its description, "Gamma 2.20"), none when it
// declares nothing usable; remembered per hash.
std::optional<std::string> embedded_profile_name(std::string_view hash, const model::StoredImage* record);

}  // namespace brendosta::render
