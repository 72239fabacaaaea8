/*
 * Answers image requests by the cheapest route first: the exact cache entry, then a cached variant
 * turned into what was asked, then a fresh decode. decode_image runs that sequence. Threads that
 * miss on the same key share one Flight: the first decodes and the others wait for its result.
 * g_budget separately limits how many bytes different decodes hold at once. The cache, the flight
 * map, each flight and the budget have their own mutexes, and no decode runs while one of them is
 * held. The two header lookups at the end keep small per-hash memos of their own.
 */
#include "render/codecs/image_cache.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>

#include "model/colour_profile.h"
#include "render/codecs/embedded_profile.h"
#include "render/codecs/image_decode.h"

namespace brendosta::render {
namespace {

// Four bytes per pixel, widened to 64 bits before multiplying; null counts as 0. A 1000 × 500
// image counts as 2,000,000 bytes.
std::uint64_t pixmap_bytes(const SharedPixmap& p) {
    return p ? std::uint64_t{p->width} * p->height * 4 : 0;
}

// Only a statistic that orders no other memory, so relaxed access is enough.
std::atomic<std::uint64_t> g_decodes{0};

// Decodes of one key in progress: later callers wait for the first one's result.
struct Flight {
    // Guards done and result. The map of flights has its own mutex, and decode_image never holds
    // both together.
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    SharedPixmap result;
};
std::mutex g_flights_mutex;
// An entry exists only while its leader is at work. Waiting threads hold their own shared_ptr, so
// erasing the entry does not destroy a flight still in use.
std::unordered_map<ImageCacheKey, std::shared_ptr<Flight>, ImageCacheKeyHash> g_flights;

// The bytes that decodes in flight may hold together; one decode alone always runs.
class DecodeBudget {
  public:
    void acquire(std::uint64_t bytes) {
        std::unique_lock lock(mutex_);
        // The used_ == 0 case lets a request through whatever its size, so a large one cannot wait
        // for ever. Otherwise the sum must fit in 1 GiB: with 700 MiB in use, a request for 300
        // MiB runs and one for 400 MiB waits.
        cv_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= kMaxDecodeBytesInFlight; });
        used_ += bytes;
    }
    void release(std::uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            used_ -= std::min(used_, bytes);
        }
        // Waiters ask for different amounts, so all are woken to test again; waking a single one
        // might pick a request that still does not fit while a smaller one could run.
        cv_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t used_ = 0;
};
DecodeBudget g_budget;

// Ties a share of the budget to a scope, so every way out of the scope, an exception included,
// gives back exactly the amount taken. Copying is deleted because a copy would release the same
// bytes twice.
class BudgetHold {
  public:
    explicit BudgetHold(std::uint64_t bytes) : bytes_(bytes) { g_budget.acquire(bytes_); }
    ~BudgetHold() { g_budget.release(bytes_); }
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;

  private:
    std::uint64_t bytes_;
};

SharedPixmap share(Pixmap p) {
    return std::make_shared<const Pixmap>(std::move(p));
}

