#pragma once
// The process-wide caches of computed outlines (stroke outlines, boolean results): digest -> shared path
// with a last-use tick, one mutex each, held only to look up and to insert, never while an outline is
// computed. Entries carry what they were computed from, and a hit counts only when that matches the
// request exactly, so a digest collision can never hand out another document's geometry.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geom/geom.h"

namespace brendosta::render {

using SharedPath = std::shared_ptr<const geom::Path>;

inline constexpr std::size_t kPathCacheEntries = 4096;
inline constexpr std::size_t kPathCacheBytes = std::size_t{256} << 20;
// Outlines larger than this are recomputed each time rather than held.
inline constexpr std::size_t kPathCacheMaxElements = 1'000'000;

// Same elements with the same coordinate bit patterns (the digests hash bit patterns).
bool same_path_bits(const geom::Path& a, const geom::Path& b);
std::size_t path_bytes(const geom::Path& p);

// Entries hold a shared source of type S and an index into it, so that the prefixes of one boolean
// chain share one copy of their operands.
template <class S>
class PathCache {
  public:
    struct Entry {
        SharedPath path;
        std::shared_ptr<const S> source;
        std::size_t source_part = 0;
        std::uint64_t tick = 0;
        std::size_t bytes = 0;
    };

    // Bumps the tick for every probe; on a hit whose source `matches`, refreshes its tick and answers it.
    template <class Match>
    std::optional<SharedPath> lookup_locked(std::uint64_t digest, Match&& matches) {
        ++tick_;
        auto it = entries_.find(digest);
        if (it == entries_.end()) return std::nullopt;
        if (!matches(*it->second.source, it->second.source_part)) return std::nullopt;
        it->second.tick = tick_;
        return it->second.path;
    }

    // Inserts or replaces; evicts the older half first when full (by count or bytes).
    void insert_locked(std::uint64_t digest, SharedPath path, std::shared_ptr<const S> source,
                       std::size_t part, std::size_t source_bytes) {
        if (!path || path->els.size() > kPathCacheMaxElements) return;
        const std::size_t bytes = path_bytes(*path) + source_bytes + 64;
        if (bytes > kPathCacheBytes / 4) return;
        if (auto it = entries_.find(digest); it != entries_.end()) {
            bytes_ -= it->second.bytes;
            entries_.erase(it);
        }
        while (!entries_.empty() && (entries_.size() >= capacity_ || bytes_ + bytes > kPathCacheBytes))
            evict_older_half();
        ++tick_;
        entries_.emplace(digest, Entry{std::move(path), std::move(source), part, tick_, bytes});
        bytes_ += bytes;
    }

    std::mutex& mutex() { return mutex_; }
    std::size_t size_locked() const { return entries_.size(); }
    std::size_t bytes_locked() const { return bytes_; }
    std::uint64_t tick_locked() const { return tick_; }
    bool contains_locked(std::uint64_t digest) const { return entries_.count(digest) != 0; }
    void set_capacity_locked(std::size_t c) { capacity_ = c; }
    void clear_locked() {
        entries_.clear();
        bytes_ = 0;
    }

  private:
    void evict_older_half() {
        std::vector<std::uint64_t> ticks;
        ticks.reserve(entries_.size());
        for (const auto& [k, e] : entries_)
            ticks.push_back(e.tick);
        const std::size_t m = ticks.size();
        const std::size_t pos = m / 2 == 0 ? 0 : m / 2 - 1;
        std::nth_element(ticks.begin(), ticks.begin() + std::ptrdiff_t(pos), ticks.end());
        const std::uint64_t t = ticks[pos];
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.tick <= t) {
                bytes_ -= it->second.bytes;
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t tick_ = 0;
    std::size_t bytes_ = 0;
    std::size_t capacity_ = kPathCacheEntries;
};

}  // namespace brendosta::render