// Steps 4 to 6 of a miss: decode, filters, profile, border.
SharedPixmap decode_fresh(const ImageCacheKey& key, const model::StoredImage& record,
                          const model::ImageFilters& filters) {
    if (!record.bytes || record.bytes->empty()) return nullptr;
    const std::span<const std::uint8_t> bytes(*record.bytes);
    // The header is read first because the cost of the decode must be known before asking for
    // budget.
    const auto header = probe_image_header(bytes);
    if (!header) return nullptr;
    const bool wide = key.wide_gamut != 0;
    std::optional<DecodedImage> decoded;
    {
        // Counts the decoder's own need plus a four-byte-per-pixel result at full size, even for a
        // reduced level. The cap makes a huge image count as the whole budget, so it runs only
        // when nothing else does. The hold ends with this block, before filters and border are
        // applied.
        BudgetHold hold(std::min<std::uint64_t>(
            kMaxDecodeBytesInFlight,
            header->decode_bytes + std::uint64_t{header->width} * header->height * 4));
        // Counted before the outcome is known, so failed decodes are included.
        g_decodes.fetch_add(1, std::memory_order_relaxed);
        decoded =
            key.level == 0 ? decode_full_image(bytes, wide) : decode_reduced_image(bytes, wide, key.level);
    }
    if (!decoded) return nullptr;
    // Identity filters are skipped, which spares the pixels a round trip through straight colour
    // and its rounding.
    if (!model::filters_are_identity(filters)) apply_image_filters(decoded->pixmap, filters);
    // Pixels with a usable profile were already converted to the working profile while decoding.
    // Untagged ones are still sRGB, which is right for a narrow request but has to be moved to
    // Display P3 for a wide one.
    if (decoded->untagged && wide) {
        model::convert_pixels_profile(
            model::profile_conversion_matrix(model::ColorProfile::srgb, model::ColorProfile::displayP3),
            decoded->pixmap.data);
    }
    if (key.padded) {
        auto padded = pad_pixmap(decoded->pixmap);
        if (!padded) return nullptr;
        return share(std::move(*padded));
    }
    return share(std::move(decoded->pixmap));
}

// Steps 2 and 3: the other border variant of the same level, or a finer level reduced.
SharedPixmap from_cached_variant(const ImageCacheKey& key) {
    // Only level and border may differ between the key and its variants. Hash, filters and gamut
    // stay equal, so the cached pixels already have the right filters and profile.
    ImageCacheKey other = key;
    other.padded = key.padded ? 0 : 1;
    std::optional<Pixmap> base;
    if (SharedPixmap hit = image_cache_lookup(other)) {
        if (other.padded) {
            base = unpad_pixmap(*hit);
            if (!base) return nullptr;
        } else {
            base = *hit;
        }
    } else {
        // Goes from the nearest finer level down to 0, so the smallest usable source is reduced.
        // For level 3 it tries 2, 1 and 0; a hit at level 1 is reduced by 3 - 1 = 2 more levels.
        // At level 0 the loop does not run, as nothing finer exists.
        for (int finer = static_cast<int>(key.level) - 1; finer >= 0 && !base; --finer) {
            ImageCacheKey k = key;
            k.level = static_cast<std::uint8_t>(finer);
            k.padded = 0;
            SharedPixmap found = image_cache_lookup(k);
            if (!found) {
                k.padded = 1;
                found = image_cache_lookup(k);
                if (found) {
                    // The border must be cut before reducing, or its transparent pixels would be
                    // averaged into the edges and shift every block by one pixel.
                    auto inner = unpad_pixmap(*found);
                    if (!inner) continue;
                    found = share(std::move(*inner));
                }
            }
            if (found) base = box_reduce_pixmap(*found, key.level - static_cast<unsigned>(finer));
        }
        // Null here is no failure: it tells decode_image that the bytes have to be decoded.
        if (!base) return nullptr;
    }
    if (key.padded) {
        auto padded = pad_pixmap(*base);
        if (!padded) return nullptr;
        return share(std::move(*padded));
    }
    return share(std::move(*base));
}

}  // namespace

// Turns a filter value into a whole number so that keys compare and hash exactly: 0.25 gives 250,
// and 0.2501 and 0.2502 share that key. NaN and out-of-range values are handled before the cast,
// which would be undefined for them.
std::int32_t filter_key_value(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::round(static_cast<double>(value) * 1000.0);
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::array<std::int32_t, 7> filter_key(const model::ImageFilters& f) {
    return {filter_key_value(f.exposure),    filter_key_value(f.contrast), filter_key_value(f.saturation),
            filter_key_value(f.temperature), filter_key_value(f.tint),     filter_key_value(f.highlights),
            filter_key_value(f.shadows)};
}

ImageCacheKey make_image_cache_key(std::string_view hash, const model::ImageFilters& filters, bool wide_gamut,
                                   unsigned level, bool padded) {
    // The level is clamped here, so requests for level 12 and for level 20 meet in the same entry,
    // and the narrowing to 8 bits loses nothing.
    return ImageCacheKey{std::string(hash), filter_key(filters),
                         static_cast<std::uint8_t>(wide_gamut ? 1 : 0),
                         static_cast<std::uint8_t>(std::min(level, kMaxImageLevel)),
                         static_cast<std::uint8_t>(padded ? 1 : 0)};
}

std::size_t ImageCacheKeyHash::operator()(const ImageCacheKey& k) const {
    std::size_t h = std::hash<std::string>()(k.hash);
    auto mix = [&](std::uint64_t v) {
        // Folds each value into the running hash with shifts of the hash itself, so the order of
        // the filters matters: exposure 100 with contrast 0 follows another path than the reverse.
        h ^= std::hash<std::uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    for (std::int32_t f : k.filters)
        mix(static_cast<std::uint32_t>(f));
    // Each small field gets its own byte: wide, level 3 and padded give 0x10301.
    mix(std::uint64_t{k.wide_gamut} | (std::uint64_t{k.level} << 8) | (std::uint64_t{k.padded} << 16));
    return h;
}

SharedPixmap DecodedImageCache::lookup(const ImageCacheKey& key) {
    std::lock_guard lock(mutex_);
    // Advances on misses too. Gaps do no harm, since eviction only compares which stamp is
    // smaller.
    ++counter_;
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.stamp = counter_;
    return it->second.image;
}

// The caller must hold mutex_, which is not recursive; insert relies on this form to replace an
// entry under its own lock.
void DecodedImageCache::remove_locked(const ImageCacheKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    bytes_ -= std::min(bytes_, pixmap_bytes(it->second.image));
    entries_.erase(it);
}

void DecodedImageCache::remove(const ImageCacheKey& key) {
    std::lock_guard lock(mutex_);
    remove_locked(key);
}

void DecodedImageCache::insert(const ImageCacheKey& key, SharedPixmap image) {
    if (!image) return;
    const std::uint64_t size = pixmap_bytes(image);
    std::lock_guard lock(mutex_);
    // The old entry goes first, so its bytes are not counted against the new image and nothing
    // else is evicted for a mere replacement.
    remove_locked(key);
    // With a limit of 100 bytes, 90 held and 20 to add, entries go until at most 80 bytes remain.
    // The empty check ends the loop for an image over the whole limit. Each eviction scans all the
    // entries for the smallest stamp. Callers that still hold an evicted image keep it alive.
    while (!entries_.empty() && (bytes_ + size > max_bytes_ || entries_.size() >= max_entries_)) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.stamp < oldest->second.stamp) oldest = it;
        }
        bytes_ -= std::min(bytes_, pixmap_bytes(oldest->second.image));
        entries_.erase(oldest);
    }
    ++counter_;
    entries_.emplace(key, Entry{std::move(image), counter_});
    bytes_ = bytes_ > std::numeric_limits<std::uint64_t>::max() - size
                 ? std::numeric_limits<std::uint64_t>::max()
                 : bytes_ + size;
}

void DecodedImageCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t DecodedImageCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::uint64_t DecodedImageCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

DecodedImageCache& decoded_image_cache() {
    static DecodedImageCache* cache = new DecodedImageCache();  // never torn down: threads may outlive main
    return *cache;
}

SharedPixmap image_cache_lookup(const ImageCacheKey& key) {
    return decoded_image_cache().lookup(key);
}
void image_cache_remove(const ImageCacheKey& key) {
    decoded_image_cache().remove(key);
}

std::uint64_t image_decode_count() {
    return g_decodes.load(std::memory_order_relaxed);
}

SharedPixmap decode_image(std::string_view hash, const model::StoredImage* record,
                          const model::ImageFilters& filters, bool wide_gamut, unsigned level, bool padded) {
    const ImageCacheKey key = make_image_cache_key(hash, filters, wide_gamut, level, padded);
    if (SharedPixmap hit = image_cache_lookup(key)) return hit;
    if (SharedPixmap derived = from_cached_variant(key)) {
        // Stored under the requested key as well, so the next equal request is a direct hit.
        decoded_image_cache().insert(key, derived);
        return derived;
    }
    // Tested after the cache lookups, so a null record can still be answered from cached pixels.
    if (record == nullptr) return nullptr;

    std::shared_ptr<Flight> flight;
    bool leader = false;
    {
        std::lock_guard lock(g_flights_mutex);
        // try_emplace decides the leader in one step under the lock: whoever inserts the entry
        // leads, and everyone else finds the existing flight.
        auto [it, inserted] = g_flights.try_emplace(key, nullptr);
        if (inserted) it->second = std::make_shared<Flight>();
        flight = it->second;
        leader = inserted;
    }
    if (!leader) {
        std::unique_lock lock(flight->mutex);
        // The predicate covers a leader that finished before this wait began. A failed decode
        // gives its null to all the waiters.
        flight->done_cv.wait(lock, [&] { return flight->done; });
        return flight->result;
    }
    // An earlier leader may have finished between our lookup and our taking the lead.
    SharedPixmap result = image_cache_lookup(key);
    if (!result) {
        result = decode_fresh(key, *record, filters);
        if (result) decoded_image_cache().insert(key, result);
    }
    {
        std::lock_guard lock(g_flights_mutex);
        // Comes after the insert into the cache, so a thread arriving now finds the image there
        // instead of decoding again. After a failure nothing was cached, and the next caller leads
        // a new attempt.
        g_flights.erase(key);
    }
    {
        std::lock_guard lock(flight->mutex);
        flight->done = true;
        flight->result = result;
    }
    flight->done_cv.notify_all();
    return result;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::string_view hash,
                                                                        const model::StoredImage* record) {
    // A record with only one side set is not enough, and the header is probed instead.
    if (record != nullptr && record->width > 0 && record->height > 0) {
        return std::pair{record->width, record->height};
    }
    static std::mutex mutex;
    static auto* sizes = new std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>>();
    {
        std::lock_guard lock(mutex);
        if (auto it = sizes->find(std::string(hash)); it != sizes->end()) return it->second;
    }
    if (record == nullptr || !record->bytes) return std::nullopt;
    // Probed without the lock, so a slow read does not block other hashes. Two threads may both
    // probe the same image and store the same size.
    const auto header = probe_image_header(*record->bytes);
    if (!header) return std::nullopt;
    const std::pair size{header->width, header->height};
    std::lock_guard lock(mutex);
    // A full clear bounds the memo; a dropped size is simply probed again. Failed probes are not
    // stored.
    if (sizes->size() > 4096) sizes->clear();
    sizes->insert_or_assign(std::string(hash), size);
    return size;
}

std::optional<std::string> embedded_profile_name(std::string_view hash, const model::StoredImage* record) {
    static std::mutex mutex;
    static auto* names = new std::unordered_map<std::string, std::optional<std::string>>();
    {
        std::lock_guard lock(mutex);
        if (auto it = names->find(std::string(hash)); it != names->end()) return it->second;
    }
    if (record == nullptr) return std::nullopt;
    std::optional<std::string> name;
    if (record->bytes) {
        if (auto profile = read_image_profile(*record->bytes)) name = profile->name;
    }
    std::lock_guard lock(mutex);
    if (names->size() > 256) names->clear();
    // An empty result is stored too, so an image without a usable profile is not parsed on each
    // call.
    names->insert_or_assign(std::string(hash), name);
    return name;
}

}  // namespace brendosta::render
